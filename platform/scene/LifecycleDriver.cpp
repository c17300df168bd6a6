/*
 * Delivers the lifecycle callbacks and frees what was destroyed. One shared State lists the
 * components and those waiting for Awake or Start, while flags on each component record what it
 * has received. Adding, enabling and activating lead to Ops::Wake; disabling, deactivating and
 * destroying lead to Ops::Disable. The update passes skip a component until RunStart has started
 * it. Destroying runs callbacks and sets marks, and the memory stays until FlushDestroyed or
 * DestroyScene, which purge the lists of raw pointers before freeing.
 */
#include "platform/scene/LifecycleDriver.h"

#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MonoSingleton.h"
#include "platform/scene/SceneManager.h"
#include "platform/tasks/TaskScheduler.h"

namespace platform {
namespace {

struct State {
    std::vector<Component*> all;           // every live component, in the order added
    std::vector<Component*> pendingStart;  // enabled, Start not yet delivered
    std::vector<Component*> pendingSceneAwake;
    // A depth rather than a flag, so that builds can nest and the outermost end delivers the
    // Awakes.
    int buildDepth = 0;
    int passDepth = 0;
    // Counts objects and components; at zero FlushDestroyed returns without scanning the scenes.
    size_t destroyedSinceFlush = 0;
};

State& S() {
    static State state;
    return state;
}

// Marks the span of a per-frame pass.
struct PassScope {
    PassScope() { ++S().passDepth; }
    ~PassScope() { --S().passDepth; }
};

// A failing callback is logged and the frame goes on, as the rest of the app expects.
template <class F>
void Guarded(Component* c, const char* hook, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogError(DemangledTypeName(typeid(*c).name()) + "." + hook + " failed: " + e.what());
    } catch (...) {
        Debug::LogError(DemangledTypeName(typeid(*c).name()) + "." + hook + " failed");
    }
}

}  // namespace

// Nested in the driver, so it shares the driver's friend access to objects and components.
struct LifecycleDriver::Ops {
    static void Enable(Component* c) {
        // Set before the call, so that an OnEnable which disables its own component still gets the
        // matching OnDisable.
        c->enabledCalled = true;
        Guarded(c, "OnEnable", [c] { c->OnEnable(); });
        // Disabling and enabling again before Start queues the component twice; RunStart skips the
        // second entry because started is set by then.
        if (!c->started) S().pendingStart.push_back(c);
    }

    static void Disable(Component* c) {
        // Tasks are stopped even when OnEnable was never delivered, and before OnDisable runs.
        LifecycleDriver::StopTasks(c);
        if (!c->enabledCalled) return;
        c->enabledCalled = false;
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
    }

    // Awake (once) and OnEnable for a component whose object is active in the hierarchy.
    static void Wake(Component* c) {
        // Returning here leaves the flags untouched, so a later call can still deliver Awake.
        if (c->IsDestroyed() || c->awaitingSceneAwake || !c->gameObject->ActiveInHierarchy()) return;
        if (!c->awoken) {
            // Set first, so that an Awake which leads back into Wake does not run a second time.
            c->awoken = true;
            Guarded(c, "Awake", [c] { c->Awake(); });
        }
        // Awake may have disabled, deactivated or destroyed it.
        if (c->enabled && !c->enabledCalled && !c->IsDestroyed() && c->gameObject->ActiveInHierarchy())
            Enable(c);
    }

    static void ActivateTree(GameObject* go) {
        if (go->IsDestroyed() || !go->ActiveInHierarchy()) return;
        // Walks by index and rereads the size, because a callback may add components and move the
        // vector's storage.
        for (size_t i = 0; i < go->components.size(); ++i) Wake(go->components[i].get());
        auto children = go->transform.children;  // callbacks may reparent
        for (Transform* child : children)
            if (child->GetParent() == &go->transform) ActivateTree(child->GetGameObject());
    }

    // Children that were inactive already need no test: Disable sends no OnDisable when
    // enabledCalled is false.
    static void DeactivateTree(GameObject* go) {
        for (size_t i = 0; i < go->components.size(); ++i) Disable(go->components[i].get());
        auto children = go->transform.children;
        for (Transform* child : children)
            if (child->GetParent() == &go->transform) DeactivateTree(child->GetGameObject());
    }

    static void DestroyComponent(Component* c) {
        if (c->IsDestroyed()) return;
        Disable(c);
        // A component that never had its Awake gets no OnDestroy either.
        if (c->awoken) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
        LifecycleDriver::StopTasks(c);  // OnDestroy may have started one
        c->MarkDestroyed();
        ++S().destroyedSinceFlush;
    }

    static void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
        out.push_back(go);
        for (Transform* child : go->transform.children) CollectTree(child->GetGameObject(), out);
    }

    static void DestroyObject(GameObject* go) {
        std::vector<GameObject*> tree;
        CollectTree(go, tree);
        // While the callbacks run, these marks also make SetActive do nothing on the objects and
        // make Create refuse them as parents.
        for (GameObject* o : tree) o->MarkDestroyed();  // re-entrant Destroy calls return early
        for (GameObject* o : tree)
            for (size_t i = 0; i < o->components.size(); ++i) DestroyComponent(o->components[i].get());
        S().destroyedSinceFlush += tree.size();
    }

    // Frees what was destroyed: detaches it from live parents, then drops the ownership.
    // Everything is moved out before anything is freed: destructors may create objects.
    static void FreeDestroyed(LoadedScene& scene) {
        std::vector<std::unique_ptr<Component>> deadComponents;
        std::vector<std::unique_ptr<GameObject>> deadObjects;
        for (auto& o : scene.objects) {
            if (o->IsDestroyed()) {
                // A destroyed parent keeps its child list as it is; just a surviving one must lose
                // the pointer.
                Transform* parent = o->transform.parent;
                if (parent && !parent->GetGameObject()->IsDestroyed())
                    std::erase(parent->children, &o->transform);
                deadObjects.push_back(std::move(o));
                continue;
            }
            for (auto& c : o->components)
                if (c->IsDestroyed()) deadComponents.push_back(std::move(c));
            std::erase(o->components, nullptr);
        }
        // Moving out leaves null entries, which are removed after the loop so that the iteration
        // is not disturbed.
        std::erase(scene.objects, nullptr);
        deadComponents.clear();
        deadObjects.clear();
    }

    // Reads the mark through each pointer, so it has to run before the components are freed.
    static void PurgeLists() {
        auto gone = [](Component* c) { return c->IsDestroyed(); };
        std::erase_if(S().all, gone);
        std::erase_if(S().pendingStart, gone);
        std::erase_if(S().pendingSceneAwake, gone);
    }

    // Returns a snapshot: callbacks may add to the scene's list while the caller walks the roots.
    static std::vector<GameObject*> Roots(LoadedScene& scene) {
        std::vector<GameObject*> roots;
        for (auto& o : scene.objects)
            if (!o->transform.parent) roots.push_back(o.get());
        return roots;
    }
};

void LifecycleDriver::ComponentAdded(Component* c) {
    State& s = S();
    s.all.push_back(c);
    Guarded(c, "OnCreate", [c] { c->OnCreate(); });
    // During a build the flag makes Wake return early, so Awake waits for EndSceneBuild. Otherwise
    // Awake runs before AddComponent returns.
    if (s.buildDepth > 0) {
        c->awaitingSceneAwake = true;
        s.pendingSceneAwake.push_back(c);
    } else {
        Ops::Wake(c);
    }
}

void LifecycleDriver::SetComponentEnabled(Component* c, bool value) {
    if (c->enabled == value || c->IsDestroyed()) return;
    // Changed before the calls below, since Wake reads it to decide on OnEnable.
    c->enabled = value;
    if (value)
        Ops::Wake(c);
    else
        Ops::Disable(c);
}

void LifecycleDriver::ActiveMayHaveChanged(GameObject* go, bool wasActive) {
    if (go->IsDestroyed()) return;
    bool now = go->ActiveInHierarchy();
    if (wasActive && !now) Ops::DeactivateTree(go);
    if (!wasActive && now) Ops::ActivateTree(go);
}

void LifecycleDriver::Destroy(GameObject* go) {
    if (go && !go->IsDestroyed()) Ops::DestroyObject(go);
}

void LifecycleDriver::Destroy(Component* c) {
    if (c) Ops::DestroyComponent(c);
}

void LifecycleDriver::StopTasks(Component* c) {
    // The list is taken out before cancelling, so nothing that Cancel sets off can change the
    // vector being walked.
    auto tasks = std::move(c->tasks);
    c->tasks.clear();
    for (TaskHandle id : tasks) TaskScheduler::Cancel(id);
}

void LifecycleDriver::FlushDestroyed() {
    State& s = S();
    if (s.destroyedSinceFlush == 0) return;
    // Reset before freeing, so that anything destroyed by a destructor counts towards the next
    // flush.
    s.destroyedSinceFlush = 0;
    Ops::PurgeLists();
    if (LoadedScene* active = SceneManager::GetActiveScene()) Ops::FreeDestroyed(*active);
    if (LoadedScene* kept = SceneManager::GetPersistentScene()) Ops::FreeDestroyed(*kept);
}

void LifecycleDriver::BeginSceneBuild() {
    ++S().buildDepth;
}

void LifecycleDriver::EndSceneBuild() {
    State& s = S();
    if (--s.buildDepth > 0) return;
    // Taken out first, so that a build begun inside an Awake fills a list of its own.
    auto pending = std::move(s.pendingSceneAwake);
    s.pendingSceneAwake.clear();
    // All flags are cleared before the first Wake; otherwise an Awake that activates another
    // object could not wake that object's components.
    for (Component* c : pending) c->awaitingSceneAwake = false;
    // Hierarchy order within the build's creation order: a component woken early by an
    // activation in someone's Awake is skipped here.
    for (Component* c : pending) Ops::Wake(c);
}

void LifecycleDriver::DestroyScene(LoadedScene& scene) {
    // OnDestroy handlers may create objects in the dying scene (a singleton looked up late):
    // a few rounds catch those; anything still left is dropped without callbacks.
    for (int round = 0; round < 4; ++round) {
        // Collected anew each round to include roots created by the previous round's callbacks.
        auto roots = Ops::Roots(scene);
        bool any = false;
        for (GameObject* root : roots)
            if (!root->IsDestroyed()) {
                Ops::DestroyObject(root);
                any = true;
            }
        if (!any) break;
    }
    for (auto& o : scene.objects) {
        // With everything marked, the purge and the free below take the entire scene.
        o->MarkDestroyed();
        for (auto& c : o->components) {
            if (!c->IsDestroyed()) StopTasks(c.get());
            c->MarkDestroyed();
        }
    }
    Ops::PurgeLists();
    Ops::FreeDestroyed(scene);
}

void LifecycleDriver::MoveToScene(GameObject* go, LoadedScene* scene) {
    if (!scene || go->scene == scene) return;
    LoadedScene* from = go->scene;
    std::vector<GameObject*> tree;
    Ops::CollectTree(go, tree);
    std::unordered_set<GameObject*> moving(tree.begin(), tree.end());
    // Only ownership moves: the objects keep their addresses, so pointers to them stay valid, and
    // they keep their relative order.
    for (auto& o : from->objects)
        if (moving.count(o.get())) {
            o->scene = scene;
            scene->objects.push_back(std::move(o));
        }
    std::erase(from->objects, nullptr);
}

// Counts the roots listed before the object: for root A, its child and root B, B has index 1.
int LifecycleDriver::RootIndex(const GameObject* go) {
    int index = 0;
    for (auto& o : go->scene->objects) {
        if (o.get() == go) return index;
        if (!o->transform.parent) ++index;
    }
    return -1;
}

void LifecycleDriver::SetRootIndex(GameObject* go, int index) {
    auto& list = go->scene->objects;
    auto self = std::find_if(list.begin(), list.end(), [go](auto& o) { return o.get() == go; });
    if (self == list.end()) return;
    // Taken out before counting, so index refers to the other roots: moving A to 1 among A, B, C
    // gives B, A, C. An index past the last root puts it at the end.
    std::unique_ptr<GameObject> owned = std::move(*self);
    list.erase(self);
    auto at = list.begin();
    for (int seen = 0; at != list.end(); ++at)
        if (!(*at)->transform.parent && seen++ == index) break;
    list.insert(at, std::move(owned));
}

void LifecycleDriver::RunFixedUpdate() {
    State& s = S();
    PassScope pass;
    // n is fixed at the start, so components added during the pass wait for the next one; the
    // second test ends the loop if a callback shrinks the list.
    for (size_t i = 0, n = s.all.size(); i < n && i < s.all.size(); ++i) {
        Component* c = s.all[i];
        // Destroying clears enabledCalled, so a component destroyed earlier in the pass is skipped
        // although it is still listed.
        if (c->enabledCalled && c->started) Guarded(c, "FixedUpdate", [c] { c->FixedUpdate(); });
    }
}

void LifecycleDriver::RunStart() {
    State& s = S();
    PassScope pass;
    // Components enabled by a Start call start in this same pass.
    for (size_t i = 0; i < s.pendingStart.size(); ++i) {
        Component* c = s.pendingStart[i];
        if (c->started || !c->enabledCalled || c->IsDestroyed()) continue;
        // Set before the call, so a Start that throws is not tried again.
        c->started = true;
        Guarded(c, "Start", [c] { c->Start(); });
    }
    // Also drops components disabled before their Start; Enable queues them again.
    s.pendingStart.clear();
}

void LifecycleDriver::RunUpdate() {
    State& s = S();
    PassScope pass;
    for (size_t i = 0, n = s.all.size(); i < n && i < s.all.size(); ++i) {
        Component* c = s.all[i];
        if (c->enabledCalled && c->started) Guarded(c, "Update", [c] { c->Update(); });
    }
}

void LifecycleDriver::RunLateUpdate() {
    State& s = S();
    PassScope pass;
    for (size_t i = 0, n = s.all.size(); i < n && i < s.all.size(); ++i) {
        Component* c = s.all[i];
        if (c->enabledCalled && c->started) Guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
}

void LifecycleDriver::DeliverApplicationPause(bool paused) {
    State& s = S();
    PassScope pass;
    for (size_t i = 0, n = s.all.size(); i < n && i < s.all.size(); ++i) {
        Component* c = s.all[i];
        // Tests awoken instead of enabledCalled, so a disabled component on an active object is
        // told as well.
        if (c->awoken && !c->IsDestroyed() && c->gameObject->ActiveInHierarchy())
            Guarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
}

bool LifecycleDriver::InFramePass() {
    return S().passDepth > 0;
}

size_t LifecycleDriver::LiveComponentCount() {
    size_t n = 0;
    // Destroyed components stay listed until the next purge and must not be counted.
    for (Component* c : S().all) n += c->IsDestroyed() ? 0 : 1;
    return n;
}

// Only forgets the pointers and counters: no callback runs and nothing is freed, as the objects
// own their components.
void LifecycleDriver::Reset() {
    State& s = S();
    s.all.clear();
    s.pendingStart.clear();
    s.pendingSceneAwake.clear();
    s.buildDepth = 0;
    s.passDepth = 0;
    s.destroyedSinceFlush = 0;
}

}  // namespace platform
