#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace platform {

namespace {
// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;
std::atomic<std::int64_t> shift{0};

std::int64_t LocalOffsetSeconds(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}
}  // namespace

std::int64_t Clock::NowTicks() {
    auto now = std::chrono::system_clock::now();
    std::int64_t unixTicks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    std::int64_t offset = LocalOffsetSeconds(std::chrono::system_clock::to_time_t(now)) * TICKS_PER_SECOND;
    return UNIX_EPOCH_TICKS + unixTicks + offset + shift.load(std::memory_order_relaxed);
}

void Clock::SetShiftForTests(std::int64_t ticks) {
    shift.store(ticks, std::memory_order_relaxed);
}

}  // namespace platform
