#pragma once
// The debug log: one line per call, to stderr and to the log file of the data folder.
// Thread-safe. Tests can capture lines with SetSink.
#include <functional>
#include <string>
#include <string_view>

namespace platform::Debug {

void Log(std::string_view line);
void LogWarning(std::string_view line);
void LogError(std::string_view line);
// Replace where lines go (nullptr restores the default); returns the previous sink.
using Sink = std::function<void(std::string_view level, std::string_view line)>;
Sink SetSink(Sink sink);

}  // namespace platform::Debug
