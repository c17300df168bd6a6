// Per-frame overhead of the headless loop: 10,000 objects with one component each, and
// 10,000 tasks resumed every frame. Prints microseconds per frame (median of 5 runs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr int OBJECTS = 10000;
constexpr int TASKS = 10000;
constexpr int FRAMES = 300;
constexpr int RUNS = 5;

long long counter = 0;

class Ticker : public Component {
protected:
    void Update() override { ++counter; }
};

class TaskHost : public Component {
public:
    Task _EveryFrame() {
        for (;;) {
            co_await NextFrame();
            ++counter;
        }
    }
    Task _OneFrameWaits() {
        for (;;) {
            co_await WaitForSeconds(0.001f);
            ++counter;
        }
    }
};

// Microseconds per frame of RunFrame after setup(), median over RUNS fresh runtimes.
double MeasureFrame(const std::function<void()>& setup) {
    std::vector<double> runs;
    for (int r = 0; r < RUNS; ++r) {
        Runtime::InitializeHeadless({});
        setup();
        Runtime::RunFrames(5);  // Start calls and first resumes out of the way
        auto begin = Clock::now();
        Runtime::RunFrames(FRAMES);
        auto end = Clock::now();
        runs.push_back(std::chrono::duration<double, std::micro>(end - begin).count() / FRAMES);
        Runtime::Shutdown();
    }
    std::sort(runs.begin(), runs.end());
    return runs[RUNS / 2];
}

}  // namespace

int main() {
    Application::SetPersistentDataPath("/tmp/gomoku-platform-bench");
    double empty = MeasureFrame([] {});
    double objects = MeasureFrame([] {
        for (int i = 0; i < OBJECTS; ++i) GameObject::Create("Object")->AddComponent<Ticker>();
    });
    double nested = MeasureFrame([] {
        GameObject* parent = GameObject::Create("Root");
        for (int i = 0; i < OBJECTS; ++i) {
            GameObject* go = GameObject::Create("Object", (i % 10) ? parent->GetTransform() : nullptr);
            go->AddComponent<Ticker>();
            if (i % 10 == 0) parent = go;
        }
    });
    double nextFrame = MeasureFrame([] {
        auto* host = GameObject::Create("Host")->AddComponent<TaskHost>();
        for (int i = 0; i < TASKS; ++i) host->StartCoroutine(host->_EveryFrame());
    });
    double timed = MeasureFrame([] {
        auto* host = GameObject::Create("Host")->AddComponent<TaskHost>();
        for (int i = 0; i < TASKS; ++i) host->StartCoroutine(host->_OneFrameWaits());
    });
    std::printf("platform frame loop, headless, median of %d runs of %d frames\n", RUNS, FRAMES);
    std::printf("  empty scene                                  %8.2f us/frame\n", empty);
    std::printf("  %d objects x 1 component (flat)           %8.2f us/frame  (%.1f ns per component)\n",
                OBJECTS, objects, (objects - empty) * 1000 / OBJECTS);
    std::printf("  %d objects x 1 component (nested)         %8.2f us/frame\n", OBJECTS, nested);
    std::printf("  %d tasks resumed each frame (NextFrame)   %8.2f us/frame  (%.1f ns per task)\n", TASKS,
                nextFrame, (nextFrame - empty) * 1000 / TASKS);
    std::printf("  %d tasks resumed each frame (0.001 s wait)%8.2f us/frame  (%.1f ns per task)\n", TASKS,
                timed, (timed - empty) * 1000 / TASKS);
    return counter > 0 ? 0 : 1;
}
