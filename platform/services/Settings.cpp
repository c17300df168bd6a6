#include "platform/services/Settings.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/services/Application.h"
#include "platform/services/AtomicFile.h"

namespace platform {
namespace {

using Json = nlohmann::json;
constexpr const char* SETTINGS_FILE = "settings.json";

// The store, read lazily from the data folder that is current at the first access.
// Values keep their type: JSON integers are ints, JSON reals are floats, strings strings.
struct Store {
    std::recursive_mutex mutex;
    Json values = Json::object();
    std::string loadedFrom;  // path of the file the values came from; empty: not loaded
};

Store& TheStore() {
    static Store store;
    return store;
}

std::string FilePath() {
    return Application::PersistentDataPath() + "/" + SETTINGS_FILE;
}

void Load(Store& s, const std::string& path) {
    s.loadedFrom = path;
    s.values = Json::object();
    auto text = ReadWholeFile(path);
    if (!text) return;  // first run
    Json parsed = Json::parse(*text, nullptr, false);
    if (parsed.is_object()) {
        for (auto& [key, value] : parsed.items())
            if (value.is_string() || value.is_number()) s.values[key] = value;
        return;
    }
    // Damaged: keep the bytes for a post-mortem and start empty. Moving the file aside
    // also keeps this from being logged again on the next run.
    std::error_code ec;
    std::filesystem::rename(path, path + ".damaged", ec);
    Debug::LogError("settings file " + path + " is damaged; starting with empty settings");
}

// Locks the store and makes sure it holds the current data folder's file.
struct Access {
    std::lock_guard<std::recursive_mutex> lock;
    Store& store;
    Access() : lock(TheStore().mutex), store(TheStore()) {
        std::string path = FilePath();
        if (store.loadedFrom != path) Load(store, path);
    }
    const Json* Find(const std::string& key) const {
        auto it = store.values.find(key);
        return it == store.values.end() ? nullptr : &*it;
    }
};

}  // namespace

std::string Settings::GetString(const std::string& key, const std::string& fallback) {
    Access a;
    const Json* v = a.Find(key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

int Settings::GetInt(const std::string& key, int fallback) {
    Access a;
    const Json* v = a.Find(key);
    if (!v || !v->is_number_integer()) return fallback;
    // A hand-edited file may hold more than an int: out of range reads as missing.
    auto wide = v->get<std::int64_t>();
    return wide >= INT_MIN && wide <= INT_MAX ? static_cast<int>(wide) : fallback;
}

float Settings::GetFloat(const std::string& key, float fallback) {
    Access a;
    const Json* v = a.Find(key);
    return v && v->is_number() ? v->get<float>() : fallback;
}

void Settings::SetString(const std::string& key, const std::string& value) {
    Access a;
    a.store.values[key] = value;
}

void Settings::SetInt(const std::string& key, int value) {
    Access a;
    a.store.values[key] = value;
}

void Settings::SetFloat(const std::string& key, float value) {
    Access a;
    // JSON has no NaN or infinity; such a value would make the whole file unreadable.
    a.store.values[key] = std::isfinite(value) ? static_cast<double>(value) : 0.0;
}

bool Settings::HasKey(const std::string& key) {
    Access a;
    return a.Find(key) != nullptr;
}

void Settings::DeleteKey(const std::string& key) {
    Access a;
    a.store.values.erase(key);
}

void Settings::DeleteAll() {
    Access a;
    a.store.values = Json::object();
}

bool Settings::Save() {
    Access a;
    std::string text = a.store.values.dump(1, '\t', false, Json::error_handler_t::replace);
    std::string error = WriteFileAtomically(a.store.loadedFrom, text + "\n");
    if (!error.empty()) {
        Debug::LogError("settings not saved: " + error);
        return false;
    }
    return true;
}

void Settings::Reload() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Load(s, FilePath());
}

}  // namespace platform
