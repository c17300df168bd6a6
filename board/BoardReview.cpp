// Replay and review positions of a finished match: the automatic replay brings the stones back
// one per second in play order; the review's step controls show any number of them at once.
#include "board/BoardManager.h"
#include "board/UIMatchReviewBar.h"
#include "data/LanguageManager.h"
#include "match/UIManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

void BoardManager::ReviewMatch() {
    if (isReviewing) return;
    for (Chess* chess : State) chess->GetGameObject()->SetActive(false);
    shownMoves = 0;
    replayTask = StartCoroutine(_RunReviewSequence());
}

platform::Task BoardManager::_RunReviewSequence() {
    if (LastMoveMark) LastMoveMark->SetActive(false);
    isReviewing = true;
    co_await platform::WaitForSeconds(1);
    // By index: nothing changes State while the board is finished, but stay safe regardless.
    for (size_t i = 0; i < State.size(); ++i) {
        State[i]->GetGameObject()->SetActive(true);
        shownMoves = static_cast<int>(i + 1);
        PlayStoneSound();
        co_await platform::WaitForSeconds(1);
    }
    if (UIMatchReviewBar* bar = UIManager::instance()->matchReviewBar; bar && bar->reviewText)
        bar->reviewText->SetText(LanguageManager::instance()->GetStringByKey("match_review"));
    PlaceLastMoveMark();
    isReviewing = false;
    replayTask = 0;
}

void BoardManager::ShowMovesUpTo(int count) {
    if (replayTask) StopCoroutine(replayTask);
    replayTask = 0;
    isReviewing = false;
    const int total = static_cast<int>(State.size());
    shownMoves = count < 0 ? 0 : count > total ? total : count;
    for (int i = 0; i < total; ++i) State[i]->GetGameObject()->SetActive(i < shownMoves);
    if (!LastMoveMark) return;
    if (shownMoves == 0) {
        LastMoveMark->SetActive(false);
        return;
    }
    LastMoveMark->GetTransform()->localPosition = State[shownMoves - 1]->GetTransform()->localPosition;
    LastMoveMark->GetTransform()->localScale = platform::Vector3::Zero();
    LastMoveMark->SetActive(true);
}

void BoardManager::ShowRecordedMatch(const std::vector<std::int32_t>& moves, ChessGroup firstMover) {
    StopAllCoroutines();
    StopWorker();
    ClearBoard();
    ChessMatrix = Matrix{};
    shownMoves = -1;
    replayTask = 0;
    isReviewing = false;
    whoMoveFirst = chessToAction = firstMover;
    // CreateChess consults the engine only in the offline modes; an opened match is judged
    // already, so the stones go down as they were recorded.
    const ChessMode mode = chessMode;
    chessMode = ChessMode::Review;
    for (size_t i = 0; i < moves.size(); ++i) {
        int x = moves[i] & 0xFFFF, y = moves[i] >> 16;
        if (moves[i] < 0 || !IsOnBoard(x, y) || ChessMatrix[y][x]) {
            platform::Debug::LogWarning("Opened match cut at move " + std::to_string(i + 1) +
                                        ": off the board or on a taken crossing");
            break;
        }
        CreateChess(chessToAction, x, y, true);
    }
    chessMode = mode;
    isPause = true;
    isLost = true;
}

std::vector<std::int32_t> BoardManager::PackedMoves() const {
    std::vector<std::int32_t> moves;
    moves.reserve(State.size());
    for (const Chess* chess : State) moves.push_back(PackMove(chess->chessModel.x, chess->chessModel.y));
    return moves;
}
