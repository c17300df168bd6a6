#pragma once

#include <algorithm>
#include <chrono>

namespace GomokuServer {

// Token bucket: `burst` messages at once, refilled at `perSecond`.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double perSecond, double burst, Clock::time_point start = Clock::now())
        : perSecond(perSecond), burst(burst), tokens(burst), last(start) {}

    bool Take(Clock::time_point now = Clock::now()) {
        if (now > last) {  // a clock read before ours refills nothing
            tokens = std::min(burst, tokens + std::chrono::duration<double>(now - last).count() * perSecond);
            last = now;
        }
        if (tokens < 1.0) return false;
        tokens -= 1.0;
        return true;
    }

private:
    double perSecond, burst, tokens;
    Clock::time_point last;
};

}  // namespace GomokuServer
