#pragma once
// Delivers the component lifecycle (see Component.h) and owns the bookkeeping behind it:
// every live component in the order it was added, the components waiting for Start, the
// objects waiting to be freed at the end of the frame. Internal to the platform: game code
// uses GameObject, Component and SceneManager.
#include <cstddef>

namespace platform {

class Component;
class GameObject;
class LoadedScene;

class LifecycleDriver {
public:
    // Called by GameObject::AttachComponent: OnCreate, then Awake/OnEnable if the object is
    // active (deferred to the end of the build while a scene is being built).
    static void ComponentAdded(Component* component);
    static void SetComponentEnabled(Component* component, bool value);
    // After a change of activeSelf or of the parent: delivers Awake/OnEnable or OnDisable
    // to the subtree when activeInHierarchy changed from wasActive.
    static void ActiveMayHaveChanged(GameObject* object, bool wasActive);
    // OnDisable/OnDestroy at once; freed by FlushDestroyed.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    static void FlushDestroyed();
    static void StopTasks(Component* component);

    // A scene build: Awake/OnEnable of the components added meanwhile run after the build.
    static void BeginSceneBuild();
    static void EndSceneBuild();
    // Destroys every object of the scene and frees them at once.
    static void DestroyScene(LoadedScene& scene);
    // Moves the object's subtree (with ownership) into another scene.
    static void MoveToScene(GameObject* object, LoadedScene* scene);
    static int RootIndex(const GameObject* object);
    static void SetRootIndex(GameObject* object, int index);

    // The frame's passes over every running component.
    static void RunFixedUpdate();
    static void RunStart();
    static void RunUpdate();
    static void RunLateUpdate();
    static void DeliverApplicationPause(bool paused);

    // True inside a per-frame pass, where a scene must not be torn down under the loop.
    static bool InFramePass();
    static size_t LiveComponentCount();
    // Forgets all bookkeeping (after the scenes are gone, at shutdown).
    static void Reset();

private:
    struct Ops;
};

}  // namespace platform
