// The computer's turn: weak levels answer on the main thread after a short pause, strong levels
// search on a worker thread whose answer comes back through staticAIMove.
#include "board/AIEngine.h"
#include "board/BoardManager.h"
#include "match/UIManager.h"
#include "platform/core/Log.h"

platform::Task BoardManager::_WaitToNextAI() {
    if (AIEngine::currentLevel > MAX_MAIN_THREAD_LEVEL) {
        UIManager::instance()->DisableHUD();
        co_await platform::WaitForSeconds(STRONG_MOVE_DELAY);
    }
    AIGo();
}

void BoardManager::AIGo() {
    if (AIEngine::currentLevel <= MAX_MAIN_THREAD_LEVEL) {
        StartCoroutine(_WaitToAIMove());
        return;
    }
    UIManager::instance()->DisableHUD();
    RetireWorker();
    searching.store(true);
    thread = std::thread(&BoardManager::AIThread);
}

void BoardManager::AIThread() {
    // The only state this thread shares is the slot: one engine call, one store.
    staticAIMove.store(AIEngine::GetAIMoveInt(), std::memory_order_release);
    searching.store(false);
}

platform::Task BoardManager::_WaitToAIMove() {
    co_await platform::WaitForSeconds(WEAK_MOVE_DELAY);
    PlaceComputerMove(AIEngine::GetAIMoveInt());
}

void BoardManager::FixedUpdate() {
    std::int32_t packed = staticAIMove.exchange(AI_MOVE_NONE, std::memory_order_acq_rel);
    if (packed == AI_MOVE_NONE) return;
    PlaceComputerMove(packed);
    UIManager::instance()->EnableHUD();
}

void BoardManager::PlaceComputerMove(std::int32_t packed) {
    AIMove move = AIEngine::IntToAIMove(packed);
    if (packed < 0 || !IsOnBoard(move.x, move.y) || ChessMatrix[move.y][move.x]) {
        // The engine had no legal answer (missing library, or a record out of step with the
        // board). Hold the board rather than place a stone the engine does not know.
        platform::Debug::LogError("GomokuEngine: no usable move (" + std::to_string(packed) + ")");
        isPause = true;
        UIManager::instance()->ReportEngineMissing();
        return;
    }
    CreateChess(chessToAction, move.x, move.y, false);
}

void BoardManager::RetireWorker() {
    if (thread.joinable()) thread.join();
    staticAIMove.store(AI_MOVE_NONE, std::memory_order_release);
}

void BoardManager::StopWorker() {
    // A search holds the engine's lock until it ends, seconds at the strong levels. The C entry
    // points offer no stop of their own; Free raises the search's stop flag and releases the
    // record, which the caller replaces with NewGame anyway.
    if (IsOfflineMode() && IsSearching()) AIEngine::Free();
    RetireWorker();
}
