#pragma once
// How one move is judged: the mover's win chance before it (the engine's analysis of the
// position) against the chance after it (the opponent's analysis of the next position, or a
// five). Pure functions, so the thresholds can be checked without running the engine.
#include "engine/api/Analysis.h"
#include "records/MatchRecord.h"

namespace analysis {

// Drops in the mover's win chance (0..1) at which a move stops being Best, Good,
// Inaccuracy, Mistake (docs/analysis.md explains the choice).
constexpr double BEST_DROP = 0.03;
constexpr double GOOD_DROP = 0.08;
constexpr double INACCURACY_DROP = 0.15;
constexpr double MISTAKE_DROP = 0.30;
// Below this chance a move into a forced loss is only a Mistake: the match was lost anyway.
constexpr double LOST_CAUSE_CHANCE = 0.10;

// The position after a move, from the mover's side.
struct AfterMove {
    double moverWinChance = 0.5;
    bool moverHasProvenWin = false;
    bool opponentHasProvenWin = false;
};

// The move made five: the mover has won.
AfterMove AfterFive();
// The opponent's analysis of the position after the move, turned to the mover's side.
AfterMove AfterOpponentAnalysis(const gomoku::PositionAnalysis& opponent);

// The mark for a drop alone; the engine's own choice is Best whatever the drop (two searches
// of neighbouring positions never agree exactly).
records::MoveMark MarkForDrop(double drop, bool engineChoice);

// The review of `played`, made by the side that `before` analysed. `firstMover` tells which
// side that is, for the curve's point.
records::MoveReview ReviewMove(const gomoku::PositionAnalysis& before, const AfterMove& after,
                               records::Move played, bool firstMover);

records::Move ToRecordMove(gomoku::Pos pos);

}  // namespace analysis
