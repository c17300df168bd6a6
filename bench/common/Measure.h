#pragma once
// Small measuring helpers the benches share.
#include <chrono>
#include <fstream>
#include <string>

namespace bench {

inline double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A field of /proc/self/status in KiB ("VmRSS:" is the resident memory, "VmHWM:" its peak);
// -1 when it cannot be read.
inline long StatusKiB(const char* field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix(field);
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

}  // namespace bench
