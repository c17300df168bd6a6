#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace GomokuServer {

// Structured logs: one JSON object per line on stderr, with a time stamp, a
// level, an event name and any number of text fields. Log never blocks: lines
// are written by a thread of their own, from a bounded queue; when stderr's
// reader stalls and the queue is full, lines are dropped and counted.
using LogField = std::pair<std::string_view, std::string>;

enum class LogLevel { Debug, Info, Warn, Error };

void SetLogLevel(LogLevel level);
// Lines the queue holds before further ones are dropped.
void SetLogQueueLines(int lines);
// Waits until every queued line is written, at most `timeout`; false if it was
// not (a stalled reader). Also runs at exit.
bool FlushLog(std::chrono::milliseconds timeout);
bool LogEnabled(LogLevel level);
void Log(LogLevel level, std::string_view event, std::initializer_list<LogField> fields = {});

inline void LogDebug(std::string_view e, std::initializer_list<LogField> f = {}) {
    Log(LogLevel::Debug, e, f);
}
inline void LogInfo(std::string_view e, std::initializer_list<LogField> f = {}) {
    Log(LogLevel::Info, e, f);
}
inline void LogWarn(std::string_view e, std::initializer_list<LogField> f = {}) {
    Log(LogLevel::Warn, e, f);
}
inline void LogError(std::string_view e, std::initializer_list<LogField> f = {}) {
    Log(LogLevel::Error, e, f);
}

}  // namespace GomokuServer
