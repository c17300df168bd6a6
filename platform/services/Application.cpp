#include "platform/services/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/services/internal/AppState.h"

extern char** environ;

namespace platform {
namespace {

struct AppState {
    std::mutex mutex;
    std::string dataPathOverride;
    std::string dataPath;  // resolved and created
    bool quitting = false;
    int exitCode = 0;
    std::string lastUrl;
};

AppState& State() {
    static AppState state;
    return state;
}

std::string ResolveDataPath(const std::string& override) {
    if (!override.empty()) return override;
    if (const char* env = std::getenv("GOMOKU_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::string(xdg) + "/gomoku";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/gomoku";
}

// Only addresses a browser or mail client opens; a file: or other scheme could run
// something local.
bool IsOpenableAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (url.rfind(scheme, 0) == 0) return url.find_first_of("\r\n") == std::string::npos;
    return false;
}

}  // namespace

std::string Application::PersistentDataPath() {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.dataPath.empty()) {
        s.dataPath = ResolveDataPath(s.dataPathOverride);
        std::error_code ec;
        std::filesystem::create_directories(s.dataPath, ec);  // a failure shows at the first write
    }
    return s.dataPath;
}

void Application::SetPersistentDataPath(const std::string& path) {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    s.dataPathOverride = path;
    s.dataPath.clear();
}

std::string Application::ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

RuntimePlatform Application::Platform() {
    return RuntimePlatform::LinuxPlayer;
}
bool Application::IsMobilePlatform() {
    return false;
}

void Application::Quit(int exitCode) {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.quitting) s.exitCode = exitCode;
    s.quitting = true;
}

bool Application::IsQuitting() {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    return s.quitting;
}

int Application::ExitCode() {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    return s.exitCode;
}

void Application::OpenURL(const std::string& url) {
    {
        AppState& s = State();
        std::lock_guard lock(s.mutex);
        s.lastUrl = url;
    }
    if (!IsOpenableAddress(url)) {
        Debug::LogWarning("OpenURL: refused address " + url);
        return;
    }
    const char* noOpen = std::getenv("GOMOKU_NO_OPEN_URL");
    Backend* backend = Runtime::GetBackend();
    if ((noOpen && *noOpen) || !backend || !backend->HasWindow()) {
        Debug::Log("OpenURL: " + url);
        return;
    }
    // No shell in between: the address is one argument, whatever it holds.
    char program[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        Debug::LogWarning("OpenURL: cannot start xdg-open");
        return;
    }
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

const std::string& Application::LastOpenedURL() {
    static thread_local std::string copy;
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    copy = s.lastUrl;
    return copy;
}

namespace app_detail {
void ResetQuitRequest() {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    s.quitting = false;
    s.exitCode = 0;
}
}  // namespace app_detail

}  // namespace platform
