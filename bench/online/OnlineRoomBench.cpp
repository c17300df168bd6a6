// online-room-bench: the online room's frame with the chat panel open and a full transcript
// (200 lines, the most the facade keeps, both colours, some with emoji), drawn with the
// software renderer at 750 × 1334 (target under 4 ms), and the update pass of the same frame.
// The room is fed its messages in-process; no server is needed.
// BENCH_LINES=N changes the number of transcript lines; BENCH_CLOSED=1 draws the same room
// with the chat panel closed (the baseline the panel adds to).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/HeadlessGame.h"
#include "bench/common/Measure.h"
#include "board/BoardManager.h"
#include "data/GameData.h"
#include "online/ChatMessageArea.h"
#include "online/GameReceiver.h"
#include "online/GameScreen.h"
#include "online/GomokuOnline.h"
#include "online/messages/Messages.h"
#include "platform/app/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Settings.h"

using Clock = std::chrono::steady_clock;
using platform::Runtime;

namespace {

constexpr int WIDTH = 750, HEIGHT = 1334;
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * (v.size() - 1))];
}

}  // namespace

int main() {
    std::string dataDir = bench::StartHeadlessGame("gomoku-online-bench", WIDTH, HEIGHT);

    GomokuOnline::Me = OnlinePlayer{"me", "Alice", 0, "VN", false};
    BoardManager::chessMode = ChessMode::Online;
    platform::SceneManager::LoadSceneNow("game");
    Runtime::RunFrames(2);
    GameReceiver* receiver = platform::FindObjectOfType<GameReceiver>();
    GameScreen* room = receiver->game;
    Pexa::MatchRoomResponse match;
    match.ResponseCode = Pexa::MatchRoomResponse::MATCHED_OPPONENT;
    match.MeChess = 1;
    match.OpponentId = "opp";
    match.OpponentName = "Bob";
    receiver->OnHandleMessage(match);
    const int lines = getenv("BENCH_LINES") ? atoi(getenv("BENCH_LINES")) : 200;
    for (int i = 0; i < lines; ++i) {
        std::string text =
            "line " + std::to_string(i) + ": a chat line of ordinary length, now and then <b>tags</b>";
        if (i % 2)
            GomokuOnline::AddChatHistory("Alice", text);
        else
            GomokuOnline::AddChatHistory("Bob", text + " with emoji \xF0\x9F\x98\x80");
    }
    if (!getenv("BENCH_CLOSED")) room->OnChatButton();
    room->chatArea->Refresh();
    Runtime::RunSeconds(5);  // balloons and fades settle

    const int frames = 600;
    auto t0 = Clock::now();
    Runtime::RunFrames(frames);
    double update = bench::Ms(Clock::now() - t0) / frames;

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        std::printf("online room: no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    t0 = Clock::now();
    platform::RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
    double first = bench::Ms(Clock::now() - t0);
    for (int i = 0; i < 5; ++i) platform::RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
    std::vector<double> times;
    for (int i = 0; i < 300; ++i) {
        if (i % 50 == 0) {  // a new line now and then, as a conversation does
            GomokuOnline::AddChatHistory("Bob", "one more line " + std::to_string(i));
            room->chatArea->Refresh();
            Runtime::RunFrame();
        }
        auto t = Clock::now();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        platform::RenderSystem::DrawFrame(renderer, WIDTH, HEIGHT);
        SDL_RenderFlush(renderer);
        times.push_back(bench::Ms(Clock::now() - t));
    }
    double mean = 0;
    for (double t : times) mean += t;
    mean /= times.size();
    std::printf(
        "online room, chat %s with %d lines: software renderer %dx%d: first frame %.2f ms, then mean %.3f "
        "ms, "
        "p50 %.3f ms, p99 %.3f ms (%zu frames; a new line every 50)\n",
        getenv("BENCH_CLOSED") ? "closed" : "open", lines, WIDTH, HEIGHT, first, mean, Percentile(times, 0.5),
        Percentile(times, 0.99), times.size());
    std::printf("online room, chat open: headless update %.3f ms per frame (%d frames)\n", update, frames);

    platform::RenderSystem::ReleaseRendererResources();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    Runtime::Shutdown();
    std::filesystem::remove_all(dataDir);
    return 0;
}
