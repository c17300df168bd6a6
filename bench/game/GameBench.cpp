// game-bench: figures of the game scene, headless.
//   frames   update cost per frame with a full board (225 stones), and drawing it with the
//            software renderer at 750 × 1334
//   answers  the computer's answer per level through the scene: real time from the player's
//            stone to the computer's stone (headless frames make the scheduled 0.8 s / 1 s
//            waits cost only their frames, which are listed apart)
//   memory   resident memory during a match against the real engine
//   cloth    the software renderer's first game frame, the frames after a zoom settles and
//            panned frames (the table cloth is drawn far larger than its art), and resident
//            memory across the zooms
// Usage: game-bench [frames|answers|memory|cloth]...   (all but cloth when none is given);
// GAME_BENCH_VERBOSE=1 prints every answer.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/common/HeadlessGame.h"
#include "bench/common/Measure.h"
#include "board/AIEngine.h"
#include "board/BoardManager.h"
#include "data/GameData.h"
#include "match/SelectOpponentDialog.h"
#include "match/UIManager.h"
#include "platform/app/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Settings.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ScriptedGestures.h"

using Clock = std::chrono::steady_clock;
using platform::Runtime;

namespace {

constexpr int WIDTH = 750, HEIGHT = 1334;

std::string dataDir;

void StartRuntime() {
    dataDir = bench::StartHeadlessGame("gomoku-game-bench", WIDTH, HEIGHT);
}

void StopRuntime() {
    Runtime::Shutdown();
    std::filesystem::remove_all(dataDir);
}

// An engine that records nothing and never sees a win, so a board can be filled.
void UseSilentEngine() {
    EngineEntryPoints e;
    e.test = [](std::int32_t a) { return a; };
    e.NewGame = [](std::int32_t, std::int32_t) {};
    e.HumanGo = [](std::int32_t, std::int32_t) {};
    e.GetMove = [](std::int32_t, std::int32_t) { return AIEngine::NO_MOVE; };
    e.IsWin = [] { return 0; };
    e.Undo = [] {};
    e.Free = [] {};
    AIEngine::UseEntryPoints(e);
}

void BenchFrames() {
    UseSilentEngine();
    BoardManager::chessMode = ChessMode::TwoPlayer;
    platform::SceneManager::LoadSceneNow("game");
    Runtime::RunSeconds(1.1);
    BoardManager* board = BoardManager::instance;
    // Fill in an order that avoids the silent engine's never-win turning into a draw early.
    for (int y = 0; y < BoardManager::BOARD_SIZE; ++y)
        for (int x = 0; x < BoardManager::BOARD_SIZE; ++x)
            board->CreateChess(board->chessToAction, x, y, true);
    Runtime::RunFrames(60);

    const int frames = 1200;
    auto t0 = Clock::now();
    Runtime::RunFrames(frames);
    double update = bench::Ms(Clock::now() - t0) / frames;
    std::printf("frames: %zu stones, headless update %.3f ms per frame (%d frames)\n", board->State.size(),
                update, frames);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        std::printf("frames: no software renderer: %s\n", SDL_GetError());
        return;
    }
    for (int skin : {0, 1}) {
        board->OnChessSkinChange(skin);  // skin 0 draws a shadow under every stone
        Runtime::RunFrame();
        for (int i = 0; i < 5; ++i)
            platform::RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);  // textures, text
        const int draws = 200;
        t0 = Clock::now();
        for (int i = 0; i < draws; ++i) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            platform::RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
            SDL_RenderFlush(renderer);
        }
        std::printf(
            "frames: stone skin %d drawn with the software renderer at %dx%d: %.3f ms per frame (%d "
            "frames)\n",
            skin, WIDTH, HEIGHT, bench::Ms(Clock::now() - t0) / draws, draws);
    }
    platform::RenderSystem::ReleaseRendererResources();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// One single-player match against the real engine at a slot; `moves` player stones, each
// answered. Returns the mean and the worst answer in ms.
void BenchAnswers(int slot, int moves, double& mean, double& worst, double& waitFrames) {
    AIEngine::UseLibrary();
    if (BoardManager::instance) BoardManager::instance->autoSave = false;  // a fresh match each time
    GameData::GetData().savedGame.lastSaveGame.clear();
    GameData::GetData().whoMoveFirst = 2;
    BoardManager::chessMode = ChessMode::SinglePlayer;
    platform::SceneManager::LoadSceneNow("game");
    Runtime::RunFrames(2);
    SelectOpponentDialog* picker = UIManager::instance()->selectOpponentDialog;
    picker->HideDialog(picker->OpponentAt(slot));
    Runtime::RunSeconds(1.1);
    BoardManager* board = BoardManager::instance;
    const int tries[][2] = {{7, 7}, {8, 6}, {6, 8}, {9, 9}, {5, 5}, {9, 6}, {6, 9}, {10, 7}, {4, 7}, {7, 10}};
    mean = worst = waitFrames = 0;
    int answered = 0;
    for (int i = 0; answered < moves && i < 10 && !board->isLost; ++i) {
        auto [x, y] = std::pair{tries[i][0], tries[i][1]};
        if (board->ChessMatrix[y][x]) continue;
        size_t before = board->State.size();
        game_scene::ScriptedGestures::Tap(game_scene::CrossingScreenPoint(*board, x, y));
        Runtime::RunFrames(2);  // press, then release: the stone
        if (board->State.size() != before + 1) continue;
        auto t0 = Clock::now();
        int frames = 0;
        while (board->State.size() < before + 2 && !board->isLost && frames < 100000) {
            Runtime::RunFrame();
            ++frames;
            if (frames > 70) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        double ms = bench::Ms(Clock::now() - t0);
        if (getenv("GAME_BENCH_VERBOSE"))
            std::printf("  move %d: %zu stones, %.2f ms, %d frames\n", i, board->State.size(), ms, frames);
        mean += ms;
        worst = std::max(worst, ms);
        waitFrames += frames;
        ++answered;
        Runtime::RunFrames(2);
    }
    if (answered) {
        mean /= answered;
        waitFrames /= answered;
    }
}

void BenchAllAnswers() {
    std::printf(
        "answers: real time from the player's stone to the computer's, real engine, headless 1/60 s "
        "frames\n");
    for (int slot = 0; slot < SelectOpponentDialog::OPPONENT_COUNT; ++slot) {
        double mean, worst, frames;
        BenchAnswers(slot, 4, mean, worst, frames);
        std::printf("answers: level %2d: mean %8.2f ms, worst %8.2f ms (about %.0f frames each)\n",
                    SelectOpponentDialog::LEVELS[slot], mean, worst, frames);
    }
}

void BenchCloth() {
    UseSilentEngine();
    BoardManager::chessMode = ChessMode::TwoPlayer;
    platform::SceneManager::LoadSceneNow("game");
    Runtime::RunSeconds(1.1);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    platform::Camera* camera = platform::Camera::Main();
    if (!renderer || !camera) {
        std::printf("cloth: no software renderer or camera: %s\n", SDL_GetError());
        return;
    }
    auto draw = [&] {
        auto t0 = Clock::now();
        platform::RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        return bench::Ms(Clock::now() - t0);
    };
    const long before = bench::StatusKiB();
    const double first = draw();
    double next = 0;
    for (int i = 0; i < 5; ++i) next = std::max(next, draw());
    std::printf("cloth: first game frame %.2f ms, worst of the next 5 %.2f ms; resident %.1f -> %.1f MB\n",
                first, next, before / 1024.0, bench::StatusKiB() / 1024.0);
    // Zoom steps, each held still: the frames while the size is new, then settled ones.
    const float start = camera->orthographicSize;
    // Twice: the second round shows whether memory keeps growing with more zooms.
    for (float zoom : {0.8f, 0.6f, 1.2f, 0.9f, 1.0f, 0.8f, 0.6f, 1.2f, 0.9f, 1.0f}) {
        camera->orthographicSize = start * zoom;
        double worst = 0, settled = 0;
        for (int i = 0; i < 4; ++i) worst = std::max(worst, draw());
        for (int i = 0; i < 5; ++i) settled = std::max(settled, draw());
        std::printf(
            "cloth: zoom %.1f: worst of the 4 frames after the step %.2f ms, then %.2f ms; resident %.1f "
            "MB\n",
            zoom, worst, settled, bench::StatusKiB() / 1024.0);
    }
    // Pans at the last zoom: the cloth moves under the view.
    platform::Transform* t = camera->GetTransform();
    const platform::Vector3 home = t->localPosition;
    double pan = 0;
    for (int i = 1; i <= 40; ++i) {
        t->localPosition = {home.x + 0.05f * i, home.y - 0.04f * i, home.z};
        pan = std::max(pan, draw());
    }
    t->localPosition = home;
    std::printf("cloth: worst of 40 panned frames %.2f ms; resident %.1f MB\n", pan,
                bench::StatusKiB() / 1024.0);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

void BenchMemory() {
    long before = bench::StatusKiB();
    double mean, worst, frames;
    BenchAnswers(4, 6, mean, worst, frames);  // level 8: the engine's table in use
    std::printf("memory: resident %.1f MB during a level-8 match (%.1f MB before the scene)\n",
                bench::StatusKiB() / 1024.0, before / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> parts(argv + 1, argv + argc);
    if (parts.empty()) parts = {"frames", "answers", "memory"};
    StartRuntime();
    for (const std::string& part : parts) {
        if (part == "frames")
            BenchFrames();
        else if (part == "answers")
            BenchAllAnswers();
        else if (part == "memory")
            BenchMemory();
        else if (part == "cloth")
            BenchCloth();
        else
            std::fprintf(stderr, "game-bench: unknown part %s (frames, answers, memory, cloth)\n",
                         part.c_str());
    }
    StopRuntime();
    return 0;
}
