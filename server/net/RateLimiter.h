#pragma once

#include <algorithm>
#include <chrono>

namespace GomokuServer {

// Token bucket: `burst` messages at once, refilled at `perSecond`.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double perSecond, double burst) : perSecond(perSecond), burst(burst), tokens(burst), last(Clock::now()) {}

    bool Take(Clock::time_point now = Clock::now()) {
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        tokens = std::min(burst, tokens + elapsed * perSecond);
        if (tokens < 1.0) return false;
        tokens -= 1.0;
        return true;
    }

private:
    double perSecond, burst, tokens;
    Clock::time_point last;
};

} // namespace GomokuServer
