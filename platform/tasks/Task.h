#pragma once
// Frame-stepped tasks: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Task _WaitToResumeGame(float seconds) {
//       co_await WaitForSeconds(seconds);   // game time; 0.001 s is in effect one frame
//       isPause = false;
//   }
//   StartCoroutine(_WaitToResumeGame(1));
//
// Awaitables: WaitForSeconds (scaled game time), WaitForSecondsRealtime, NextFrame,
// WaitUntil(condition), WaitWhile(condition), and another Task (runs it to completion first).
// A task starts running inside StartCoroutine up to its first wait. Waits resume, after all
// Update calls of the frame in which they became due, in the order the tasks were started.
// Write tasks as member functions: captures of a coroutine lambda dangle (see docs/architecture.md).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

using TaskHandle = std::uint64_t;  // 0 = none

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
};
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
};
struct NextFrame {};
namespace task_detail {
// g++ 12 destroys a temporary written inside a co_await expression twice. That is harmless
// for a closure that holds only pointers, references and numbers, and a double free for one
// that owns something (a std::string, a shared_ptr): such a condition must be named first.
template <class F>
inline constexpr bool SAFE_CONDITION_ARGUMENT =
    !std::is_rvalue_reference_v<F&&> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;
}  // namespace task_detail

struct WaitUntil {
    std::function<bool()> condition;
    template <class F>
    explicit WaitUntil(F&& c) : condition(std::forward<F>(c)) {
        static_assert(
            task_detail::SAFE_CONDITION_ARGUMENT<F>,
            "name this condition before co_await: auto ready = [...] {...}; co_await WaitUntil(ready);");
    }
};
struct WaitWhile {
    std::function<bool()> condition;
    template <class F>
    explicit WaitWhile(F&& c) : condition(std::forward<F>(c)) {
        static_assert(
            task_detail::SAFE_CONDITION_ARGUMENT<F>,
            "name this condition before co_await: auto busy = [...] {...}; co_await WaitWhile(busy);");
    }
};

// What a suspended task waits for; read by the scheduler.
struct WakeCondition {
    enum class Kind { Now, GameTime, RealTime, Frame, Until, ChildTask } kind = Kind::Now;
    double dueTime = 0;               // GameTime / RealTime: absolute seconds when due
    std::int64_t dueFrame = 0;        // Frame: frame number from which it may resume
    std::int64_t dueMicros = 0;       // GameTime / RealTime: dueTime on the microsecond clock
    std::int64_t issuedFrame = 0;     // a timed wait never ends in the frame it began
    std::function<bool()> condition;  // Until: resume when true
};

class Task {
public:
    struct promise_type {
        WakeCondition wake;
        std::coroutine_handle<promise_type> child;  // awaited child task, if any
        std::coroutine_handle<> parent;             // set when this task is awaited
        std::exception_ptr error;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Each awaitable records its wake condition; the scheduler decides when to resume.
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
        std::suspend_always await_transform(Task&& childTask);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle(h) {}
    Task(Task&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle); }
    bool Done() const { return !handle || handle.done(); }
    // Gives up ownership (the scheduler takes it).
    Handle Release() { return std::exchange(handle, {}); }

private:
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

}  // namespace platform
