#pragma once
// Behaviour attached to a scene object. The runtime calls the lifecycle hooks below on the
// main thread, in this order for each component:
//   OnCreate   - inside AddComponent, even when the object is inactive (used by MonoSingleton).
//   Awake      - right after the component is added to an active object, or when its object
//                first becomes active; every other component of a scene being built exists.
//                When a scene loads, every Awake/OnEnable of that scene runs before any Start.
//   OnEnable   - after Awake, and each time the component or its object becomes enabled.
//   Start      - once, before the component's first Update, if it is enabled then.
//   FixedUpdate- every fixed step of game time (0.02 s), zero or more times per frame.
//   Update     - every frame while enabled.
//   (tasks)    - frame-stepped tasks resume after all Updates.
//   LateUpdate - every frame, after tasks.
//   OnApplicationPause(bool) - the app went to background (true) or came back (false).
//   OnDisable  - when the component or its object is disabled, and before OnDestroy.
//   OnDestroy  - when the component or its object is destroyed (also on scene unload, quit),
//                for components that had their Awake.
// Per-frame hooks run in the order components were added. A hook that throws is logged
// and the frame goes on.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/tasks/Task.h"

namespace platform {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    GameObject* GetGameObject() const { return gameObject; }
    Transform* GetTransform() const;

    // Enabled flag of this component alone; it runs only when also active in the hierarchy.
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;

    // Frame-stepped tasks owned by this component. A task runs at once up to its first wait.
    // Stopping them, disabling the component, deactivating its object or destroying it
    // cancels every pending wait: a cancelled task never resumes. Refused (logged, handle 0)
    // unless the component is active and enabled.
    TaskHandle StartCoroutine(Task task);
    void StopCoroutine(TaskHandle handle);
    void StopAllCoroutines();
    size_t RunningTaskCount() const;

    // Shorthands over the owning object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* AddComponent();

protected:
    Component() = default;

    // Called by AddComponent itself, before anything else, even on an inactive object.
    virtual void OnCreate() {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Runtime;
    friend class LifecycleDriver;
    GameObject* gameObject = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false;       // OnEnable delivered and OnDisable not yet
    bool awaitingSceneAwake = false;  // added while a scene is built; Awake comes after the build
    std::vector<TaskHandle> tasks;    // may still hold finished ones; pruned as it grows
    size_t pruneTasksAt = 16;
};

}  // namespace platform

#include "platform/scene/GameObject.h"

namespace platform {
template <class T>
T* Component::GetComponent() const {
    return gameObject->GetComponent<T>();
}
template <class T>
T* Component::AddComponent() {
    return gameObject->AddComponent<T>();
}
}  // namespace platform
