#include "board/HintAdvisor.h"

#include <chrono>
#include <string>

#include "board/AIEngine.h"
#include "engine/api/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace {
constexpr size_t HINT_TT_BYTES = size_t(16) << 20;  // a private engine: a fraction of the game's table
}

std::int32_t HintAdvisor::Advise(const std::vector<std::int32_t>& moves, int level, std::int64_t timeMs,
                                 const std::atomic<bool>* stopFlag) {
    gomoku::Engine engine(BoardManager::BOARD_SIZE, HINT_TT_BYTES);
    for (std::int32_t packed : moves)
        if (!engine.Play(packed & 0xFFFF, packed >> 16)) return NO_ANSWER;
    if (engine.IsWin()) return NO_ANSWER;
    gomoku::Pos move = engine.GenerateMove(level, timeMs, stopFlag);
    if (move == gomoku::NO_POS) return NO_ANSWER;
    return PackMove(gomoku::PosX(move), gomoku::PosY(move));
}

bool HintAdvisor::PlayerMayAsk() const {
    return board && BoardManager::chessMode == ChessMode::SinglePlayer && !board->isPause && !board->isLost &&
           board->chessToAction == board->meChess && !BoardManager::IsSearching();
}

void HintAdvisor::OnHint() {
    if (!PlayerMayAsk() || thinking.load()) return;
    if (showing && askedAt == board->State.size()) return;  // this position's hint is on the board
    Retire();
    askedAt = board->State.size();
    ++board->hintsUsed;
    thinking.store(true);
    stop.store(false);
    answer.store(NO_ANSWER);
    std::vector<std::int32_t> moves = board->PackedMoves();
    int level = AIEngine::currentLevel;
    // The worker owns its copy of the moves and its own engine; it shares only the atomics.
    worker = std::thread([this, moves = std::move(moves), level] {
        answer.store(Advise(moves, level, HINT_TIME_MS, &stop), std::memory_order_release);
        thinking.store(false, std::memory_order_release);
    });
}

void HintAdvisor::Update() {
    if (!board) return;
    if (button) button->SetInteractable(PlayerMayAsk() && !thinking.load());
    if (showing && (board->State.size() != askedAt || board->isLost)) {
        showing = false;
        if (ghosts) ghosts->Hide();
    }
    if (thinking.load(std::memory_order_acquire) || !worker.joinable()) return;
    Retire();
    std::int32_t packed = answer.exchange(NO_ANSWER);
    if (packed == NO_ANSWER || board->State.size() != askedAt || board->isLost) {
        if (packed == NO_ANSWER)
            platform::Debug::LogWarning("Hint: the engine had no move for this position");
        return;
    }
    int x = packed & 0xFFFF, y = packed >> 16;
    if (!BoardManager::IsOnBoard(x, y) || board->ChessMatrix[y][x]) return;
    shownX = x;
    shownY = y;
    showing = true;
    if (ghosts) ghosts->Show({{x, y, board->meChess, 0}});
}

std::string HintAdvisor::Shown() const {
    if (thinking.load()) return "thinking";
    if (!showing) return "none";
    return std::to_string(shownX) + " " + std::to_string(shownY);
}

bool HintAdvisor::WaitForAnswer(double seconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (thinking.load()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void HintAdvisor::Retire() {
    if (worker.joinable()) worker.join();
}

void HintAdvisor::OnDestroy() {
    stop.store(true);
    Retire();
}
