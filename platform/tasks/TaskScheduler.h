#pragma once
// Runs the frame-stepped tasks of every component. Each task is a chain: the root coroutine
// and the child it awaits, and so on. Only the deepest one waits; the scheduler resumes it
// and, when it finishes, resumes its parent, in a loop rather than through nested resumes,
// so that long chains of children that finish at once never deepen the stack.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/tasks/Task.h"

namespace platform {

class Component;

class TaskScheduler {
public:
    // Takes the task over and runs it up to its first wait; 0 when the task is empty.
    static TaskHandle Start(Component* owner, Task task);
    // A cancelled task never resumes; its frames are destroyed at once, or, when the task
    // is the one running (it cancelled itself), as soon as it suspends.
    static void Cancel(TaskHandle id);
    static bool IsRunning(TaskHandle id);
    // The frame's task pass: resumes every task whose wait is over, in start order.
    static void ResumeDue();
    static size_t RunningCount();

    // When the pending waits end, for a loop that sleeps while nothing is due: the earliest
    // game-time and real-time due times (on the microsecond clocks; the maximum when none),
    // and whether a task resumes in the next frame whatever the clock says (a frame wait,
    // or a child that just finished). Condition waits are left out: they are checked in
    // whatever frame runs next.
    struct Wakeups {
        bool nextFrame = false;
        std::int64_t gameMicros = std::numeric_limits<std::int64_t>::max();
        std::int64_t realMicros = std::numeric_limits<std::int64_t>::max();
    };
    static Wakeups NextWakeups();
    static bool InPass();  // inside ResumeDue
    static void CancelAll();
};

}  // namespace platform
