#pragma once
// How long a move may think. A budget has two limits: past the soft one no
// new iteration starts (stretched while the search is unsure, shrunk when one
// move dominates), and the hard one stops the search wherever it is.

#include <cstdint>

#include "engine/board/Types.h"

namespace gomoku {

struct TimeBudget {
    int64_t softMs = 0;  // 0: start an iteration only when it is expected to end before hardMs
    int64_t hardMs = 0;  // 0: no clock
};

// A tournament manager's clock for one move, in milliseconds.
struct TurnClock {
    int64_t turnMs = 5000;  // per move; 0 means as fast as possible
    int64_t matchMs = 0;    // for the whole match; 0: no match limit
    int64_t leftMs = -1;    // of the match; negative: not told (the whole match is left)
    int stones = 0;         // on the board, to guess how many moves remain
};

// Budget for one move of a tournament game: the turn limit less a margin for
// the answer to arrive, and with a match clock a share of what is left.
TimeBudget BudgetForTurn(const TurnClock& clock);
// Budget when only an upper bound on the answer is given (a level's time).
TimeBudget BudgetForLimit(int64_t limitMs);

// Decides between iterations of the deepening loop whether another one starts.
class TimeManager {
public:
    explicit TimeManager(TimeBudget budget) : budget(budget) {}

    // After a completed iteration: its best move and score, the time spent so far
    // and in this iteration.
    void OnIteration(int depth, Pos best, int score, int64_t elapsedMs, int64_t iterationMs);
    bool ShouldStartIteration(int64_t elapsedMs) const;
    // The factor the soft limit is stretched by now (1: nominal).
    double Scale() const;

private:
    TimeBudget budget;
    Pos lastBest = NO_POS;
    int lastScore = 0;
    int lastDepth = 0;
    int64_t lastIterationMs = 0;
    int stableIterations = 0;  // iterations in a row with the same best move
    double instability = 0;    // grows when the best move changes, decays each iteration
    int scoreDrop = 0;         // of the last iteration against the one before
};

}  // namespace gomoku
