// The order of component callbacks across adds, activation changes, destruction and loads.
#include <functional>

#include "HeadlessFixture.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"

namespace {

using namespace platform;

std::vector<std::string> events;

class Recorder : public Component {
public:
    static inline bool frameHooks = false;  // also record FixedUpdate/Update/LateUpdate

protected:
    void OnCreate() override { Note("OnCreate"); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        if (frameHooks) Note("FixedUpdate");
    }
    void Update() override {
        if (frameHooks) Note("Update");
    }
    void LateUpdate() override {
        if (frameHooks) Note("LateUpdate");
    }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { events.push_back(GetGameObject()->GetName() + "." + hook); }
};

GameObject* WithRecorder(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<Recorder>();
    return go;
}

const bool scenesRegistered = [] {
    SceneManager::Register("lifecycle_one", [](LoadedScene&) {
        WithRecorder("A");
        WithRecorder("B");
    });
    SceneManager::Register("lifecycle_two", [](LoadedScene&) {
        GameObject* c = WithRecorder("C");
        WithRecorder("D", c->GetTransform());
        GameObject* hidden = WithRecorder("Hidden");
        hidden->SetActive(false);
    });
    return true;
}();

struct LifecycleCase {
    const char* name;
    std::function<void()> act;  // runs on a fresh runtime; events are recorded from its start
    std::vector<std::string> expected;
};

class LifecycleOrder : public HeadlessTest {};

TEST_F(LifecycleOrder, FollowsTheDocumentedOrder) {
    SceneManager::sceneLoaded.AddListener([](LoadedScene& s) { events.push_back("loaded " + s.GetName()); });
    const std::vector<LifecycleCase> cases = {
        {"added to an active object, then a frame",
         [] {
             WithRecorder("A");
             Runtime::RunFrame();
             Runtime::RunFrame();
         },
         {"A.OnCreate", "A.Awake", "A.OnEnable", "A.Start"}},
        {"added to an inactive object, then activated",
         [] {
             GameObject* a = GameObject::Create("A");
             a->SetActive(false);
             a->AddComponent<Recorder>();
             Runtime::RunFrame();
             events.push_back("--");
             a->SetActive(true);
             Runtime::RunFrame();
         },
         {"A.OnCreate", "--", "A.Awake", "A.OnEnable", "A.Start"}},
        {"parent deactivated and reactivated",
         [] {
             GameObject* parent = GameObject::Create("P");
             WithRecorder("Child", parent->GetTransform());
             Runtime::RunFrame();
             parent->SetActive(false);
             parent->SetActive(true);
             Runtime::RunFrame();
         },
         {"Child.OnCreate", "Child.Awake", "Child.OnEnable", "Child.Start", "Child.OnDisable",
          "Child.OnEnable"}},
        {"child inactive itself stays quiet when the parent toggles",
         [] {
             GameObject* parent = GameObject::Create("P");
             GameObject* child = GameObject::Create("Child", parent->GetTransform());
             child->SetActive(false);
             child->AddComponent<Recorder>();
             parent->SetActive(false);
             parent->SetActive(true);
         },
         {"Child.OnCreate"}},
        {"component disabled before its first frame starts only once enabled",
         [] {
             auto* r = GameObject::Create("A")->AddComponent<Recorder>();
             r->SetEnabled(false);
             Runtime::RunFrame();
             events.push_back("--");
             r->SetEnabled(true);
             Runtime::RunFrame();
             Runtime::RunFrame();
         },
         {"A.OnCreate", "A.Awake", "A.OnEnable", "A.OnDisable", "--", "A.OnEnable", "A.Start"}},
        {"destroyed: OnDisable and OnDestroy at once, children too",
         [] {
             GameObject* a = WithRecorder("A");
             WithRecorder("Child", a->GetTransform());
             events.clear();
             GameObject::Destroy(a);
             events.push_back(a->IsDestroyed() ? "marked" : "live");
             Runtime::RunFrame();
         },
         {"A.OnDisable", "A.OnDestroy", "Child.OnDisable", "Child.OnDestroy", "marked"}},
        {"never activated: destroyed without callbacks",
         [] {
             GameObject* a = GameObject::Create("A");
             a->SetActive(false);
             a->AddComponent<Recorder>();
             GameObject::Destroy(a);
             Runtime::RunFrame();
         },
         {"A.OnCreate"}},
        {"scene load: old scene torn down, new one awoken after its build, kept object untouched",
         [] {
             SceneManager::LoadSceneNow("lifecycle_one");
             GameObject* kept = WithRecorder("Kept");
             GameObject::DontDestroyOnLoad(kept);
             Runtime::RunFrame();
             events.clear();
             SceneManager::LoadScene("lifecycle_two");
             events.push_back("requested");
             Runtime::RunFrame();
             events.push_back("frame");
             Runtime::RunFrame();
         },
         {"requested", "A.OnDisable", "A.OnDestroy", "B.OnDisable", "B.OnDestroy", "C.OnCreate", "D.OnCreate",
          "Hidden.OnCreate", "C.Awake", "C.OnEnable", "D.Awake", "D.OnEnable", "loaded lifecycle_two",
          "frame", "C.Start", "D.Start"}},
        {"asynchronous load asked for in a frame finishes at the end of the next one",
         [] {
             struct AsyncLoader : Component {
                 std::shared_ptr<AsyncOperation> op;
                 void Start() override { op = SceneManager::LoadSceneAsync("lifecycle_one"); }
             };
             GameObject* keeper = GameObject::Create("Keeper");
             GameObject::DontDestroyOnLoad(keeper);
             auto* loader = keeper->AddComponent<AsyncLoader>();
             Runtime::RunFrame();
             events.push_back(loader->op->isDone ? "done" : "pending");
             Runtime::RunFrame();
             events.push_back(loader->op->isDone ? "done" : "pending");
         },
         {"pending", "A.OnCreate", "B.OnCreate", "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",
          "loaded lifecycle_one", "done"}},
        {"frame hooks: Start before Update; fixed steps of 0.02 s",
         [] {
             Recorder::frameHooks = true;
             WithRecorder("A");
             events.clear();
             Runtime::RunFrame();  // 16.7 ms: no fixed step yet
             events.push_back("--");
             Runtime::RunFrame();  // 33.3 ms: one fixed step
             Recorder::frameHooks = false;
         },
         {"A.Start", "A.Update", "A.LateUpdate", "--", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
        {"pause and resume reach active components once each",
         [] {
             WithRecorder("A");
             GameObject* off = WithRecorder("Off");
             off->SetActive(false);
             events.clear();
             Runtime::SetPaused(true);
             Runtime::SetPaused(true);
             Runtime::SetPaused(false);
         },
         {"A.Pause", "A.Resume"}},
        {"quit destroys every scene, kept objects included",
         [] {
             WithRecorder("A");
             GameObject::DontDestroyOnLoad(WithRecorder("Kept"));
             events.clear();
             Runtime::Shutdown();
         },
         {"A.OnDisable", "A.OnDestroy", "Kept.OnDisable", "Kept.OnDestroy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Shutdown();
        Runtime::InitializeHeadless({});
        events.clear();
        c.act();
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(LifecycleOrder, DestroyedObjectsAreFreedAtTheEndOfTheFrame) {
    GameObject* a = GameObject::Create("A");
    GameObject::Create("Child", a->GetTransform());
    WeakRef<GameObject> ref(a);
    GameObject::Destroy(a);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(SceneManager::FindByPath("A"), nullptr);
    Runtime::RunFrame();
    EXPECT_TRUE(SceneManager::GetActiveScene()->RootObjects().empty());
}

TEST_F(LifecycleOrder, FailingCallbackIsLoggedAndTheFrameGoesOn) {
    struct Throws : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    struct Counts : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    CaptureLog();
    GameObject::Create("T")->AddComponent<Throws>();
    auto* counts = GameObject::Create("C")->AddComponent<Counts>();
    Runtime::RunFrames(2);
    EXPECT_EQ(counts->updates, 2);
    ASSERT_FALSE(logLines.empty());
    EXPECT_NE(logLines[0].find("Update failed: boom"), std::string::npos);
}

TEST_F(LifecycleOrder, LoadSceneNowInsideAFrameWaitsForTheFrameToEnd) {
    struct LoadsAtOnce : Component {
        void Update() override { SceneManager::LoadSceneNow("lifecycle_one"); }
    };
    CaptureLog();
    GameObject::Create("Caller")->AddComponent<LoadsAtOnce>();
    WithRecorder("Z");
    Runtime::RunFrame();  // the caller and Z are destroyed only after the passes
    EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "lifecycle_one");
    EXPECT_NE(SceneManager::FindByPath("A"), nullptr);
    EXPECT_EQ(SceneManager::FindByPath("Caller"), nullptr);
}

TEST_F(LifecycleOrder, PathsFindObjectsInActiveAndKeptScenes) {
    GameObject* hud = GameObject::Create("HUD");
    GameObject* bar = GameObject::Create("BottomBar", hud->GetTransform());
    GameObject* undo = GameObject::Create("UndoButton", bar->GetTransform());
    GameObject* loader = GameObject::Create("Loader");
    GameObject* panel = GameObject::Create("Panel", loader->GetTransform());
    GameObject::DontDestroyOnLoad(panel);  // keeps the whole tree, from its root
    EXPECT_EQ(loader->GetScene(), SceneManager::GetPersistentScene());
    EXPECT_EQ(panel->GetScene(), SceneManager::GetPersistentScene());
    EXPECT_EQ(undo->Path(), "HUD/BottomBar/UndoButton");
    EXPECT_EQ(SceneManager::FindByPath("HUD/BottomBar/UndoButton"), undo);
    EXPECT_EQ(SceneManager::FindByPath("Loader/Panel"), panel);
    EXPECT_EQ(SceneManager::FindByPath("HUD/Missing"), nullptr);
    EXPECT_EQ(SceneManager::FindByPath(""), nullptr);
}

TEST_F(LifecycleOrder, InstantiateCopiesThroughThePrefabFactory) {
    struct Marker : Component {};
    GameObject* prefab = GameObject::Create("Stone");
    prefab->SetPrefabFactory([](Transform* parent) {
        GameObject* go = GameObject::Create("fresh", parent);
        go->AddComponent<Marker>();
        return go;
    });
    prefab->GetTransform()->localPosition = {1, 2, 0};
    prefab->SetActive(false);
    GameObject* board = GameObject::Create("Board");
    GameObject* copy = GameObject::Instantiate(prefab, board->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Stone");
    EXPECT_EQ(copy->GetTransform()->GetParent(), board->GetTransform());
    EXPECT_EQ(copy->GetTransform()->localPosition, Vector3(1, 2, 0));
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_NE(copy->GetComponent<Marker>(), nullptr);
    EXPECT_NE(GameObject::Instantiate(copy, nullptr), nullptr);  // copies can be copied again

    CaptureLog();
    EXPECT_EQ(GameObject::Instantiate(board, nullptr), nullptr);  // no factory: logged, no crash
    EXPECT_EQ(logLines.size(), 1u);
}

}  // namespace

namespace {

struct StepCounter : platform::Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

TEST_F(LifecycleOrder, FixedStepsFollowGameTime) {
    struct StepCase {
        double frameTime;
        float timeScale;
        int frames;
        int expectedSteps;
    };
    const std::vector<StepCase> cases = {
        {1.0 / 60, 1, 60, 50},      // 1 s of game time
        {0.1, 1, 10, 50},           // five steps in each long frame
        {1.0 / 60, 0.5f, 120, 50},  // half speed: 2 s of frames, 1 s of game time
        {1.0 / 60, 0, 120, 0},      // frozen
        {0.25, 100, 4, 4 * 17},     // a huge scale is capped at a third of a second of steps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameTime << " s frames at scale " << c.timeScale);
        Runtime::Shutdown();
        AppOptions options;
        options.frameTime = c.frameTime;
        Runtime::InitializeHeadless(options);
        auto* counter = GameObject::Create("Physics")->AddComponent<StepCounter>();
        Runtime::RunFrame();  // Start; 1/60 s is still short of a step
        counter->steps = 0;
        Time::timeScale = c.timeScale;
        Runtime::RunFrames(c.frames);
        EXPECT_EQ(counter->steps, c.expectedSteps);
    }
}

}  // namespace
