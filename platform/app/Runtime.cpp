#include "platform/app/Runtime.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/app/ScriptDriver.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/net/WebSocketClient.h"
#include "platform/scene/LifecycleDriver.h"
#include "platform/scene/MonoSingleton.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/MainThread.h"
#include "platform/services/internal/AppState.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/ui/LayoutRule.h"

namespace platform {
namespace {

// A window at rest sleeps instead of running frames that show nothing new: after this many
// such frames in a row...
constexpr int QUIET_FRAMES_BEFORE_SLEEP = 3;
// ...for at most this long, so that a change nothing announces (an Update that counts its
// own time, a condition wait) still shows within a quarter of a second. It stays below
// MAX_FRAME_SECONDS, so that game time counts the whole sleep.
constexpr double MAX_SLEEP_SECONDS = 0.25;
static_assert(MAX_SLEEP_SECONDS < Runtime::MAX_FRAME_SECONDS);

struct LoopState {
    std::unique_ptr<Backend> backend;
    bool running = false;
    bool paused = false;
    double frameTime = 1.0 / 60.0;     // headless step, for RunSeconds' bound
    std::int64_t fixedTimeMicros = 0;  // game time up to which fixed steps have run
    ScriptDriver* script = nullptr;
    bool scriptFinished = false;
    bool afterSleep = false;  // the next frame only brings the clocks up to date
};

LoopState& L() {
    static LoopState state;
    return state;
}

void ResetClock() {
    Time::deltaTime = Time::unscaledDeltaTime = 0;
    Time::time = Time::unscaledTime = 0;
    Time::timeMicros = Time::unscaledTimeMicros = 0;
    Time::fixedDeltaTime = 0.02f;
    Time::timeScale = 1;
    Time::frameCount = 0;
    L().fixedTimeMicros = 0;
}

void AdvanceClock(double seconds) {
    seconds = std::clamp(seconds, 0.0, Runtime::MAX_FRAME_SECONDS);
    double scale = std::max(0.0f, Time::timeScale);
    ++Time::frameCount;
    Time::unscaledDeltaTime = static_cast<float>(seconds);
    Time::deltaTime = static_cast<float>(seconds * scale);
    Time::unscaledTime += seconds;
    Time::time += seconds * scale;
    // Whole microseconds of the summed seconds: no drift from rounding each frame.
    Time::unscaledTimeMicros = std::llround(Time::unscaledTime * 1e6);
    Time::timeMicros = std::llround(Time::time * 1e6);
}

void RunFixedSteps() {
    const std::int64_t step = std::max<std::int64_t>(1000, std::llround(Time::fixedDeltaTime * 1e6));
    const float frameDelta = Time::deltaTime;
    Time::deltaTime = Time::fixedDeltaTime;  // as FixedUpdate code expects
    // A high time scale must not make one frame run thousands of steps and fall further
    // behind: past a third of a second of steps the backlog is dropped.
    const std::int64_t maxSteps = std::llround(Runtime::MAX_FRAME_SECONDS * 1e6) / step + 1;
    for (std::int64_t n = 0; L().fixedTimeMicros + step <= Time::timeMicros + 10; ++n) {
        if (n == maxSteps) {
            L().fixedTimeMicros = Time::timeMicros;
            break;
        }
        L().fixedTimeMicros += step;
        LifecycleDriver::RunFixedUpdate();
    }
    Time::deltaTime = frameDelta;
}

// Seconds from this frame's clock reading until a game-time / real-time instant.
double UntilGameMicros(std::int64_t micros) {
    if (Time::timeScale <= 0) return MAX_SLEEP_SECONDS;  // game time stands still
    return (micros - Time::timeMicros) / 1e6 / Time::timeScale;
}
double UntilRealMicros(std::int64_t micros) {
    return (micros - Time::unscaledTimeMicros) / 1e6;
}

// After frames that showed nothing new, sleeps until the first thing that may change the
// picture is due: a task's timed wait, the script's, the next whole second of game time
// (labels that show a clock), the next half second of real time (a text caret's blink).
// Input and work from other threads end the sleep early.
void SleepWhileNothingIsDue(LoopState& s) {
    if (s.backend->UnchangedFrames() < QUIET_FRAMES_BEFORE_SLEEP) return;
    if (Input::TouchCount() > 0) return;  // a press held down: the game may be timing it
    TaskScheduler::Wakeups due = TaskScheduler::NextWakeups();
    if (due.nextFrame) return;
    double seconds = MAX_SLEEP_SECONDS;
    constexpr std::int64_t SECOND = 1000000, HALF_SECOND = 500000;
    seconds = std::min(seconds, UntilGameMicros(due.gameMicros));
    seconds = std::min(seconds, UntilRealMicros(due.realMicros));
    seconds = std::min(seconds, UntilGameMicros((Time::timeMicros / SECOND + 1) * SECOND));
    seconds = std::min(seconds, UntilRealMicros((Time::unscaledTimeMicros / HALF_SECOND + 1) * HALF_SECOND));
    if (s.script && !s.scriptFinished) {
        long long until = s.script->IdleUntilMicros();
        if (until < 0) return;
        seconds = std::min(seconds, UntilGameMicros(until));
    }
    if (seconds <= 0) return;
    s.afterSleep = s.backend->WaitForEvents(seconds);
}

}  // namespace

void Runtime::Start(std::unique_ptr<Backend> backend, const AppOptions& options) {
    if (L().running) Shutdown();
    MainThread::MarkCurrentAsMain();
    app_detail::ResetQuitRequest();
    ResetClock();
    Input::Reset();
    if (!options.dataDir.empty()) Application::SetPersistentDataPath(options.dataDir);
    if (options.seed != 0) Random::InitState(options.seed);
    L().backend = std::move(backend);
    LayoutRule::ScreenOpened();
    L().frameTime = options.frameTime;
    L().running = true;
    L().paused = false;
    L().afterSleep = false;
}

void Runtime::InitializeHeadless(const AppOptions& options) {
    auto backend = CreateHeadlessBackend();
    std::string error;
    AppOptions headless = options;
    headless.headless = true;
    if (!backend->Open(headless, error)) Debug::LogError("headless backend: " + error);
    Start(std::move(backend), headless);
}

void Runtime::RunFrame() {
    LoopState& s = L();
    if (!s.running) {
        Debug::LogError("Runtime::RunFrame before InitializeHeadless or Main");
        return;
    }
    AdvanceClock(s.backend->FrameSeconds());
    MainThread::RunPending();
    Input::BeginFrame();
    // The frame after a sleep runs the slept time with no input: what a touch starts then
    // begins in the next frame, with an ordinary frame time rather than the whole sleep.
    const bool catchingUp = std::exchange(s.afterSleep, false);
    if (!catchingUp && !s.backend->PumpEvents()) Application::Quit();
    if (s.script && !s.scriptFinished) s.scriptFinished = !s.script->Tick();
    // A window resized or rotated (or the script's `resize`): the scenes lay themselves out
    // again before this frame's input reaches the UI.
    LayoutRule::FollowScreen();
    EventSystem::Process();
    RunFixedSteps();
    LifecycleDriver::RunStart();
    LifecycleDriver::RunUpdate();
    TaskScheduler::ResumeDue();
    LifecycleDriver::RunLateUpdate();
    SceneManager::ProcessPendingLoads();
    LifecycleDriver::FlushDestroyed();
    s.backend->Render();
    if (!catchingUp) SleepWhileNothingIsDue(s);
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void Runtime::RunSeconds(double seconds) {
    const std::int64_t target = Time::timeMicros + std::llround(seconds * 1e6);
    // Bounded: with the time scale at 0 game time stands still.
    const long long limit = static_cast<long long>(std::ceil(seconds / L().frameTime)) * 100 + 10;
    for (long long i = 0; i < limit && Time::timeMicros + 10 < target && L().running; ++i) RunFrame();
}

void Runtime::Shutdown() {
    LoopState& s = L();
    SceneManager::UnloadAll();
    TaskScheduler::CancelAll();
    LifecycleDriver::Reset();
    ClearAllInstances();
    MainThread::Clear();
    // After the scenes: nothing is left to hear the network, so it stops without events.
    WebSocketClient::Shutdown();
    HttpClient::Shutdown();
    if (s.backend) s.backend->Close();
    s.backend.reset();
    s.running = false;
    s.paused = false;
    s.script = nullptr;
    s.scriptFinished = false;
    s.afterSleep = false;
    Input::Reset();
}

bool Runtime::IsRunning() {
    return L().running;
}

Backend* Runtime::GetBackend() {
    return L().backend.get();
}

void Runtime::SetPaused(bool paused) {
    if (L().paused == paused) return;
    L().paused = paused;
    LifecycleDriver::DeliverApplicationPause(paused);
}

bool Runtime::IsPaused() {
    return L().paused;
}

void Runtime::AttachScript(ScriptDriver* script) {
    L().script = script;
    L().scriptFinished = false;
}

bool Runtime::ScriptFinished() {
    return L().scriptFinished;
}

}  // namespace platform
