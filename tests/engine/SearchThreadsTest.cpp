// Lazy SMP: with helper threads sharing the table the main search still
// answers legal, sensible moves and finds forced wins on its own (the root's
// threat searches switched off), within a node budget, never a clock.

#include <gtest/gtest.h>

#include "engine/api/Engine.h"
#include "engine/bench/BenchPositions.h"
#include "engine/bench/TacticsSuite.h"
#include "engine/threat/ThreatSearch.h"

namespace gomoku {
namespace {

SearchLimits MainSearchOnly(int threads, uint64_t nodes) {
    SearchLimits limits = LimitsForLevel(MAX_LEVEL, 0);
    limits.timeMs = 0;
    limits.maxNodes = nodes;
    limits.vcfDepth = 0;
    limits.vctDepth = 0;
    limits.defendVcf = false;
    limits.threads = threads;
    return limits;
}

TEST(SearchThreadsTest, TwoThreadsFindTheForcedWinsByFours) {
    for (const Tactic& t : TACTICS_SUITE) {
        if (std::string(t.name).rfind("Fours", 0) != 0) continue;
        SCOPED_TRACE(t.name);
        Engine engine(15, size_t(16) << 20);
        SetUpDiagram(engine, t.rows);
        Color me = engine.SideToMove();
        SearchResult r = engine.Think(MainSearchOnly(2, 2'000'000));
        ASSERT_EQ(r.decision, Decision::SEARCH);
        EXPECT_GE(r.score, WIN_THRESHOLD) << "move " << PosX(r.best) << "," << PosY(r.best);
        // The move keeps the win: after the forced block the fours still win.
        Board board = engine.GetBoard();
        board.Play(r.best, me);
        if (board.ThreatCount(me, T_FIVE) == 1) board.Play(board.FindThreat(me, T_FIVE), Opponent(me));
        ThreatSearch threats(board);
        EXPECT_TRUE(board.ThreatCount(me, T_FIVE) >= 2 || board.ThreatCount(me, T_FLEX4) ||
                    threats.FindVcf(me, 40, 5'000'000) != NO_POS);
    }
}

TEST(SearchThreadsTest, HelpersLeaveTheMoveLegalAndTheEngineReusable) {
    Engine engine(15, size_t(16) << 20);
    for (size_t i = 0; i < BENCH_POSITIONS.size(); ++i) {
        SCOPED_TRACE(i + 1);
        engine.NewGame(15);
        for (const auto& [x, y] : BENCH_POSITIONS[i]) engine.Play(x, y);
        int stones = engine.GetBoard().StoneCount();
        SearchResult r = engine.Think(MainSearchOnly(i % 2 ? 2 : 4, 60'000));
        ASSERT_NE(r.best, NO_POS);
        EXPECT_TRUE(engine.GetBoard().IsEmpty(r.best));
        EXPECT_GE(r.depth, 1);
        EXPECT_EQ(engine.GetBoard().StoneCount(), stones) << "the board changed";
        bool amongRootMoves = false;
        for (const RootMove& rm : r.rootMoves) amongRootMoves = amongRootMoves || rm.move == r.best;
        EXPECT_TRUE(amongRootMoves);
    }
    // A level-10 move through the engine's own thread setting.
    engine.SetSearchThreads(2);
    Pos move = engine.GenerateMove(MAX_LEVEL, 200);
    EXPECT_NE(move, NO_POS);
}

}  // namespace
}  // namespace gomoku
