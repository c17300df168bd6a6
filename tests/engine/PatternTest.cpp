// Line shapes read from a row of the board; '*' marks the empty crossing
// whose shape for black is checked. Then the shapes a crossing combines over
// its lines (four-three, double four, ...) and the value the evaluation gives them.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/board/Board.h"
#include "engine/search/Search.h"

namespace gomoku {
namespace {

struct LineCase {
    const char* row;  // 15 characters, row 7
    Pattern expected;
};

class LinePatternTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LinePatternTest, ShapeOfPlayingTheMarkedCrossing) {
    const LineCase& c = GetParam();
    Board board;
    Pos marked = NO_POS;
    for (int x = 0; x < 15; ++x) {
        Pos p = MakePos(x, 7);
        if (c.row[x] == 'X') board.Play(p, BLACK);
        if (c.row[x] == 'O') board.Play(p, WHITE);
        if (c.row[x] == '*') marked = p;
    }
    ASSERT_NE(marked, NO_POS);
    EXPECT_EQ(board.LinePatternAt(BLACK, marked, 0), c.expected) << c.row;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LinePatternTest,
    ::testing::Values(LineCase{"....XXXX*......", P_F5}, LineCase{"...XX*XX.......", P_F5},
                      LineCase{"..XXX*XX.......", P_F5},  // six wins in freestyle
                      LineCase{"....XXX*.......", P_F4}, LineCase{"...OXXX*.......", P_B4},
                      LineCase{"....XX*.X......", P_B4},    // broken four
                      LineCase{"...OXXX*O......", P_NONE},  // no room for five
                      LineCase{"XXX*...........", P_B4},    // the edge blocks like a stone
                      LineCase{"...........*XXX", P_B4}, LineCase{"....X.X*.......", P_F3},
                      LineCase{"...OX.X*.......", P_B3}, LineCase{".....X*........", P_F2},
                      LineCase{"......*........", P_F1},
                      LineCase{".O..*..O.......", P_B1},  // room for exactly one five
                      LineCase{".O.*..O........", P_NONE}, LineCase{"..XO*..........", P_B1}));

// A row and a column through the crossing (7,7), nine cells each centred on '*'.
struct CrossingCase {
    const char* name;
    const char* row;
    const char* column;
    Threat expected;
};

Board CrossingBoard(const CrossingCase& c) {
    Board board;
    for (int i = 0; i < 9; ++i) {
        int offset = i - 4;
        for (auto [cell, p] :
             {std::pair{c.row[i], MakePos(7 + offset, 7)}, std::pair{c.column[i], MakePos(7, 7 + offset)}}) {
            if (cell == 'X' && board.IsEmpty(p)) board.Play(p, BLACK);
            if (cell == 'O' && board.IsEmpty(p)) board.Play(p, WHITE);
        }
    }
    return board;
}

class CrossingThreatTest : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(CrossingThreatTest, CombinesTheLinesThroughTheCrossing) {
    const CrossingCase& c = GetParam();
    Board board = CrossingBoard(c);
    EXPECT_EQ(board.ThreatAt(BLACK, MakePos(7, 7)), c.expected) << c.row << " / " << c.column;
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, CrossingThreatTest,
    ::testing::Values(CrossingCase{"Five", "XXXX*....", ".........", T_FIVE},
                      CrossingCase{"OpenFour", ".XXX*....", ".........", T_FLEX4},
                      CrossingCase{"DoubleFour", "OXXX*....", "OXXX*....", T_FLEX4},
                      CrossingCase{"DoubleFourOnOneLine", "X.XX*.XX.", ".........", T_FLEX4},
                      CrossingCase{"FourThree", "OXXX*....", "..XX*....", T_43},
                      CrossingCase{"BrokenFourThree", "OX.X*X...", "...X*X...", T_43},
                      CrossingCase{"DoubleThree", "..XX*....", "...X*X...", T_33},
                      CrossingCase{"BlockedFour", "OXXX*....", ".........", T_B4},
                      CrossingCase{"BlockedFourAndBlockedThree", "OXXX*....", "OXX*.....", T_B4},
                      CrossingCase{"OpenThree", "..XX*....", ".........", T_F3},
                      CrossingCase{"BrokenThree", "..X.*X...", ".........", T_F3},
                      CrossingCase{"ThreeAndBlockedThree", "..XX*....", "OXX*.....", T_F3},
                      CrossingCase{"OpenTwo", "...X*....", ".........", T_TWO},
                      CrossingCase{"BlockedThree", "OXX*.....", ".........", T_TWO},
                      CrossingCase{"DeadFour", "OXXX*O...", ".........", T_NONE}),
    [](const ::testing::TestParamInfo<CrossingCase>& info) { return std::string(info.param.name); });

// The side to move cashes a four-three in before the opponent's shapes count:
// the same stones score far better for the side whose turn it is.
TEST(EvaluationTest, TheSideToMoveOwnsItsFourThree) {
    Board board = CrossingBoard({"", "OXXX*....", "..XX*....", T_43});
    // White's stones are all blocking ones: its counter-play is small.
    int blackToMove = Search::Evaluate(board, BLACK);
    int whiteToMove = Search::Evaluate(board, WHITE);
    EXPECT_GT(blackToMove, 1000);
    EXPECT_LT(whiteToMove, 0);
    EXPECT_GT(blackToMove + whiteToMove, 1000) << "a four-three waiting is worth far less than one to play";
}

}  // namespace
}  // namespace gomoku
