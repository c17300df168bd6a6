#include "platform/scene/SceneManager.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/LifecycleDriver.h"
#include "platform/tasks/TaskScheduler.h"

namespace platform {
namespace {

struct PendingLoad {
    std::string name;
    std::int64_t dueFrame;
    std::shared_ptr<AsyncOperation> operation;
};

struct Scenes {
    std::unique_ptr<LoadedScene> active;
    std::unique_ptr<LoadedScene> persistent;
    std::vector<PendingLoad> pending;
};

Scenes& TheScenes() {
    static Scenes scenes;
    return scenes;
}

// Builders register from static initialisers in other files, so the map is built on first use.
std::map<std::string, SceneManager::Builder>& Builders() {
    static std::map<std::string, SceneManager::Builder> builders;
    return builders;
}

// Game code runs inside a load; a failure there is logged and the load completes.
template <class F>
void Guarded(const std::string& what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogError(what + " failed: " + e.what());
    } catch (...) {
        Debug::LogError(what + " failed");
    }
}

}  // namespace

LoadedScene::~LoadedScene() = default;

std::vector<GameObject*> LoadedScene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : objects)
        if (!o->GetTransform()->GetParent() && !o->IsDestroyed()) roots.push_back(o.get());
    return roots;
}

GameObject* LoadedScene::FindByPath(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& o : objects) {
        if (o->GetTransform()->GetParent() || o->IsDestroyed() || o->GetName() != first) continue;
        if (slash == std::string::npos) return o.get();
        if (Transform* t = o->GetTransform()->Find(path.substr(slash + 1))) return t->GetGameObject();
    }
    return nullptr;
}

void SceneManager::Register(const std::string& name, Builder builder) {
    Builders()[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) {
    return Builders().count(name) > 0;
}

void SceneManager::LoadScene(const std::string& name) {
    TheScenes().pending.push_back({name, Time::frameCount, nullptr});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    TheScenes().pending.push_back({name, Time::frameCount + 1, op});
    return op;
}

LoadedScene* SceneManager::GetActiveScene() {
    Scenes& s = TheScenes();
    if (!s.active) s.active = std::make_unique<LoadedScene>("");
    return s.active.get();
}

LoadedScene* SceneManager::GetPersistentScene() {
    Scenes& s = TheScenes();
    if (!s.persistent) s.persistent = std::make_unique<LoadedScene>("DontDestroyOnLoad");
    return s.persistent.get();
}

GameObject* SceneManager::FindByPath(const std::string& path) {
    if (GameObject* go = GetActiveScene()->FindByPath(path)) return go;
    return GetPersistentScene()->FindByPath(path);
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    auto it = Builders().find(name);
    if (it == Builders().end()) {
        Debug::LogError("LoadScene: no scene named '" + name + "'");
        return false;
    }
    if (LifecycleDriver::InFramePass() || TaskScheduler::InPass()) {
        // Tearing the scene down under the running pass would free the caller itself.
        Debug::LogWarning("LoadSceneNow('" + name + "') inside a frame: loading at the end of the frame");
        LoadScene(name);
        return true;
    }
    Builder builder = it->second;  // a builder may register scenes itself
    Scenes& s = TheScenes();
    if (s.active) LifecycleDriver::DestroyScene(*s.active);
    s.active = std::make_unique<LoadedScene>(name);
    LifecycleDriver::BeginSceneBuild();
    Guarded("building scene '" + name + "'", [&] { builder(*s.active); });
    LifecycleDriver::EndSceneBuild();
    Guarded("a sceneLoaded listener of '" + name + "'", [&] { sceneLoaded.Invoke(*s.active); });
    return true;
}

void SceneManager::ProcessPendingLoads() {
    Scenes& s = TheScenes();
    // Loads requested while these run (from Awake or sceneLoaded) wait for their own frame.
    std::vector<PendingLoad> due;
    std::erase_if(s.pending, [&](PendingLoad& p) {
        if (p.dueFrame > Time::frameCount) return false;
        due.push_back(std::move(p));
        return true;
    });
    for (PendingLoad& load : due) {
        if (load.operation) load.operation->progress = 0.9f;
        LoadSceneNow(load.name);
        if (load.operation) {
            load.operation->progress = 1;
            load.operation->isDone = true;
        }
    }
}

void SceneManager::UnloadAll() {
    Scenes& s = TheScenes();
    s.pending.clear();
    // Kept objects go last. OnDestroy handlers that look a singleton up create it in the
    // active scene again: a second round takes those too.
    for (int round = 0; round < 2; ++round) {
        if (s.active) LifecycleDriver::DestroyScene(*s.active);
        if (s.persistent) LifecycleDriver::DestroyScene(*s.persistent);
    }
    s.active.reset();
    s.persistent.reset();
}

}  // namespace platform
