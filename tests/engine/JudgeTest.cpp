// The judge: the most recent stone wins exactly when it makes five or more
// in a row for its side (freestyle).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/Engine.h"

namespace gomoku {
namespace {

// Checks the win verdict on a table of positions. Line and operator+ build the stones already on
// the board, Cases pairs them with one last stone and the expected verdict, and the parameterised
// test places them in that order on a new engine. The order matters because the verdict depends on
// the most recent stone.
struct Stone {
    int x, y;
    Color c;
};

// n stones of colour c from (x, y) stepping (dx, dy).
std::vector<Stone> Line(int x, int y, int dx, int dy, int n, Color c) {
    std::vector<Stone> s;
    // With a step of (-1, 1), four stones from (10,2) are (10,2), (9,3), (8,4) and (7,5), so (6,6)
    // completes the five.
    for (int i = 0; i < n; ++i) s.push_back({x + i * dx, y + i * dy, c});
    return s;
}

std::vector<Stone> operator+(std::vector<Stone> a, const std::vector<Stone>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct JudgeCase {
    std::string name;
    std::vector<Stone> before;
    Stone last;
    bool wins;
};

std::vector<JudgeCase> Cases() {
    // The run through the last stone decides: SixInARow joins x = 2..4 and 6..7 at 5 and wins,
    // while BrokenLine reaches only 6..8 because 5 is empty.
    return {
        {"Row", Line(3, 7, 1, 0, 4, BLACK), {7, 7, BLACK}, true},
        {"RowCompletedInTheMiddle",
         Line(3, 7, 1, 0, 2, BLACK) + Line(6, 7, 1, 0, 2, BLACK),
         {5, 7, BLACK},
         true},
        {"Column", Line(9, 2, 0, 1, 4, WHITE), {9, 6, WHITE}, true},
        {"Diagonal", Line(2, 3, 1, 1, 4, BLACK), {6, 7, BLACK}, true},
        {"AntiDiagonal", Line(10, 2, -1, 1, 4, WHITE), {6, 6, WHITE}, true},
        {"SixInARow", Line(2, 5, 1, 0, 3, BLACK) + Line(6, 5, 1, 0, 2, BLACK), {5, 5, BLACK}, true},
        {"FourIsNotFive", Line(3, 7, 1, 0, 3, BLACK), {6, 7, BLACK}, false},
        {"BrokenLine", Line(3, 7, 1, 0, 2, BLACK) + Line(6, 7, 1, 0, 2, BLACK), {8, 7, BLACK}, false},
        {"OpponentStoneBreaksTheLine",
         Line(3, 7, 1, 0, 2, BLACK) + Line(6, 7, 1, 0, 2, BLACK) + Line(5, 7, 1, 0, 1, WHITE),
         {8, 7, BLACK},
         false},
        {"OtherColourDoesNotCount", Line(3, 7, 1, 0, 4, WHITE), {7, 7, BLACK}, false},
        {"EarlierFiveIsNotTheLastStone", Line(3, 7, 1, 0, 5, WHITE), {0, 0, BLACK}, false},
        {"LeftEdgeRow", Line(0, 0, 1, 0, 4, BLACK), {4, 0, BLACK}, true},
        {"RightEdgeColumn", Line(14, 10, 0, 1, 4, WHITE), {14, 9, WHITE}, true},
        {"CornerDiagonal", Line(0, 0, 1, 1, 4, BLACK), {4, 4, BLACK}, true},
        {"CornerAntiDiagonal", Line(14, 0, -1, 1, 4, BLACK), {10, 4, BLACK}, true},
        {"BottomRightCorner", Line(14, 14, -1, -1, 4, WHITE), {10, 10, WHITE}, true},
        {"FourAgainstTheEdge", Line(0, 14, 1, 0, 3, BLACK), {3, 14, BLACK}, false},
    };
}

class JudgeTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeTest, MostRecentStone) {
    const JudgeCase& c = GetParam();
    Engine engine(15, 1 << 16);
    // Colours are passed explicitly, so a case may place stones of one side only. A refused stone
    // ends the test before the verdict is read.
    for (const Stone& s : c.before) ASSERT_TRUE(engine.Place(s.x, s.y, s.c));
    ASSERT_TRUE(engine.Place(c.last.x, c.last.y, c.last.c));
    EXPECT_EQ(engine.IsWin(), c.wins);
    // Taking the stone back takes the verdict back with it.
    engine.Undo();
    ASSERT_TRUE(engine.Place(c.last.x, c.last.y, c.last.c));
    EXPECT_EQ(engine.IsWin(), c.wins);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, JudgeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<JudgeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gomoku
