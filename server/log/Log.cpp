#include "server/log/Log.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace GomokuServer {
namespace {

std::atomic<LogLevel> minimumLevel{LogLevel::Info};
std::mutex writeMutex;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::string TimeStamp() {
    auto now = std::chrono::system_clock::now();
    auto secs = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(millis));
    return buf;
}

}  // namespace

void SetLogLevel(LogLevel level) {
    minimumLevel = level;
}

bool LogEnabled(LogLevel level) {
    return level >= minimumLevel.load(std::memory_order_relaxed);
}

void Log(LogLevel level, std::string_view event, std::initializer_list<LogField> fields) {
    if (!LogEnabled(level)) return;
    nlohmann::ordered_json line;
    line["ts"] = TimeStamp();
    line["level"] = LevelName(level);
    line["event"] = event;
    for (const auto& [key, value] : fields) line[std::string(key)] = value;
    // Replace, not throw, on invalid UTF-8 coming from a client.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(writeMutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace GomokuServer
