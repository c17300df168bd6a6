#include "engine/search/TimeManager.h"

#include <algorithm>

namespace gomoku {
namespace {

// The answer crosses a pipe and the manager's own clock: keep a spare, less on short turns.
constexpr int64_t MAX_MARGIN_MS = 60;
constexpr int64_t MIN_MARGIN_MS = 20;
// "As fast as possible": the moves the rules decide, then a first shallow look.
constexpr int64_t FASTEST_HARD_MS = 10;
constexpr int64_t MIN_HARD_MS = 5;
// Without other information, no iteration starts past this share of the hard
// limit (the scale below moves it). An iteration started late may be cut at
// the hard limit, but its first moves, searched deeper, still count. A level's
// time also sets how long a player waits, so it keeps more in hand; a
// tournament's time per move is lost unless spent.
constexpr double LEVEL_SOFT_SHARE = 0.7;
constexpr double TURN_SOFT_SHARE = 0.9;
// With a match clock: the moves a game still needs, guessed from the stones on the board.
constexpr int MOVES_LEFT_MAX = 30;
constexpr int MOVES_LEFT_MIN = 12;
// Never more of the match's remaining time on one move, nor more than this many soft limits.
constexpr double MATCH_HARD_SHARE = 0.2;
constexpr int64_t HARD_OVER_SOFT = 4;
// The next iteration is expected to cost this many times the last one.
constexpr int64_t ITERATION_GROWTH = 2;
// A drop of the score by this much between iterations means trouble the search has just seen.
constexpr int SCORE_DROP = 60;
constexpr int SCORE_DROP_LARGE = 200;

int64_t Margin(int64_t ms) {
    return std::clamp(ms / 6, MIN_MARGIN_MS, MAX_MARGIN_MS);
}

}  // namespace

TimeBudget BudgetForLimit(int64_t limitMs) {
    if (limitMs <= 0) return {};
    return {std::max<int64_t>(1, int64_t(limitMs * LEVEL_SOFT_SHARE)), limitMs};
}

TimeBudget BudgetForTurn(const TurnClock& clock) {
    if (clock.turnMs == 0) return {1, FASTEST_HARD_MS};
    int64_t hard = clock.turnMs > 0 ? clock.turnMs - Margin(clock.turnMs) : INT64_MAX;
    int64_t soft = hard == INT64_MAX ? INT64_MAX : int64_t(hard * TURN_SOFT_SHARE);
    if (clock.matchMs > 0) {
        int64_t left = clock.leftMs < 0 ? clock.matchMs : clock.leftMs;
        if (left <= Margin(left) + MIN_HARD_MS) return {1, MIN_HARD_MS};
        left -= Margin(left);
        int movesLeft = std::clamp(MOVES_LEFT_MAX - clock.stones / 4, MOVES_LEFT_MIN, MOVES_LEFT_MAX);
        int64_t matchSoft = std::max<int64_t>(1, left / movesLeft);
        int64_t matchHard = std::min<int64_t>(int64_t(left * MATCH_HARD_SHARE), matchSoft * HARD_OVER_SOFT);
        soft = std::min(soft, matchSoft);
        hard = std::min(hard, std::max(matchHard, matchSoft));
    }
    if (hard == INT64_MAX) return {};  // no limit at all: think until told to stop
    hard = std::max(hard, MIN_HARD_MS);
    return {std::clamp<int64_t>(soft, 1, hard), hard};
}

void TimeManager::OnIteration(int depth, Pos best, int score, int64_t elapsedMs, int64_t iterationMs) {
    instability *= 0.5;
    if (lastDepth > 0 && best != lastBest) {
        instability += 1.0;
        stableIterations = 0;
    } else {
        ++stableIterations;
    }
    scoreDrop = lastDepth > 0 ? std::max(0, lastScore - score) : 0;
    lastBest = best;
    lastScore = score;
    lastDepth = depth;
    lastIterationMs = iterationMs;
}

double TimeManager::Scale() const {
    double scale = 1.0 + 0.6 * instability;
    if (scoreDrop >= SCORE_DROP_LARGE)
        scale *= 1.8;
    else if (scoreDrop >= SCORE_DROP)
        scale *= 1.35;
    // One move has held through many iterations with no sign of trouble.
    if (stableIterations >= 6 && scoreDrop < SCORE_DROP && instability < 0.1) scale *= 0.7;
    return std::clamp(scale, 0.5, 2.5);
}

bool TimeManager::ShouldStartIteration(int64_t elapsedMs) const {
    if (budget.hardMs <= 0) return true;
    if (elapsedMs >= budget.hardMs) return false;
    if (budget.softMs <= 0) return elapsedMs + lastIterationMs * ITERATION_GROWTH <= budget.hardMs;
    return elapsedMs < int64_t(budget.softMs * Scale());
}

}  // namespace gomoku
