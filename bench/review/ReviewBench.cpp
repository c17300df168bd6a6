// review-bench: the analysis review in the game scene, headless at 750 × 1334.
//   A match of the engine against itself (level 10 on both sides, 60 ms a move, up to 60 moves) is opened as
//   the record list opens one; then, on the main thread:
//   - frames while idle in the review, and while the analysis runs on its worker
//     (mean, 99th percentile and worst wall time of a whole frame: the update, and the drawing
//     with the software renderer at 750 × 1334, as a phone without a GPU path would draw it);
//   - a step forward (the ghosts placed and the curve redrawn) once analysed;
//   - the analysis' wall time for the match, and how long a Stop takes to end the worker.
// Usage: review-bench [MS_PER_POSITION]   (300 by default, the review's own budget)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/common/HeadlessGame.h"
#include "bench/common/Measure.h"
#include "board/ReviewController.h"
#include "engine/api/Engine.h"
#include "platform/app/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "records/ReviewSession.h"

using Clock = std::chrono::steady_clock;
using platform::Runtime;

namespace {

records::MatchRecord SelfPlayMatch() {
    gomoku::Engine engine;
    engine.Seed(3);
    records::MatchRecord record;
    record.firstMoverName = "Level 10";
    record.secondMoverName = "Level 10";
    for (int ply = 0; ply < 60 && !engine.IsWin(); ++ply) {
        gomoku::Pos move = engine.GenerateMove(10, 60);
        if (move == gomoku::NO_POS) break;
        record.moves.push_back({gomoku::PosX(move), gomoku::PosY(move)});
    }
    return record;
}

constexpr int WIDTH = 750, HEIGHT = 1334;
SDL_Renderer* renderer = nullptr;  // software, onto a surface: every frame is drawn in full

struct Frames {
    std::vector<double> ms;
    void Run(int count) {
        for (int i = 0; i < count; ++i) {
            auto t0 = Clock::now();
            Runtime::RunFrame();
            if (renderer) platform::RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
            ms.push_back(bench::Ms(Clock::now() - t0));
        }
    }
    void Print(const char* what) {
        if (ms.empty()) return;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double m : sorted) sum += m;
        std::printf("%s: %zu frames, mean %.3f ms, p99 %.3f ms, worst %.3f ms\n", what, sorted.size(),
                    sum / sorted.size(), sorted[sorted.size() * 99 / 100], sorted.back());
    }
};

}  // namespace

int main(int argc, char** argv) {
    const long msPerPosition = argc > 1 ? std::atol(argv[1]) : 300;
    if (msPerPosition <= 0) {
        std::fprintf(stderr, "usage: review-bench [MS_PER_POSITION > 0]\n");
        return 2;
    }
    std::string dataDir = bench::StartHeadlessGame("gomoku-review-bench", WIDTH, HEIGHT);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    records::MatchRecord record = SelfPlayMatch();
    std::printf("match: %zu moves of the engine against itself\n", record.moves.size());
    records::ReviewSession::OpenNext(record);
    platform::SceneManager::LoadSceneNow("game");
    Runtime::RunFrames(60);
    ReviewController* review = platform::FindObjectOfType<ReviewController>();
    if (!review) {
        std::fprintf(stderr, "no review in the game scene\n");
        return 1;
    }

    Frames idle;
    idle.Run(300);
    idle.Print("idle review");

    ReviewController::msPerPosition = msPerPosition;
    auto started = Clock::now();
    review->OnAnalyse();
    Frames busy;
    while (review->State() == ReviewController::AnalysisState::Running) busy.Run(1);
    double wall = bench::Ms(Clock::now() - started);
    busy.Print("analysing");
    std::printf("analysis: %s after %.0f ms for %zu positions at %ld ms each\n",
                ReviewController::StateName(review->State()), wall, record.moves.size(), msPerPosition);

    Frames steps;
    review->OnFirst();
    Runtime::RunFrame();
    for (size_t i = 0; i < record.moves.size(); ++i) {
        review->OnForward();
        steps.Run(1);
    }
    steps.Print("a step forward (ghosts, curve redrawn)");

    records::ReviewSession::Current()->review.clear();
    review->OnFirst();
    Runtime::RunFrame();
    review->OnAnalyse();
    Runtime::RunFrames(30);
    auto stopAt = Clock::now();
    review->OnStop();
    review->WaitForAnalyser(30);
    std::printf("stop: the worker ended %.1f ms after Stop\n", bench::Ms(Clock::now() - stopAt));

    platform::RenderSystem::ReleaseRendererResources();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    Runtime::Shutdown();
    std::filesystem::remove_all(dataDir);
    return 0;
}
