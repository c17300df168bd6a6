#pragma once
// Ends the frame loop's idle wait early. A window at rest sleeps until its next input, timer
// or clock second; work that other threads hand to the main thread (posted functions,
// network messages, finished downloads) calls Notify, so the loop wakes for it at once
// instead of on its next timer. Notify is thread-safe and cheap when nothing waits.
namespace platform {

class WakeUp {
public:
    static void Notify();
    // The backend's way to end its wait (nullptr: none, as headless). Must be thread-safe.
    static void SetHandler(void (*handler)());
};

}  // namespace platform
