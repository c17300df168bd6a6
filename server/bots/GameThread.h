#pragma once

#include <chrono>
#include <functional>

namespace GomokuServer {

// The game's own thread, as the computer opponents see it: engine results come
// back to it, and the opponents' human-like pauses are timers on it.
class GameThread {
public:
    virtual ~GameThread() = default;
    // Runs `work` on the game thread, later (never inline).
    virtual void Post(std::function<void()> work) = 0;
    // Runs `work` on the game thread once `delay` has passed.
    virtual void PostAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

}  // namespace GomokuServer
