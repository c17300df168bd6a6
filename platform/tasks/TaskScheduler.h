#pragma once
// Runs the frame-stepped tasks of every component. Each task is a chain: the root coroutine
// and the child it awaits, and so on. Only the deepest one waits; the scheduler resumes it
// and, when it finishes, resumes its parent, in a loop rather than through nested resumes,
// so that long chains of children that finish at once never deepen the stack.
#include <cstddef>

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
    static bool InPass();  // inside ResumeDue
    static void CancelAll();
};

}  // namespace platform
