#pragma once
// Hands work from other threads to the main thread: posted functions run at the start of
// the next frame, in posting order. Post is thread-safe.
#include <functional>

namespace platform {

class MainThread {
public:
    static void Post(std::function<void()> fn);
    static bool IsMainThread();
    // Runs everything posted so far (called by the frame loop).
    static void RunPending();
    // Runtime start-up and tests: the calling thread becomes the main thread; Clear drops
    // work that was posted but not run.
    static void MarkCurrentAsMain();
    static void Clear();
};

}  // namespace platform
