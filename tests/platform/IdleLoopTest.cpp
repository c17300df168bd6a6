// The loop at rest: a window whose frames show nothing new sleeps until the next thing that
// is due, and game time counts the sleep in full. A fake window stands in for SDL: its clock
// is virtual, and a sleep moves it to the end of the time asked for.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "HeadlessFixture.h"
#include "platform/app/ScriptDriver.h"
#include "platform/core/Time.h"
#include "platform/core/WakeUp.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/MainThread.h"
#include "platform/tasks/TaskScheduler.h"

namespace {

using namespace platform;

class FakeWindow : public Backend {
public:
    bool Open(const AppOptions&, std::string&) override { return true; }
    bool PumpEvents() override {
        ++pumps;
        return true;
    }
    double FrameSeconds() override { return std::exchange(nextFrame, FRAME); }
    void Render() override { unchanged = pictureChanges ? 0 : unchanged + 1; }
    int UnchangedFrames() const override { return unchanged; }
    bool WaitForEvents(double seconds) override {
        sleeps.push_back(seconds);
        nextFrame = seconds;  // the frame's own work takes no virtual time
        return true;
    }
    bool SaveScreenshot(const std::string&, std::string&) override { return false; }
    int ScreenWidth() const override { return 750; }
    int ScreenHeight() const override { return 1334; }
    void Close() override {}

    static constexpr double FRAME = 1.0 / 60;
    bool pictureChanges = false;
    int unchanged = 0;
    int pumps = 0;
    double nextFrame = FRAME;
    std::vector<double> sleeps;
};

// A clock like the match's: one second counted per whole WaitForSeconds(1).
class SecondCounter : public Component {
public:
    int seconds = 0;
    Task _Count() {
        for (;;) {
            co_await WaitForSeconds(1);
            ++seconds;
        }
    }
    Task _EveryFrame() {
        for (;;) co_await NextFrame();
    }
    std::int64_t resumedOnFrame = -1;
    Task _WaitOnce(float s) {
        co_await WaitForSeconds(s);
        resumedOnFrame = Time::frameCount;
    }
};

class IdleLoopTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        auto owned = std::make_unique<FakeWindow>();
        window = owned.get();
        AppOptions options;
        options.dataDir = dataDir;
        Runtime::Start(std::move(owned), options);
        SceneManager::Register("idle_test", [](LoadedScene&) {});
        SceneManager::LoadSceneNow("idle_test");
        counter = GameObject::Create("Clock")->AddComponent<SecondCounter>();
    }
    FakeWindow* window = nullptr;
    SecondCounter* counter = nullptr;
};

TEST_F(IdleLoopTest, AtRestTheLoopSleepsAndGameTimeCountsEverySecond) {
    counter->StartCoroutine(counter->_Count());
    // 30 s of virtual time: every sleep ends on the clock's next second or earlier.
    int frames = 0;
    while (Time::timeMicros < 30'000'000 - 10 && frames < 100'000) {
        Runtime::RunFrame();
        ++frames;
    }
    EXPECT_EQ(counter->seconds, 30) << "time " << Time::time;
    EXPECT_LT(frames, 30 * 16) << "a window at rest runs a few frames a second, not sixty";
    ASSERT_FALSE(window->sleeps.empty());
    for (double s : window->sleeps) {
        EXPECT_GT(s, 0);
        EXPECT_LE(s, 0.25 + 1e-9);
    }
    // Nothing is lost to the frame-time limit: time advanced by exactly what was slept.
    EXPECT_NEAR(Time::time, Time::timeMicros / 1e6, 1e-6);
}

TEST_F(IdleLoopTest, TheSleepEndsWhenTheFirstWaitIsDue) {
    window->pictureChanges = true;
    Runtime::RunFrames(2);
    window->pictureChanges = false;
    Runtime::RunFrames(2);  // two quiet frames: the third may sleep
    ASSERT_TRUE(window->sleeps.empty());
    counter->StartCoroutine(counter->_WaitOnce(0.1f));  // sooner than the next second
    Runtime::RunFrame();
    ASSERT_EQ(window->sleeps.size(), 1u);
    EXPECT_NEAR(window->sleeps[0], 0.1 - FakeWindow::FRAME, 1e-6) << "measured from this frame's clock";
    Runtime::RunFrame();
    EXPECT_EQ(counter->resumedOnFrame, Time::frameCount) << "the wait ends in the frame after the sleep";
}

TEST_F(IdleLoopTest, NoSleepWhileThePictureChangesATaskWaitsForTheNextFrameOrATouchIsHeld) {
    window->pictureChanges = true;
    Runtime::RunFrames(20);
    EXPECT_TRUE(window->sleeps.empty()) << "an animation runs every frame";

    window->pictureChanges = false;
    TaskHandle each = counter->StartCoroutine(counter->_EveryFrame());
    Runtime::RunFrames(20);
    EXPECT_TRUE(window->sleeps.empty()) << "a task stepping every frame";
    counter->StopCoroutine(each);

    Input::FeedTouch(0, TouchPhase::Began, {10, 10});
    Runtime::RunFrames(20);
    EXPECT_TRUE(window->sleeps.empty()) << "a press held down may be timed by the game";
    Input::FeedTouch(0, TouchPhase::Ended, {10, 10});
    Runtime::RunFrames(5);
    EXPECT_FALSE(window->sleeps.empty());
}

TEST_F(IdleLoopTest, TheFrameAfterASleepTakesNoInputAndDoesNotSleepAgain) {
    Runtime::RunFrames(3);
    ASSERT_EQ(window->sleeps.size(), 1u);
    int pumps = window->pumps;
    Runtime::RunFrame();  // brings the clocks up to date
    EXPECT_EQ(window->pumps, pumps) << "input waits for a frame of ordinary length";
    EXPECT_EQ(window->sleeps.size(), 1u) << "the catch-up frame must not sleep: events may be queued";
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, static_cast<float>(window->sleeps[0]));
    Runtime::RunFrame();
    EXPECT_EQ(window->pumps, pumps + 1);
}

TEST_F(IdleLoopTest, AScriptSleepsOnlyThroughItsWaitsWhichEndAsTheyDoHeadless) {
    const char* text = "waitframes 30\nwait 5\nquit\n";
    auto runToTheEnd = [&] {
        ScriptDriver script;
        EXPECT_TRUE(script.LoadText(text));
        Runtime::AttachScript(&script);
        for (int i = 0; i < 1000 && !Runtime::ScriptFinished(); ++i) Runtime::RunFrame();
        EXPECT_TRUE(Runtime::ScriptFinished());
        Runtime::AttachScript(nullptr);
        return Time::timeMicros;
    };
    std::int64_t windowEnd = runToTheEnd();
    ASSERT_FALSE(window->sleeps.empty());
    EXPECT_GE(window->sleeps.size(), 5 * 4u - 1) << "at most a quarter of a second each";

    AppOptions options;
    options.dataDir = dataDir;
    Runtime::InitializeHeadless(options);
    SceneManager::LoadSceneNow("idle_test");
    // A sleep during `waitframes` (which counts frames) would have stretched it.
    EXPECT_NEAR(windowEnd, runToTheEnd(), 10) << "the script ended in the frame it would have headless";
}

TEST_F(IdleLoopTest, StoppedGameTimeSleepsTheLongest) {
    Time::timeScale = 0;
    Runtime::RunFrames(3);
    ASSERT_EQ(window->sleeps.size(), 1u);
    EXPECT_NEAR(window->sleeps[0], 0.25, 1e-9);
    Time::timeScale = 1;
}

TEST(WakeUpTest, PostedWorkWakesTheLoop) {
    static std::atomic<int> wakes{0};
    WakeUp::SetHandler([] { ++wakes; });
    std::thread([] { MainThread::Post([] {}); }).join();
    WakeUp::SetHandler(nullptr);
    WakeUp::Notify();  // no handler: nothing happens
    EXPECT_EQ(wakes.load(), 1);
    MainThread::Clear();
}

}  // namespace

// The real window backend on SDL's dummy video driver: a frame equal to the one shown is not
// drawn, and work posted from another thread ends its sleep long before the time asked for.
using SdlWindowTest = HeadlessTest;

TEST_F(SdlWindowTest, SkipsUnchangedFramesAndWakesForPostedWork) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto backend = CreateSdlBackend();
    AppOptions options;
    options.dataDir = dataDir;
    options.width = 200;
    options.height = 300;
    std::string error;
    ASSERT_TRUE(backend->Open(options, error)) << error;
    Backend* window = backend.get();
    Runtime::Start(std::move(backend), options);
    SceneManager::Register("idle_window_test", [](LoadedScene&) {});
    SceneManager::LoadSceneNow("idle_window_test");
    window->FrameSeconds();
    for (int i = 0; i < 4; ++i) window->Render();
    EXPECT_EQ(window->UnchangedFrames(), 3) << "only the first frame was drawn";

    window->FrameSeconds();
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MainThread::Post([] {});
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(window->WaitForEvents(30));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    poster.join();
    EXPECT_LT(waited, 10) << "the posted work ended the sleep";
    double frame = window->FrameSeconds();
    EXPECT_GE(frame, std::min(waited, Runtime::MAX_FRAME_SECONDS) - 1e-3) << "the frame counts the sleep";
    MainThread::Clear();
}
