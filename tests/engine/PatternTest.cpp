// Line shapes read from a row of the board; '*' marks the empty crossing
// whose shape for black is checked.

#include <gtest/gtest.h>

#include "engine/board/Board.h"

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

}  // namespace
}  // namespace gomoku
