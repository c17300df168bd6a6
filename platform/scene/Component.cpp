/*
 * Remembers the tasks a component starts, so that stopping, disabling or destroying it can cancel
 * them, and hands changes of the enabled flag to LifecycleDriver, which empties the same task
 * list.
 */
#include "platform/scene/Component.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/scene/LifecycleDriver.h"
#include "platform/scene/MonoSingleton.h"
#include "platform/tasks/TaskScheduler.h"

namespace platform {

Component::~Component() {
    for (TaskHandle id : tasks) TaskScheduler::Cancel(id);
}

Transform* Component::GetTransform() const {
    return gameObject ? gameObject->GetTransform() : nullptr;
}

void Component::SetEnabled(bool value) {
    LifecycleDriver::SetComponentEnabled(this, value);
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !IsDestroyed() && gameObject && gameObject->ActiveInHierarchy();
}

TaskHandle Component::StartCoroutine(Task task) {
    if (!IsActiveAndEnabled()) {
        Debug::LogWarning("StartCoroutine on " + DemangledTypeName(typeid(*this).name()) +
                          " ignored: the component is not active and enabled");
        return 0;
    }
    if (tasks.size() >= pruneTasksAt) {  // amortised: a component may start thousands
        // If 12 of 16 handles still run, 12 stay and the next sweep waits until there are 24.
        std::erase_if(tasks, [](TaskHandle id) { return !TaskScheduler::IsRunning(id); });
        pruneTasksAt = std::max<size_t>(16, tasks.size() * 2);
    }
    TaskHandle id = TaskScheduler::Start(this, std::move(task));
    // A task that ended before its first wait has nothing left to cancel.
    if (TaskScheduler::IsRunning(id)) tasks.push_back(id);
    return id;
}

void Component::StopCoroutine(TaskHandle handle) {
    // Handles not on this component's list are ignored, so it cannot stop a task that another
    // component started.
    if (handle == 0 || std::find(tasks.begin(), tasks.end(), handle) == tasks.end()) return;
    std::erase(tasks, handle);
    TaskScheduler::Cancel(handle);
}

void Component::StopAllCoroutines() {
    LifecycleDriver::StopTasks(this);
}

size_t Component::RunningTaskCount() const {
    return std::count_if(tasks.begin(), tasks.end(),
                         [](TaskHandle id) { return TaskScheduler::IsRunning(id); });
}

}  // namespace platform
