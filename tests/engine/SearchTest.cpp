// The main search's move-ordering memory: history scores stay bounded over a
// game and fade with every move, so old cut-offs stop steering the ordering.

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

}  // namespace
}  // namespace gomoku
