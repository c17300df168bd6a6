#pragma once
// Headless frames for tests that talk to a network peer: the peer runs in wall time while
// headless frames race, so waits are bounded by the wall clock, not by game time.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/app/Runtime.h"

namespace test_support {

// Runs frames until the condition holds (checked before each frame) or the limit passes.
inline bool RunFramesUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        platform::Runtime::RunFrame();
        // Lets the network threads in without spinning a core.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Frames for a while, for checks that something does not happen.
inline void RunFramesFor(std::chrono::milliseconds span) {
    RunFramesUntil([] { return false; }, span);
}

}  // namespace test_support
