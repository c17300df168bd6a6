#include "engine/api/GomokuEngine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/api/Engine.h"

namespace {

// One match per process. Every entry point takes gameMutex, so a search on
// the game's worker thread and the main thread's calls never overlap.
std::mutex gameMutex;
std::unique_ptr<gomoku::Engine> engine;  // guarded by gameMutex; null before NewGame and after Free
// Raised by Free, outside the mutex, so a running search stops at once and
// releases it. Lowered again once the engine is gone.
std::atomic<bool> abandonSearch{false};

constexpr int32_t NO_MOVE = -1;

// Level 10 searches on the spare cores, leaving one for the game's own thread:
// more than four gains little on a phone and heats it.
int SearchThreadsForDevice() {
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(int(cores) - 1, 1, 4);
}

}  // namespace

int32_t test(int32_t a) {
    return a;
}

void NewGame(int32_t boardSize, int32_t aiType) {
    (void)aiType;  // every opponent uses the same engine; strength comes from the level
    std::lock_guard<std::mutex> lock(gameMutex);
    if (engine)
        engine->NewGame(boardSize);
    else
        engine = std::make_unique<gomoku::Engine>(boardSize);
    engine->SetSearchThreads(SearchThreadsForDevice());
}

void HumanGo(int32_t x, int32_t y) {
    std::lock_guard<std::mutex> lock(gameMutex);
    if (engine) engine->Play(x, y);
}

int32_t GetMove(int32_t level, int32_t time) {
    std::lock_guard<std::mutex> lock(gameMutex);
    if (!engine) return NO_MOVE;
    int64_t limitMs = time > 0 ? int64_t(time) * 1000 : 0;
    gomoku::Pos move = engine->GenerateMove(level, limitMs, &abandonSearch);
    if (move == gomoku::NO_POS) return NO_MOVE;
    return (gomoku::PosY(move) << 16) | gomoku::PosX(move);
}

int32_t IsWin() {
    std::lock_guard<std::mutex> lock(gameMutex);
    return engine && engine->IsWin() ? 1 : 0;
}

void Undo() {
    std::lock_guard<std::mutex> lock(gameMutex);
    if (engine) engine->Undo();
}

void Free() {
    abandonSearch.store(true);
    std::lock_guard<std::mutex> lock(gameMutex);
    engine.reset();
    abandonSearch.store(false);
}
