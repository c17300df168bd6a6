#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include "platform/services/Application.h"

namespace platform::Debug {
namespace {

// Past this size the log of the previous runs is moved aside once, at the first line.
constexpr std::uintmax_t MAX_LOG_BYTES = 1 << 20;

struct LogState {
    std::mutex mutex;
    Sink sink;
    std::FILE* file = nullptr;
    std::string filePath;
};

// Never destroyed: static destructors elsewhere may still log at exit.
LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

// Keeps the file in step with the data folder, which tests move between runs.
void EnsureFile(LogState& s) {
    std::string path = Application::PersistentDataPath() + "/gomoku.log";
    if (path == s.filePath) return;
    if (s.file) std::fclose(s.file);
    s.filePath = path;
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) > MAX_LOG_BYTES && !ec)
        std::filesystem::rename(path, path + ".1", ec);
    s.file = std::fopen(path.c_str(), "a");
}

std::string Stamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, ms);
    return buf;
}

void Write(std::string_view level, std::string_view line) {
    LogState& s = State();
    Sink sink;
    {
        std::lock_guard lock(s.mutex);
        sink = s.sink;
        if (!sink) {
            std::string text = Stamp() + " " + std::string(level) + " " + std::string(line) + "\n";
            std::fwrite(text.data(), 1, text.size(), stderr);
            EnsureFile(s);
            if (s.file) {
                std::fwrite(text.data(), 1, text.size(), s.file);
                std::fflush(s.file);
            }
            return;
        }
    }
    // Outside the lock: a sink may log again.
    sink(level, line);
}

}  // namespace

void Log(std::string_view line) {
    Write("info", line);
}
void LogWarning(std::string_view line) {
    Write("warning", line);
}
void LogError(std::string_view line) {
    Write("error", line);
}

Sink SetSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.sink, std::move(sink));
}

}  // namespace platform::Debug
