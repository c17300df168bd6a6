#include "platform/services/Settings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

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
    // The file exists but could not be read: what it holds is unknown, so a save would
    // destroy it. The run goes on with the values in memory only.
    bool keepFile = false;
    std::set<std::string> reported;  // keys whose fall-back was logged since the load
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
    s.keepFile = false;
    s.reported.clear();
    FileContents file = ReadFileContents(path);
    if (!file.bytes) {
        if (file.error == ENOENT) return;  // first run
        s.keepFile = true;
        Debug::LogError("settings file " + path + " cannot be read (" + std::strerror(file.error) +
                        "); running with default settings and leaving the file as it is");
        return;
    }
    Json parsed = Json::parse(*file.bytes, nullptr, false);
    if (parsed.is_object()) {
        std::string dropped;
        for (auto& [key, value] : parsed.items()) {
            if (value.is_string() || value.is_number())
                s.values[key] = value;
            else
                dropped += (dropped.empty() ? "" : ", ") + key;
        }
        if (!dropped.empty())
            Debug::LogWarning("settings file " + path +
                              ": values that are neither text nor a number are ignored: " + dropped);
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
    // A stored value the caller cannot use: it reads as missing, logged once per key.
    template <class T>
    T FallBack(const std::string& key, const Json& value, const char* wanted, T fallback) {
        if (!store.reported.insert(key).second) return fallback;
        // A stored text may be long; the start of it is enough to recognise it.
        std::string shown = value.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
        Debug::LogWarning("setting \"" + key + "\" holds " + shown + ", not " + wanted +
                          "; the default is used");
        return fallback;
    }
};

}  // namespace

std::string Settings::GetString(const std::string& key, const std::string& fallback) {
    Access a;
    const Json* v = a.Find(key);
    if (!v) return fallback;
    return v->is_string() ? v->get<std::string>() : a.FallBack(key, *v, "text", fallback);
}

int Settings::GetInt(const std::string& key, int fallback) {
    Access a;
    const Json* v = a.Find(key);
    if (!v) return fallback;
    // A hand-edited file may hold more than an int; read unsigned values as such, or
    // 2^64-1 would come back as -1.
    bool inRange = v->is_number_unsigned() ? v->get<std::uint64_t>() <= std::uint64_t(INT_MAX)
                   : v->is_number_integer()
                       ? v->get<std::int64_t>() >= INT_MIN && v->get<std::int64_t>() <= INT_MAX
                       : false;
    return inRange ? static_cast<int>(v->get<std::int64_t>())
                   : a.FallBack(key, *v, "a whole number", fallback);
}

float Settings::GetFloat(const std::string& key, float fallback) {
    Access a;
    const Json* v = a.Find(key);
    if (!v) return fallback;
    bool inRange = v->is_number() && std::isfinite(static_cast<float>(v->get<double>()));
    return inRange ? v->get<float>() : a.FallBack(key, *v, "a number", fallback);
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
    // Logged once, when the file could not be read; refusing each save is expected.
    if (a.store.keepFile) return false;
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
