#include "server/log/Log.h"

#include "server/metrics/Metrics.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace GomokuServer {
namespace {

std::atomic<LogLevel> minimumLevel{LogLevel::Info};
constexpr auto EXIT_FLUSH_TIMEOUT = std::chrono::seconds(2);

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

std::string Format(LogLevel level, std::string_view event,
                   std::initializer_list<std::pair<std::string_view, std::string>> fields) {
    nlohmann::ordered_json line;
    line["ts"] = TimeStamp();
    line["level"] = LevelName(level);
    line["event"] = event;
    for (const auto& [key, value] : fields) line[std::string(key)] = value;
    // Replace, not throw, on invalid UTF-8 coming from a client.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Lines go from any thread into a bounded queue; one writer thread of its own
// puts them on stderr. A reader of stderr that stops reading then stalls only
// that thread: the queue fills and further lines are dropped and counted, and
// no network or game thread ever waits on the pipe.
class LogWriter {
public:
    LogWriter() {
        std::thread([this] { Run(); }).detach();
        std::atexit([] { Instance().Flush(EXIT_FLUSH_TIMEOUT); });
    }

    // Never destroyed: a writer stuck on a full pipe at exit must not find its
    // queue gone.
    static LogWriter& Instance() {
        static LogWriter* writer = new LogWriter;
        return *writer;
    }

    void Push(std::string line) {
        {
            std::lock_guard lock(mutex);
            if (queued.size() >= limit) {
                ++droppedSinceWrite;
                ServerMetrics().logLinesDropped++;
                return;
            }
            queued.push_back(std::move(line));
        }
        wake.notify_one();
    }

    void SetLimit(size_t lines) {
        std::lock_guard lock(mutex);
        limit = lines;
    }

    bool Flush(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        return idle.wait_for(lock, timeout, [this] { return queued.empty() && !writing; });
    }

private:
    void Run() {
        std::vector<std::string> batch;
        for (;;) {
            uint64_t dropped = 0;
            {
                std::unique_lock lock(mutex);
                writing = false;
                idle.notify_all();
                wake.wait(lock, [this] { return !queued.empty() || droppedSinceWrite > 0; });
                batch.swap(queued);
                dropped = std::exchange(droppedSinceWrite, 0);
                writing = true;
            }
            if (dropped > 0)
                Write(Format(LogLevel::Warn, "log_lines_dropped", {{"count", std::to_string(dropped)}}));
            for (const auto& line : batch) Write(line);
            batch.clear();
        }
    }

    static void Write(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stderr); }

    std::mutex mutex;
    std::condition_variable wake, idle;
    std::vector<std::string> queued;
    size_t limit = 10000;
    uint64_t droppedSinceWrite = 0;
    bool writing = false;
};

}  // namespace

void SetLogLevel(LogLevel level) {
    minimumLevel = level;
}

bool LogEnabled(LogLevel level) {
    return level >= minimumLevel.load(std::memory_order_relaxed);
}

void SetLogQueueLines(int lines) {
    LogWriter::Instance().SetLimit(size_t(std::max(1, lines)));
}

bool FlushLog(std::chrono::milliseconds timeout) {
    return LogWriter::Instance().Flush(timeout);
}

void Log(LogLevel level, std::string_view event, std::initializer_list<LogField> fields) {
    if (!LogEnabled(level)) return;
    LogWriter::Instance().Push(Format(level, event, fields));
}

}  // namespace GomokuServer
