// The main search's move-ordering memory: history scores stay bounded over a
// game and fade with every move, so old cut-offs stop steering the ordering.
// And the weak levels still play to win.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/api/Engine.h"
#include "engine/bench/BenchPositions.h"
#include "engine/search/Search.h"

namespace gomoku {
namespace {

int MaxHistory(const Search& search, const Board& board) {
    int most = 0;
    for (Pos q : board.AllCrossings())
        for (Color c : {BLACK, WHITE}) most = std::max(most, search.HistoryScore(c, q));
    return most;
}

TEST(HistoryTest, StaysBoundedOverALongGame) {
    Search search(size_t(1) << 20);
    Board board;
    board.Play(MakePos(7, 7), BLACK);
    Color side = WHITE;
    SearchLimits limits;
    limits.maxNodes = 20'000;
    int peak = 0;
    for (int move = 0; move < 60 && !board.LastMoveWon() && !board.IsFull(); ++move) {
        SearchResult r = search.Think(board, side, limits);
        ASSERT_NE(r.best, NO_POS);
        peak = std::max(peak, MaxHistory(search, board));
        board.Play(r.best, side);
        side = Opponent(side);
    }
    EXPECT_GT(peak, 0) << "no cut-off was ever recorded";
    EXPECT_LE(peak, Search::HISTORY_MAX);
}

TEST(HistoryTest, FadesWithEveryMove) {
    Search search(size_t(1) << 20);
    Board board;
    for (auto [x, y] : BENCH_POSITIONS[0]) board.Play(MakePos(x, y), board.StoneCount() % 2 ? WHITE : BLACK);
    Color side = board.StoneCount() % 2 ? WHITE : BLACK;
    SearchLimits limits;
    limits.maxNodes = 50'000;
    search.Think(board, side, limits);
    Pos strongest = NO_POS;
    int score = 0;
    for (Pos q : board.AllCrossings())
        if (search.HistoryScore(side, q) > score) strongest = q, score = search.HistoryScore(side, q);
    ASSERT_NE(strongest, NO_POS);

    // A move the rules decide (a five to make) searches nothing, yet the history ages.
    Board five;
    for (int x = 0; x < 4; ++x) five.Play(MakePos(x, 0), BLACK), five.Play(MakePos(x, 2), WHITE);
    search.Think(five, BLACK, limits);
    EXPECT_EQ(search.HistoryScore(side, strongest), score / 2);
}

// Against an opponent who only plays on the edge, every level makes five within 16 moves,
// mistakes included: an evaluation whose weak shapes count against their owner once
// left levels 2 to 4 drifting.
TEST(LevelPlayTest, WeakLevelsBuildTowardsFive) {
    const int edge[16][2] = {{0, 0}, {14, 0}, {0, 14}, {14, 14}, {2, 0}, {12, 0}, {0, 12}, {14, 12},
                             {4, 0}, {10, 0}, {0, 10}, {14, 10}, {0, 4}, {14, 4}, {4, 14}, {10, 14}};
    for (int level : {2, 3, 4})
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            Engine engine(15, size_t(1) << 20);
            engine.Seed(seed);
            bool won = false;
            for (const auto& [x, y] : edge) {
                engine.Play(x, y);
                Pos m = engine.GenerateMove(level, 0);
                ASSERT_NE(m, NO_POS);
                engine.Play(PosX(m), PosY(m));
                if ((won = engine.IsWin())) break;
            }
            EXPECT_TRUE(won) << "level " << level << " seed " << seed;
        }
}

}  // namespace
}  // namespace gomoku
