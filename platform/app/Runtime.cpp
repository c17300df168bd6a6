#include "platform/app/Runtime.h"

#include <algorithm>
#include <cmath>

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

namespace platform {
namespace {

struct LoopState {
    std::unique_ptr<Backend> backend;
    bool running = false;
    bool paused = false;
    double frameTime = 1.0 / 60.0;     // headless step, for RunSeconds' bound
    std::int64_t fixedTimeMicros = 0;  // game time up to which fixed steps have run
    ScriptDriver* script = nullptr;
    bool scriptFinished = false;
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
    L().frameTime = options.frameTime;
    L().running = true;
    L().paused = false;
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
    if (!s.backend->PumpEvents()) Application::Quit();
    if (s.script && !s.scriptFinished) s.scriptFinished = !s.script->Tick();
    EventSystem::Process();
    RunFixedSteps();
    LifecycleDriver::RunStart();
    LifecycleDriver::RunUpdate();
    TaskScheduler::ResumeDue();
    LifecycleDriver::RunLateUpdate();
    SceneManager::ProcessPendingLoads();
    LifecycleDriver::FlushDestroyed();
    s.backend->Render();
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
