#include <filesystem>
#include <mutex>

#include "platform/services/Application.h"
#include "platform/services/AtomicFile.h"

namespace platform {
namespace {

std::mutex rootMutex;
std::string assetRoot;  // empty: <executable folder>/assets

std::string Root() {
    std::lock_guard lock(rootMutex);
    return assetRoot.empty() ? Application::ExecutableFolder() + "/assets" : assetRoot;
}

// Asset paths come from code and data files: keep them inside the asset folder.
bool IsSafeRelative(const std::string& relative) {
    if (relative.empty() || relative[0] == '/') return false;
    for (const auto& part : std::filesystem::path(relative))
        if (part == "..") return false;
    return true;
}

}  // namespace

std::optional<std::string> Resources::LoadText(const std::string& path) {
    if (!IsSafeRelative(path)) return std::nullopt;
    const std::string base = Root() + "/" + path;
    for (const char* ext : {".json", ".txt", ""}) {
        std::error_code ec;
        std::string candidate = base + ext;
        if (std::filesystem::is_regular_file(candidate, ec))
            if (auto text = ReadWholeFile(candidate)) return text;
    }
    return std::nullopt;
}

std::string Resources::AssetPath(const std::string& relative) {
    if (!IsSafeRelative(relative)) return {};
    std::string full = Root() + "/" + relative;
    std::error_code ec;
    return std::filesystem::exists(full, ec) ? full : std::string();
}

void Resources::SetAssetRoot(const std::string& folder) {
    std::lock_guard lock(rootMutex);
    assetRoot = folder;
}

}  // namespace platform
