#pragma once
// Scenes are built by code: a builder registered under a name creates the objects, lays them
// out and wires every reference. Loading replaces the active scene (objects marked with
// DontDestroyOnLoad survive) and then raises sceneLoaded.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace platform {

class GameObject;

class LoadedScene {
public:
    explicit LoadedScene(std::string name) : name(std::move(name)) {}
    ~LoadedScene();
    const std::string& GetName() const { return name; }
    std::vector<GameObject*> RootObjects() const;
    // Object by path from this scene's root, e.g. "HUD/BottomBar/UndoButton".
    GameObject* FindByPath(const std::string& path) const;

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Runtime;
    friend class LifecycleDriver;
    std::string name;
    std::vector<std::unique_ptr<GameObject>> objects;  // every object of the scene, any depth
};

struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
};

class SceneManager {
public:
    using Builder = std::function<void(LoadedScene& scene)>;
    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);

    // Replaces the active scene at the end of the current frame (before drawing).
    static void LoadScene(const std::string& name);
    // Replaces the active scene at the end of the next frame; isDone turns true then.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    static LoadedScene* GetActiveScene();
    // The scene of objects kept across loads.
    static LoadedScene* GetPersistentScene();
    // Searches the active and the persistent scene.
    static GameObject* FindByPath(const std::string& path);

    // Raised after a load has built the new scene and run its Awake/OnEnable calls.
    static inline Event<LoadedScene&> sceneLoaded;

    // Builds the scene at once (start-up, tests); false when no builder has that name.
    static bool LoadSceneNow(const std::string& name);
    // Called by the loop at the end of each frame: performs the loads that are due.
    static void ProcessPendingLoads();
    // Destroys every scene, persistent one included, and forgets pending loads (quit).
    static void UnloadAll();
};

// Search every loaded scene for the first live component of type T (active objects only
// unless includeInactive).
template <class T>
T* FindObjectOfType(bool includeInactive = false);

}  // namespace platform

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace platform {
template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (LoadedScene* s : {SceneManager::GetActiveScene(), SceneManager::GetPersistentScene()}) {
        if (!s) continue;
        for (GameObject* root : s->RootObjects())
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}
}  // namespace platform
