// result-bench: the game scene's result card, headless, drawn by the software renderer.
//   For a single-player win (one face, points, rings, confetti), a two-player win (two faces,
//   one turned) and a single-player loss, at 750 × 1334: the frames of a game waiting for a
//   move before the result, the frames while the card comes in, rings the five and throws its
//   confetti (the first 2.5 s), and the frames at rest while the result holds (mean, 99th
//   percentile and worst wall time of a whole frame: update and drawing).
//   With --shots DIR it also writes the card's pictures, in the middle of its entrance and at
//   rest, for every screen shape and language (DIR/<w>x<h>_<language>_<case>_{mid,rest}.png).
// Usage: result-bench [--shots DIR]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/HeadlessGame.h"
#include "bench/common/Measure.h"
#include "board/BoardManager.h"
#include "match/SelectOpponentDialog.h"
#include "match/UIManager.h"
#include "platform/app/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Settings.h"

using Clock = std::chrono::steady_clock;
using platform::Runtime;

namespace {

struct Case {
    const char* name;
    ChessMode mode;
    bool whiteWins;  // the local player's white stones complete five
};
constexpr Case CASES[] = {{"single_win", ChessMode::SinglePlayer, true},
                          {"two_player", ChessMode::TwoPlayer, true},
                          {"single_loss", ChessMode::SinglePlayer, false}};

struct Screen {
    int width, height;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

struct Frames {
    std::vector<double> ms;
    void Run(Screen& screen, int count) {
        for (int i = 0; i < count; ++i) {
            auto t0 = Clock::now();
            Runtime::RunFrame();
            platform::RenderSystem::DrawFrame(screen.renderer, screen.width, screen.height);
            ms.push_back(bench::Ms(Clock::now() - t0));
        }
    }
    void Print(const std::string& what) const {
        if (ms.empty()) return;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double m : sorted) sum += m;
        std::printf("%-44s %4zu frames, mean %.3f ms, p99 %.3f ms, worst %.3f ms\n", what.c_str(),
                    sorted.size(), sum / sorted.size(), sorted[sorted.size() * 99 / 100], sorted.back());
    }
};

// The game scene in a mode, the match started (single player: the first opponent picked),
// the local player's white stones opening. Returns the data folder to remove.
std::string StartMatch(const Case& c, int width, int height, const std::string& language) {
    std::string dataDir = bench::StartHeadlessGame("gomoku-result-bench", width, height);
    platform::Settings::SetString("lang", language);
    GameData::GetData().whoMoveFirst = 2;  // white opens
    BoardManager::chessMode = c.mode;
    platform::SceneManager::LoadSceneNow("game");
    Runtime::RunFrames(5);
    if (c.mode == ChessMode::SinglePlayer) {
        SelectOpponentDialog* picker = UIManager::instance()->selectOpponentDialog;
        picker->HideDialog(picker->OpponentAt(0));
    }
    Runtime::RunFrames(90);  // the board takes stones a second after the match starts
    return dataDir;
}

// Four stones each on rows 7 and 9, put down in one go (no computer move comes between).
void PlayFour() {
    BoardManager* board = BoardManager::instance;
    for (int x = 3; x < 7; ++x) {
        board->CreateChess(board->chessToAction, x, 7, true);
        board->CreateChess(board->chessToAction, x, 9, true);
    }
}
void PlayFive(bool whiteWins) {
    BoardManager* board = BoardManager::instance;
    if (!whiteWins) board->CreateChess(board->chessToAction, 12, 12, true);
    board->CreateChess(board->chessToAction, 7, whiteWins ? 7 : 9, true);
}

void Finish(const std::string& dataDir) {
    platform::RenderSystem::ReleaseRendererResources();
    Runtime::Shutdown();
    std::filesystem::remove_all(dataDir);
}

Screen OpenScreen(int width, int height) {
    Screen screen{width, height};
    screen.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    screen.renderer = screen.surface ? SDL_CreateSoftwareRenderer(screen.surface) : nullptr;
    return screen;
}
void CloseScreen(Screen& screen) {
    if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
    if (screen.surface) SDL_FreeSurface(screen.surface);
}

bool Save(Screen& screen, const std::string& path) {
    platform::RenderSystem::DrawFrame(screen.renderer, screen.width, screen.height);
    std::string error;
    if (platform::Screenshot::SavePng(screen.renderer, screen.width, screen.height, path, error)) return true;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shots;
    if (argc == 3 && std::string(argv[1]) == "--shots") {
        shots = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: result-bench [--shots DIR]\n");
        return 2;
    }

    Screen phone = OpenScreen(750, 1334);
    if (!phone.renderer) {
        std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("750 x 1334, software renderer, frame = update + drawing\n");
    for (const Case& c : CASES) {
        std::string dataDir = StartMatch(c, phone.width, phone.height, "en");
        PlayFour();
        Frames warming, waiting, animating, resting;
        warming.Run(phone, 30);  // the board's and the HUD's pictures sized once
        waiting.Run(phone, 120);
        PlayFive(c.whiteWins);
        if (!BoardManager::instance->isLost) std::fprintf(stderr, "%s: no result\n", c.name);
        animating.Run(phone, 150);
        resting.Run(phone, 60);
        std::printf("%s\n", c.name);
        waiting.Print("  before the result, waiting for a move");
        animating.Print("  card coming in, rings, confetti (2.5 s)");
        resting.Print("  card at rest");
        Finish(dataDir);
    }
    CloseScreen(phone);

    if (!shots.empty()) {
        std::filesystem::create_directories(shots);
        const std::pair<int, int> shapes[] = {{750, 1334}, {1334, 750}, {768, 1024}, {1080, 2340}};
        const char* languages[] = {"en", "ru", "jp", "kr", "cn", "tw", "vi"};
        int written = 0;
        for (auto [w, h] : shapes) {
            Screen screen = OpenScreen(w, h);
            for (const char* language : languages)
                for (const Case& c : CASES) {
                    std::string dataDir = StartMatch(c, w, h, language);
                    PlayFour();
                    Runtime::RunFrames(2);
                    PlayFive(c.whiteWins);
                    std::string stem = shots + "/" + std::to_string(w) + "x" + std::to_string(h) + "_" +
                                       language + "_" + c.name;
                    Runtime::RunFrames(10);
                    written += Save(screen, stem + "_mid.png");
                    Runtime::RunFrames(110);
                    written += Save(screen, stem + "_rest.png");
                    Finish(dataDir);
                }
            CloseScreen(screen);
        }
        std::printf("%d pictures in %s\n", written, shots.c_str());
    }
    return 0;
}
