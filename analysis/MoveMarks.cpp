#include "analysis/MoveMarks.h"

#include <algorithm>

namespace analysis {

namespace {

// Marks in order of severity, so a floor is a max.
records::MoveMark AtLeast(records::MoveMark mark, records::MoveMark floor) {
    return static_cast<int>(mark) < static_cast<int>(floor) ? floor : mark;
}

}  // namespace

AfterMove AfterFive() {
    return {1.0, true, false};
}

AfterMove AfterOpponentAnalysis(const gomoku::PositionAnalysis& opponent) {
    AfterMove after;
    after.moverWinChance = std::clamp(1.0 - opponent.winChance, 0.0, 1.0);
    after.moverHasProvenWin = opponent.lossInMoves > 0;
    after.opponentHasProvenWin = opponent.winInMoves > 0;
    return after;
}

records::MoveMark MarkForDrop(double drop, bool engineChoice) {
    using records::MoveMark;
    if (engineChoice || drop < BEST_DROP) return MoveMark::Best;
    if (drop < GOOD_DROP) return MoveMark::Good;
    if (drop < INACCURACY_DROP) return MoveMark::Inaccuracy;
    if (drop < MISTAKE_DROP) return MoveMark::Mistake;
    return MoveMark::Blunder;
}

records::Move ToRecordMove(gomoku::Pos pos) {
    if (pos == gomoku::NO_POS) return {};
    return {gomoku::PosX(pos), gomoku::PosY(pos)};
}

records::MoveReview ReviewMove(const gomoku::PositionAnalysis& before, const AfterMove& after,
                               records::Move played, bool firstMover) {
    records::MoveReview review;
    review.firstMoverWinChance =
        static_cast<float>(firstMover ? after.moverWinChance : 1.0 - after.moverWinChance);
    review.best = ToRecordMove(before.best);
    for (gomoku::Pos pos : before.line)
        if (pos != gomoku::NO_POS) review.line.push_back(ToRecordMove(pos));
    if (review.line.empty() && before.best != gomoku::NO_POS) review.line.push_back(review.best);

    bool engineChoice = before.best != gomoku::NO_POS && played == review.best;
    double drop = std::max(0.0, before.winChance - after.moverWinChance);
    review.mark = MarkForDrop(drop, engineChoice);
    // The engine's own choice stands even when the next search sees further than this one.
    if (engineChoice) return review;

    if (before.winInMoves > 0 && !after.moverHasProvenWin) {
        review.missedWinIn = before.winInMoves;
        // Letting a forced win go is never a small slip, however good the rest still looks.
        review.mark = AtLeast(review.mark, records::MoveMark::Mistake);
    }
    // Handing the opponent a forced five decides the match: a blunder, unless the match was
    // all but lost already.
    if (before.lossInMoves == 0 && after.opponentHasProvenWin)
        review.mark =
            AtLeast(review.mark, before.winChance >= LOST_CAUSE_CHANCE ? records::MoveMark::Blunder
                                                                       : records::MoveMark::Mistake);
    return review;
}

}  // namespace analysis
