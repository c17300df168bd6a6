#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace GomokuServer {

// A latency histogram in the Prometheus text format: fixed buckets from 50 µs
// to 10 s, lock-free counts, so network, game and storage threads can all
// record into it at full rate.
class Histogram {
public:
    static constexpr std::array<double, 17> BOUNDS = {0.00005, 0.0001, 0.00025, 0.0005, 0.001, 0.0025,
                                                      0.005,   0.01,   0.025,   0.05,   0.1,   0.25,
                                                      0.5,     1,      2.5,     5,      10};

    void Observe(std::chrono::nanoseconds elapsed);
    void ObserveSince(std::chrono::steady_clock::time_point start) {
        Observe(std::chrono::steady_clock::now() - start);
    }

    uint64_t Count() const { return count.load(std::memory_order_relaxed); }
    // The _bucket, _sum and _count lines of `name`, with its HELP and TYPE.
    std::string Render(const char* name, const char* help) const;

private:
    std::array<std::atomic<uint64_t>, BOUNDS.size() + 1> buckets{};  // the last one: above every bound
    std::atomic<uint64_t> count{0};
    std::atomic<uint64_t> sumNanoseconds{0};
};

}  // namespace GomokuServer
