#include <unistd.h>

#include <climits>
#include <mutex>
#include <random>

#include "platform/core/Log.h"
#include "platform/services/Application.h"
#include "platform/services/AtomicFile.h"

namespace platform {
namespace {

constexpr const char* DEVICE_ID_FILE = "device_id";

bool IsValidId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string NewId() {
    std::random_device device;
    static const char* HEX = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += HEX[device() % 16];
    return id;
}

}  // namespace

std::string SystemInfo::DeviceUniqueIdentifier() {
    static std::mutex mutex;
    static std::string cachedFor, cachedId;  // the data folder the id belongs to
    std::lock_guard lock(mutex);
    const std::string folder = Application::PersistentDataPath();
    if (folder == cachedFor && !cachedId.empty()) return cachedId;
    const std::string path = folder + "/" + DEVICE_ID_FILE;
    std::string id;
    if (auto stored = ReadWholeFile(path)) {
        id = *stored;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    }
    if (!IsValidId(id)) {
        id = NewId();
        if (std::string error = WriteFileAtomically(path, id + "\n"); !error.empty())
            Debug::LogWarning("device id not stored: " + error);
    }
    cachedFor = folder;
    cachedId = id;
    return id;
}

std::string SystemInfo::DeviceName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "linux";
    return name;
}

}  // namespace platform
