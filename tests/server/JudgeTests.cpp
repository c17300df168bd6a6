#include "server/game/Board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GomokuServer {
namespace {

// A row picture: 'x' own stones, 'o' opponent stones, '.' empty; the row sits
// on y = 7 starting at column `start`, and the stone at `last` is the move judged.
struct LineCase {
    const char* name;
    std::string row;
    int start;
    int last;  // index into row
    bool blockedRule;
    bool wins;
};

class LineJudge : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineJudge, JudgesTheLastStone) {
    const auto& c = GetParam();
    Board board;
    for (int i = 0; i < int(c.row.size()); ++i) {
        if (c.row[i] == 'x') board.Place(c.start + i, 7, 1);
        if (c.row[i] == 'o') board.Place(c.start + i, 7, 2);
    }
    EXPECT_EQ(IsWinningMove(board, c.start + c.last, 7, c.blockedRule), c.wins) << c.row;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LineJudge,
    ::testing::Values(LineCase{"four", "xxxx", 3, 3, false, false},
                      LineCase{"five", "xxxxx", 3, 4, false, true},
                      LineCase{"five_from_middle", "xxxxx", 3, 2, false, true},
                      LineCase{"six_free_rule", "xxxxxx", 3, 5, false, true},
                      LineCase{"broken_five", "xx.xxx", 3, 5, false, false},
                      LineCase{"blocked_five_free_rule", "oxxxxxo", 3, 3, false, true},
                      LineCase{"blocked_rule_open_five", ".xxxxx.", 3, 3, true, true},
                      LineCase{"blocked_rule_one_end_blocked", "oxxxxx.", 3, 3, true, true},
                      LineCase{"blocked_rule_both_ends_blocked", "oxxxxxo", 3, 3, true, false},
                      LineCase{"blocked_rule_six_is_no_win", "xxxxxx", 3, 5, true, false},
                      LineCase{"blocked_rule_seven_is_no_win", "xxxxxxx", 3, 3, true, false},
                      LineCase{"blocked_rule_left_edge_not_a_block", "xxxxxo", 0, 2, true, true},
                      LineCase{"blocked_rule_right_edge_not_a_block", "oxxxxx", 9, 5, true, true},
                      LineCase{"edge_five_free_rule", "xxxxx", 10, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Judge, FindsDiagonalsAndColumns) {
    Board board;
    for (int i = 0; i < 5; ++i) board.Place(2 + i, 2 + i, 1);   // main diagonal
    for (int i = 0; i < 5; ++i) board.Place(10, 4 + i, 2);      // column
    for (int i = 0; i < 4; ++i) board.Place(3 + i, 13 - i, 1);  // anti-diagonal, four only
    EXPECT_TRUE(IsWinningMove(board, 4, 4, false));
    EXPECT_TRUE(IsWinningMove(board, 10, 8, true));
    EXPECT_FALSE(IsWinningMove(board, 6, 10, false));
    board.Place(7, 9, 1);
    EXPECT_TRUE(IsWinningMove(board, 7, 9, false));
}

TEST(Judge, CornerDiagonalUnderBlockedRule) {
    // Five from the corner: one end is the board edge, the other an opponent stone.
    Board board;
    for (int i = 0; i < 5; ++i) board.Place(i, i, 1);
    board.Place(5, 5, 2);
    EXPECT_TRUE(IsWinningMove(board, 0, 0, true));
}

TEST(Board, TakeBackRestoresTheCrossing) {
    Board board;
    board.Place(7, 7, 1);
    board.Place(8, 7, 2);
    EXPECT_EQ(board.TakeBack().x, 8);
    EXPECT_TRUE(board.IsFree(8, 7));
    EXPECT_FALSE(board.IsFree(7, 7));
    EXPECT_FALSE(board.IsFree(15, 0));
    EXPECT_FALSE(board.IsFree(-1, 3));
}

}  // namespace
}  // namespace GomokuServer
