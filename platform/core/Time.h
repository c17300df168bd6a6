#pragma once
// Game time of the frame loop. Read anywhere on the main thread; written only by the loop.
#include <cstdint>

namespace platform {

struct Time {
    static inline float deltaTime = 0;          // scaled seconds of this frame
    static inline float unscaledDeltaTime = 0;  // real (or headless fixed) seconds of this frame
    static inline double time = 0;              // scaled seconds since start
    static inline double unscaledTime = 0;
    static inline float fixedDeltaTime = 0.02f;  // the fixed step, in scaled seconds
    static inline float timeScale = 1;           // 0 freezes game time; fixed steps stop too
    static inline std::int64_t frameCount = 0;   // frames begun since start
    // The same clocks in whole microseconds: waits are measured in these, so that sixty
    // frames of 1/60 s make exactly one second.
    static inline std::int64_t timeMicros = 0;
    static inline std::int64_t unscaledTimeMicros = 0;
};

}  // namespace platform
