#include "server/metrics/Histogram.h"

#include <algorithm>
#include <cstdio>

namespace GomokuServer {

void Histogram::Observe(std::chrono::nanoseconds elapsed) {
    const int64_t ns = std::max<int64_t>(0, elapsed.count());
    const double seconds = double(ns) * 1e-9;
    const size_t bucket = size_t(std::lower_bound(BOUNDS.begin(), BOUNDS.end(), seconds) - BOUNDS.begin());
    buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    sumNanoseconds.fetch_add(uint64_t(ns), std::memory_order_relaxed);
    count.fetch_add(1, std::memory_order_relaxed);
}

std::string Histogram::Render(const char* name, const char* help) const {
    std::string out = std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + " histogram\n";
    char line[160];
    uint64_t cumulative = 0;
    for (size_t i = 0; i < BOUNDS.size(); ++i) {
        cumulative += buckets[i].load(std::memory_order_relaxed);
        std::snprintf(line, sizeof line, "%s_bucket{le=\"%g\"} %llu\n", name, BOUNDS[i],
                      (unsigned long long)cumulative);
        out += line;
    }
    cumulative += buckets[BOUNDS.size()].load(std::memory_order_relaxed);
    // _count is the +Inf bucket, so the two always agree.
    std::snprintf(line, sizeof line, "%s_bucket{le=\"+Inf\"} %llu\n%s_sum %.9f\n%s_count %llu\n", name,
                  (unsigned long long)cumulative, name,
                  double(sumNanoseconds.load(std::memory_order_relaxed)) * 1e-9, name,
                  (unsigned long long)cumulative);
    out += line;
    return out;
}

}  // namespace GomokuServer
