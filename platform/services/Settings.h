#pragma once
// The key-value settings store (string, int and float values) kept in the data folder.
// Changes live in memory until Save(), which writes the whole store atomically (temporary
// file, fsync, rename): a crash or kill during a save leaves the previous contents intact.
// A damaged file is logged once and read as empty. A file that exists but cannot be read
// is logged once and left alone: the run keeps its settings in memory and Save() refuses.
// A stored value of the wrong type or out of range reads as the fallback, logged once a key.
#include <string>

namespace platform {

class Settings {
public:
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static int GetInt(const std::string& key, int fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to disk; returns false (and logs) when the write failed.
    static bool Save();
    // Re-reads the file (used at start-up and by tests after the data folder changes).
    static void Reload();
};

}  // namespace platform
