#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace GomokuBot {

// Latency samples in microseconds; merged from every thread at the end.
struct LatencySamples {
    std::vector<uint32_t> micros;

    void Add(int64_t us) { micros.push_back(uint32_t(std::clamp<int64_t>(us, 0, UINT32_MAX))); }
    void Merge(const LatencySamples& other) {
        micros.insert(micros.end(), other.micros.begin(), other.micros.end());
    }
    // q in [0, 1]; 0 when empty. Sorts in place.
    double Percentile(double q) {
        if (micros.empty()) return 0;
        std::sort(micros.begin(), micros.end());
        size_t i = std::min(micros.size() - 1, size_t(q * double(micros.size())));
        return micros[i];
    }
    std::string Summary() {
        if (micros.empty()) return "no samples";
        std::sort(micros.begin(), micros.end());
        return "n=" + std::to_string(micros.size()) + " p50=" + std::to_string(int(Percentile(0.5))) +
               "us p90=" + std::to_string(int(Percentile(0.9))) +
               "us p99=" + std::to_string(int(Percentile(0.99))) +
               "us p99.9=" + std::to_string(int(Percentile(0.999))) +
               "us max=" + std::to_string(micros.back()) + "us";
    }
};

}  // namespace GomokuBot
