// The time rules: a move's budget from the manager's clock, and when the
// deepening loop starts another iteration.

#include <gtest/gtest.h>

#include "engine/search/TimeManager.h"

namespace gomoku {
namespace {

// Checks two time decisions with tables of cases: how a clock becomes a soft and a hard limit, and
// whether another deepening iteration may start. The second table feeds finished iterations in
// order to a fresh TimeManager and then asks it once. All times are in milliseconds.
TEST(TimeManagerTest, BudgetForTurnFollowsTheClock) {
    const struct {
        const char* name;
        TurnClock clock;
        // The plain turn fits hard = 1000 - 60 = 940 and soft = 90 % of that, 846. With 10000 left
        // of the match, hard is (10000 - 60) / 5 = 1988, while soft is 9940 / 20 = 497 early and
        // 9940 / 12 = 828 late.
        int64_t soft, hard;
    } cases[] = {
        {"turn only: 90 % to start iterations, all but the margin", {1000, 0, -1, 0}, 846, 940},
        {"short turn: smaller margin", {100, 0, -1, 0}, 72, 80},
        {"turn 0 is as fast as possible", {0, 0, -1, 0}, 1, 10},
        {"turn shorter than the margin: the least that still answers", {10, 0, -1, 0}, 1, 5},
        {"time left without a match limit is ignored", {1000, 0, 100, 0}, 846, 940},
        {"match clock not yet told: the whole match is left", {5000, 180000, -1, 0}, 4446, 4940},
        {"match clock binds: a share of what is left", {30000, 60000, 10000, 40}, 497, 1988},
        {"late in the game fewer moves are expected", {30000, 60000, 10000, 120}, 828, 1988},
        {"match time nearly gone", {1000, 60000, 20, 50}, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimeBudget b = BudgetForTurn(c.clock);
        EXPECT_EQ(b.softMs, c.soft);
        EXPECT_EQ(b.hardMs, c.hard);
        EXPECT_LE(b.softMs, b.hardMs);
    }
    // A plain limit loses no margin: hard stays 2400 and soft is 70 % of it.
    EXPECT_EQ(BudgetForLimit(2400).softMs, 1680);
    EXPECT_EQ(BudgetForLimit(2400).hardMs, 2400);
    EXPECT_EQ(BudgetForLimit(0).hardMs, 0);  // no clock
}

TEST(TimeManagerTest, IterationsStartByStabilityAndScore) {
    struct Iteration {
        Pos best;
        int score;
        int64_t elapsedMs, iterationMs;
    };
    const struct {
        const char* name;
        TimeBudget budget;
        // A row is best move, score, time since the start and the iteration's own length. With {1,
        // 0, 300, 200}, 300 + 2 * 200 = 700 fits into 1000; with {1, 0, 450, 300}, 450 + 2 * 300 =
        // 1050 does not.
        std::vector<Iteration> iterations;
        int64_t askAtMs;
        bool starts;
    } cases[] = {
        {"no soft limit: starts when twice the last iteration fits",
         {0, 1000},
         {{1, 0, 300, 200}},
         300,
         true},
        {"no soft limit: not when it cannot finish", {0, 1000}, {{1, 0, 450, 300}}, 450, false},
        {"steady: before the soft limit",
         {400, 1000},
         {{1, 0, 10, 5}, {1, 0, 50, 40}, {1, 0, 200, 150}},
         390,
         true},
        {"steady: not after it", {400, 1000}, {{1, 0, 10, 5}, {1, 0, 50, 40}, {1, 0, 200, 150}}, 410, false},
        {"the best move just changed: more time",
         {400, 1000},
         {{1, 0, 10, 5}, {1, 0, 50, 40}, {2, 0, 200, 150}},
         600,
         true},
        {"the score dropped: more time",
         {400, 1000},
         {{1, 0, 10, 5}, {1, 0, 50, 40}, {1, -250, 200, 150}},
         700,
         true},
        {"one move dominates: less time",
         {400, 1000},
         {{1, 0, 1, 1},
          {1, 0, 2, 1},
          {1, 0, 4, 2},
          {1, 0, 8, 4},
          {1, 0, 16, 8},
          {1, 0, 32, 16},
          {1, 0, 64, 32}},
         300,
         false},
        {"never past the hard limit", {400, 1000}, {{1, 0, 10, 5}, {2, -900, 999, 500}}, 1000, false},
        {"no clock: always", {0, 0}, {{1, 0, 5000, 4000}}, 9000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, because stability is judged from the iterations it has been
        // told about.
        TimeManager tm(c.budget);
        int depth = 0;
        for (const Iteration& it : c.iterations)
            tm.OnIteration(++depth, it.best, it.score, it.elapsedMs, it.iterationMs);
        EXPECT_EQ(tm.ShouldStartIteration(c.askAtMs), c.starts) << "scale " << tm.Scale();
    }
}

}  // namespace
}  // namespace gomoku
