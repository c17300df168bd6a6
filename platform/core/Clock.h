#pragma once
// The local wall clock as a count of 100-nanosecond ticks since 00:00 on 1 January of year 1
// (proleptic Gregorian calendar): the form stored in settings time stamps and cache records.
// Tests may shift the clock to see what an hour or a week later looks like.
#include <cstdint>

namespace platform {

class Clock {
public:
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr std::int64_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;
    static constexpr std::int64_t TICKS_PER_HOUR = 60 * TICKS_PER_MINUTE;
    static constexpr std::int64_t TICKS_PER_DAY = 24 * TICKS_PER_HOUR;

    // Local time (the time zone's offset included), plus the test shift.
    static std::int64_t NowTicks();
    // Added to every later NowTicks(); 0 restores the real clock. Main thread only.
    static void SetShiftForTests(std::int64_t ticks);
};

}  // namespace platform
