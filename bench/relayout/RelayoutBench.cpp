// relayout-bench: a match in progress with the options dialog open and the banner up, turned
// between portrait (750 × 1334) and landscape (1334 × 750) again and again, headless.
//   rules    the scenes' layout rules and the size-change listeners alone
//   frame    the whole frame in which the resize arrives (relayout, update, text re-broken)
//   drawn    that frame and its first picture with the software renderer, at the new size
//            (the first turn to each shape also renders its texts at their new sizes)
// Prints the mean and the worst of each, in milliseconds.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/common/HeadlessGame.h"
#include "bench/common/Measure.h"
#include "board/AIEngine.h"
#include "board/BoardManager.h"
#include "match/UIManager.h"
#include "platform/app/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/ui/LayoutRule.h"
#include "services/AdManager.h"

using Clock = std::chrono::steady_clock;
using platform::Runtime;

namespace {

struct Figure {
    double total = 0, worst = 0;
    int count = 0;
    void Add(double ms) {
        total += ms;
        worst = std::max(worst, ms);
        ++count;
    }
    void Print(const char* what) const {
        std::printf("relayout: %-6s mean %.3f ms, worst %.3f ms (%d turns)\n", what,
                    total / std::max(1, count), worst, count);
    }
};

// Two-player stones that make no five: a match in progress.
void PlaceStones(BoardManager* board, int count) {
    int placed = 0;
    for (int y = 1; y < BoardManager::BOARD_SIZE && placed < count; y += 2)
        for (int x = 0; x < BoardManager::BOARD_SIZE && placed < count; x += 3, ++placed)
            board->CreateChess(board->chessToAction, x, y, true);
}

}  // namespace

int main() {
    std::string dataDir = bench::StartHeadlessGame("gomoku-relayout-bench", 750, 1334);
    BoardManager::chessMode = ChessMode::TwoPlayer;
    platform::SceneManager::LoadSceneNow("game");
    Runtime::RunSeconds(1.1);
    PlaceStones(BoardManager::instance, 60);
    UIManager::instance()->OnSettingButton();
    // The house banner answers from its own thread, in real time.
    for (int i = 0; i < 500 && !Pexa::AdManager::instance()->IsBannerAlreadyShown; ++i) {
        SDL_Delay(2);
        Runtime::RunFrame();
    }
    Runtime::RunFrames(30);
    std::printf("relayout: %zu stones, banner %s, options dialog open\n",
                BoardManager::instance->State.size(),
                Pexa::AdManager::instance()->IsBannerAlreadyShown ? "up" : "missing");

    // One software renderer for every size, as a window keeps its renderer through a resize.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1334, 1334, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer) platform::RenderSystem::DrawFrame(renderer, 750, 1334);
    const int sizes[2][2] = {{1334, 750}, {750, 1334}};
    Figure rules, frame, drawn;
    constexpr int TURNS = 40;
    for (int i = 0; i < TURNS; ++i) {
        const int w = sizes[i % 2][0], h = sizes[i % 2][1];
        std::string error;
        Runtime::GetBackend()->Resize(w, h, error);
        // The rules alone, as the loop runs them (applied for this size, then once more in
        // the frame below: each run lays out the same).
        auto t0 = Clock::now();
        platform::LayoutRule::ApplyAll();
        platform::Screen::sizeChanged.Invoke(w, h);
        rules.Add(bench::Ms(Clock::now() - t0));
        // Forget the size laid out for, so the frame sees the change as the loop would.
        Runtime::GetBackend()->Resize(sizes[(i + 1) % 2][0], sizes[(i + 1) % 2][1], error);
        platform::LayoutRule::FollowScreen();
        Runtime::GetBackend()->Resize(w, h, error);

        t0 = Clock::now();
        Runtime::RunFrame();
        frame.Add(bench::Ms(Clock::now() - t0));
        if (renderer) platform::RenderSystem::DrawFrame(renderer, w, h);
        drawn.Add(bench::Ms(Clock::now() - t0));
        Runtime::RunFrames(5);
    }
    platform::RenderSystem::ReleaseRendererResources();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    rules.Print("rules");
    frame.Print("frame");
    drawn.Print("drawn");
    Runtime::Shutdown();
    std::filesystem::remove_all(dataDir);
    return 0;
}
