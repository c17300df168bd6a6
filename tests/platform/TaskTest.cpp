// Frame-stepped tasks: when waits end, what cancels them, children, failures.
#include <functional>

#include "HeadlessFixture.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/TaskScheduler.h"

namespace {

using namespace platform;

// Counts live coroutine frames: a cancelled task must be destroyed, not leaked.
struct FrameGuard {
    static inline int live = 0;
    FrameGuard() { ++live; }
    ~FrameGuard() { --live; }
};

class Waiter : public Component {
public:
    std::int64_t resumedOnFrame = -1;
    std::vector<std::string> trace;
    bool flag = false;
    int finished = 0;

    Task _WaitSeconds(float seconds) {
        FrameGuard guard;
        co_await WaitForSeconds(seconds);
        resumedOnFrame = Time::frameCount;
    }
    Task _WaitRealtime(float seconds) {
        co_await WaitForSecondsRealtime(seconds);
        resumedOnFrame = Time::frameCount;
    }
    Task _NextFrame() {
        co_await NextFrame();
        resumedOnFrame = Time::frameCount;
    }
    Task _UntilFlag() {
        FrameGuard guard;
        auto isSet = [this] { return flag; };  // named first: see the coroutine rules
        co_await WaitUntil(isSet);
        resumedOnFrame = Time::frameCount;
    }
    Task _WhileFlag() {
        auto isSet = [this] { return flag; };
        co_await WaitWhile(isSet);
        resumedOnFrame = Time::frameCount;
    }
    Task _Child(std::string name, int frames) {
        trace.push_back(name + " begins");
        for (int i = 0; i < frames; ++i) co_await NextFrame();
        trace.push_back(name + " ends on frame " + std::to_string(Time::frameCount));
    }
    Task _Parent() {
        co_await _Child("first", 2);
        co_await _Child("second", 0);
        trace.push_back("parent resumes on frame " + std::to_string(Time::frameCount));
    }
    Task _Nested(int depth) {
        if (depth > 0) co_await _Nested(depth - 1);
        ++finished;
    }
    Task _ManyInstantChildren(int count) {
        for (int i = 0; i < count; ++i) co_await _Nested(0);
        trace.push_back("all children done");
    }
    Task _Throws() {
        co_await NextFrame();
        throw std::runtime_error("bad move");
    }
    Task _DisablesItself() {
        co_await NextFrame();
        SetEnabled(false);
        co_await NextFrame();
        trace.push_back("resumed after being disabled");
    }
};

// The guard against g++ 12's double destruction: temporaries that own state are refused.
namespace guard {
std::string owned;
auto ownsAString = [s = owned] { return s.empty(); };
auto holdsAPointer = [p = &owned] { return p->empty(); };
static_assert(!task_detail::SAFE_CONDITION_ARGUMENT<decltype(ownsAString)>);
static_assert(task_detail::SAFE_CONDITION_ARGUMENT<decltype(ownsAString)&>);  // named: fine
static_assert(task_detail::SAFE_CONDITION_ARGUMENT<decltype(holdsAPointer)>);
}  // namespace guard

class TaskTiming : public HeadlessTest {
protected:
    Waiter* NewWaiter() { return GameObject::Create("W")->AddComponent<Waiter>(); }
};

struct TimingCase {
    double frameTime;
    float timeScale;
    float seconds;
    bool realtime;
    std::int64_t expectedFrame;  // started before frame 1
};

TEST_F(TaskTiming, TimedWaitsEndOnTheExpectedFrame) {
    const std::vector<TimingCase> cases = {
        {1.0 / 60, 1, 1.0f, false, 60},   // not 61 from rounding
        {1.0 / 60, 1, 0.001f, false, 1},  // the app's "one frame"
        {1.0 / 60, 1, 0, false, 1},       // never the frame it began in
        {1.0 / 60, 1, 0.5f, false, 30},   {1.0 / 60, 1, 10.0f, false, 600},   {0.1, 1, 1.0f, false, 10},
        {1.0 / 30, 1, 1.0f, false, 30},   {1.0 / 60, 0.5f, 1.0f, false, 120},  // game time runs at half speed
        {1.0 / 60, 0.5f, 1.0f, true, 60},                                      // real time does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameTime << " scale " << c.timeScale << " wait "
                                        << c.seconds << (c.realtime ? " realtime" : ""));
        Runtime::Shutdown();
        AppOptions options;
        options.frameTime = c.frameTime;
        Runtime::InitializeHeadless(options);
        Time::timeScale = c.timeScale;
        Waiter* w = NewWaiter();
        w->StartCoroutine(c.realtime ? w->_WaitRealtime(c.seconds) : w->_WaitSeconds(c.seconds));
        Runtime::RunFrames(static_cast<int>(c.expectedFrame) - 1);
        EXPECT_EQ(w->resumedOnFrame, -1);
        Runtime::RunFrame();
        EXPECT_EQ(w->resumedOnFrame, c.expectedFrame);
    }
}

TEST_F(TaskTiming, NextFrameAndConditions) {
    Waiter* w = NewWaiter();
    w->StartCoroutine(w->_NextFrame());
    Runtime::RunFrame();
    EXPECT_EQ(w->resumedOnFrame, 1);

    w->resumedOnFrame = -1;
    w->StartCoroutine(w->_UntilFlag());
    Runtime::RunFrames(5);
    EXPECT_EQ(w->resumedOnFrame, -1);
    w->flag = true;
    Runtime::RunFrame();
    EXPECT_EQ(w->resumedOnFrame, 7);

    w->resumedOnFrame = -1;
    w->StartCoroutine(w->_UntilFlag());  // already true: goes on at once
    EXPECT_EQ(w->resumedOnFrame, 7);

    w->resumedOnFrame = -1;
    w->StartCoroutine(w->_WhileFlag());
    Runtime::RunFrame();
    EXPECT_EQ(w->resumedOnFrame, -1);
    w->flag = false;
    Runtime::RunFrame();
    EXPECT_EQ(w->resumedOnFrame, 9);
}

TEST_F(TaskTiming, StoppingDisablingDeactivatingOrDestroyingCancels) {
    const std::vector<std::pair<const char*, std::function<void(Waiter*, TaskHandle)>>> stops = {
        {"StopCoroutine", [](Waiter* w, TaskHandle h) { w->StopCoroutine(h); }},
        {"StopAllCoroutines", [](Waiter* w, TaskHandle) { w->StopAllCoroutines(); }},
        {"component disabled", [](Waiter* w, TaskHandle) { w->SetEnabled(false); }},
        {"object deactivated", [](Waiter* w, TaskHandle) { w->GetGameObject()->SetActive(false); }},
        {"parent deactivated",
         [](Waiter* w, TaskHandle) { w->GetTransform()->GetParent()->GetGameObject()->SetActive(false); }},
        {"component destroyed", [](Waiter* w, TaskHandle) { GameObject::Destroy(w); }},
        {"object destroyed", [](Waiter* w, TaskHandle) { GameObject::Destroy(w->GetGameObject()); }},
    };
    for (const auto& [name, stop] : stops) {
        SCOPED_TRACE(name);
        GameObject* parent = GameObject::Create("Parent");
        Waiter* w = GameObject::Create("W", parent->GetTransform())->AddComponent<Waiter>();
        std::int64_t* resumed = &w->resumedOnFrame;
        TaskHandle timed = w->StartCoroutine(w->_WaitSeconds(0.001f));
        w->StartCoroutine(w->_UntilFlag());
        EXPECT_EQ(FrameGuard::live, 2);
        EXPECT_EQ(w->RunningTaskCount(), 2u);
        stop(w, timed);
        EXPECT_FALSE(TaskScheduler::IsRunning(timed));
        EXPECT_EQ(FrameGuard::live, name == std::string("StopCoroutine") ? 1 : 0);
        if (!w->IsDestroyed()) {
            const bool onlyTheTimedOneStopped = name == std::string("StopCoroutine");
            w->flag = !onlyTheTimedOneStopped;
            Runtime::RunFrames(3);
            EXPECT_EQ(*resumed, -1);
            w->StopAllCoroutines();
        }
        GameObject::Destroy(parent);
        Runtime::RunFrame();
        EXPECT_EQ(FrameGuard::live, 0);
    }
    // Re-enabling does not bring a cancelled wait back.
    Waiter* w = NewWaiter();
    w->StartCoroutine(w->_WaitSeconds(0.001f));
    w->SetEnabled(false);
    w->SetEnabled(true);
    Runtime::RunFrames(2);
    EXPECT_EQ(w->resumedOnFrame, -1);
}

TEST_F(TaskTiming, TaskThatDisablesItsOwnerStopsAtOnce) {
    Waiter* w = NewWaiter();
    w->StartCoroutine(w->_DisablesItself());
    Runtime::RunFrames(3);
    EXPECT_TRUE(w->trace.empty());
    EXPECT_EQ(TaskScheduler::RunningCount(), 0u);
}

TEST_F(TaskTiming, ChildTasksRunToTheEndBeforeTheParentGoesOn) {
    Waiter* w = NewWaiter();
    w->StartCoroutine(w->_Parent());
    EXPECT_EQ(w->trace, std::vector<std::string>{"first begins"});
    Runtime::RunFrames(3);
    EXPECT_EQ(w->trace, (std::vector<std::string>{"first begins", "first ends on frame 2", "second begins",
                                                  "second ends on frame 2", "parent resumes on frame 2"}));
}

TEST_F(TaskTiming, LongChainsOfInstantChildrenDoNotGrowTheStack) {
    Waiter* w = NewWaiter();
    w->StartCoroutine(w->_Nested(20000));
    EXPECT_EQ(w->finished, 20001);
    w->StartCoroutine(w->_ManyInstantChildren(100000));
    EXPECT_EQ(w->trace, std::vector<std::string>{"all children done"});
}

TEST_F(TaskTiming, FailingTaskIsLoggedAndOthersGoOn) {
    CaptureLog();
    Waiter* w = NewWaiter();
    w->StartCoroutine(w->_Throws());
    w->StartCoroutine(w->_WaitSeconds(0.05f));
    Runtime::RunFrames(4);
    EXPECT_EQ(w->resumedOnFrame, 3);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("bad move"), std::string::npos);
    EXPECT_EQ(TaskScheduler::RunningCount(), 0u);
}

TEST_F(TaskTiming, InactiveComponentCannotStartTasks) {
    CaptureLog();
    GameObject* go = GameObject::Create("W");
    go->SetActive(false);
    Waiter* w = go->AddComponent<Waiter>();
    EXPECT_EQ(w->StartCoroutine(w->_NextFrame()), 0u);
    EXPECT_EQ(TaskScheduler::RunningCount(), 0u);
    EXPECT_EQ(logLines.size(), 1u);
}

}  // namespace
