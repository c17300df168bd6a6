// Engine::Analyse on small constructed positions: proven wins and losses counted in the
// mover's own stones, the principal line as legal alternating play, quiet positions near an
// even chance, the edge positions (empty, full, after five, one crossing left) and the stop flag.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/Engine.h"
#include "engine/bench/TacticsSuite.h"
#include "engine/threat/ThreatSearch.h"

namespace gomoku {
namespace {

// Bounded by nodes, not by the clock, so the machine's load changes nothing.
AnalysisLimits Nodes(uint64_t nodes) {
    AnalysisLimits limits;
    limits.timeMs = 0;
    limits.maxNodes = nodes;
    return limits;
}

std::string Describe(const PositionAnalysis& a) {
    std::string s = "score " + std::to_string(a.score) + " win " + std::to_string(a.winInMoves) + " loss " +
                    std::to_string(a.lossInMoves) + " line";
    for (Pos p : a.line) s += " " + std::to_string(PosX(p)) + "," + std::to_string(PosY(p));
    return s;
}

// Replays the line from the analysed position: every move legal, sides alternating from
// the side to move, no five before the end, and a proven result ending exactly on the five
// of the stone it counts.
void ExpectPlayableLine(const Engine& engine, const PositionAnalysis& a) {
    Board board = engine.GetBoard();
    Color side = engine.SideToMove();
    ASSERT_FALSE(a.line.empty()) << Describe(a);
    EXPECT_EQ(a.line.front(), a.best);
    for (size_t i = 0; i < a.line.size(); ++i) {
        Pos m = a.line[i];
        ASSERT_TRUE(board.Contains(PosX(m), PosY(m)) && board.IsEmpty(m))
            << "move " << i << ": " << Describe(a);
        ASSERT_FALSE(board.LastMoveWon()) << "move " << i << " after a five: " << Describe(a);
        board.Play(m, side);
        side = Opponent(side);
    }
    if (a.winInMoves > 0) {
        EXPECT_EQ(a.line.size(), size_t(2 * a.winInMoves - 1)) << Describe(a);
        EXPECT_TRUE(board.LastMoveWon()) << Describe(a);
    }
    if (a.lossInMoves > 0) {
        EXPECT_EQ(a.line.size(), size_t(2 * a.lossInMoves)) << Describe(a);
        EXPECT_TRUE(board.LastMoveWon()) << Describe(a);
    }
}

struct ProvenCase {
    const char* name;
    std::vector<std::string> rows;  // 'X' black, 'O' white; equal counts: black to move
    int winIn;
    int lossIn;
};

const std::vector<ProvenCase> PROVEN_CASES = {
    {"FiveNext",
     {
         "O.............O",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         ".....XXXX......",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "O.............O",
     },
     1,
     0},
    {"OpenFour",
     {
         "O.............O",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "......XXX......",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "..............O",
     },
     2,
     0},
    {"FourThree",
     {
         // (7,7) makes a four on the row and an open three on the column
         "O.............O",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...OXXX........",
         ".......X.......",
         ".......X.......",
         "...............",
         "...............",
         "...............",
         "...............",
         "O.............O",
     },
     3,
     0},
    {"TwoFoursAgainst",
     {
         "X.............X",
         "...............",
         "..OOOO.........",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "X.............X",
     },
     0,
     1},
    {"TwoThreesAgainst",
     {
         // white's two open threes: black stops one, white opens the other
         "X......X......X",
         "...............",
         "..OOO..........",
         "...............",
         "...............",
         "...............",
         "...............",
         "X..............",
         "..........O....",
         "..........O....",
         "..........O....",
         "...............",
         "...............",
         "...............",
         "X.............X",
     },
     0,
     2},
    {"FourToBlockThenLost",
     {
         // black must block white's four; white's open three then wins
         "X.............X",
         "...............",
         "XOOOO..........",
         "...............",
         "...............",
         "...............",
         "...............",
         "..........O....",
         "..........O....",
         "..........O....",
         "...............",
         "...............",
         "..X............",
         "...............",
         "X..X..........X",
     },
     0,
     2},
};

class ProvenTest : public ::testing::TestWithParam<ProvenCase> {};

TEST_P(ProvenTest, CountsTheMoversStones) {
    const ProvenCase& c = GetParam();
    Engine engine(15, size_t(16) << 20);
    SetUpDiagram(engine, c.rows);
    PositionAnalysis a = engine.Analyse(Nodes(200'000));
    EXPECT_EQ(a.winInMoves, c.winIn) << Describe(a);
    EXPECT_EQ(a.lossInMoves, c.lossIn) << Describe(a);
    EXPECT_DOUBLE_EQ(a.winChance, c.winIn ? 1.0 : 0.0);
    EXPECT_EQ(a.score > 0, c.winIn > 0);
    ExpectPlayableLine(engine, a);
}

INSTANTIATE_TEST_SUITE_P(Positions, ProvenTest, ::testing::ValuesIn(PROVEN_CASES),
                         [](const ::testing::TestParamInfo<ProvenCase>& info) {
                             return std::string(info.param.name);
                         });

// Wins by continuous fours of several moves: the count is the shortest, as the threat search
// confirms (no continuous fours with two fours fewer), and it drops by one along the line.
TEST(AnalysisTest, ContinuousFoursCountTheShortestWin) {
    const std::pair<const char*, int> cases[] = {{"Fours1", 7}, {"Fours2", 9}, {"Fours3", 7}};
    Engine engine(15, size_t(16) << 20);
    for (const auto& [name, stones] : cases) {
        SCOPED_TRACE(name);
        const Tactic* tactic = nullptr;
        for (const Tactic& t : TACTICS_SUITE)
            if (std::string(t.name) == name) tactic = &t;
        ASSERT_NE(tactic, nullptr);
        SetUpDiagram(engine, tactic->rows);
        Color me = engine.SideToMove();
        PositionAnalysis a = engine.Analyse(Nodes(500'000));
        EXPECT_EQ(a.winInMoves, stones) << Describe(a);
        ExpectPlayableLine(engine, a);

        // The threat search agrees there are continuous fours, and none that win with two
        // stones fewer (k fours win with k + 1 stones, or k + 2 through an open four).
        Board board = engine.GetBoard();
        ThreatSearch threats(board);
        EXPECT_NE(threats.FindVcf(me, stones - 1, 5'000'000), NO_POS);
        EXPECT_EQ(threats.FindVcf(me, stones - 3, 5'000'000), NO_POS);

        // Along the line, after each of our stones and the longest defence, one stone fewer
        // is needed, down to the five.
        std::vector<Pos> line = a.line;
        for (int left = stones - 1; left >= 1; --left) {
            size_t played = size_t(2 * (stones - left));
            engine.Place(PosX(line[played - 2]), PosY(line[played - 2]), me);
            engine.Place(PosX(line[played - 1]), PosY(line[played - 1]), Opponent(me));
            EXPECT_EQ(engine.Analyse(Nodes(500'000)).winInMoves, left) << "after " << played << " moves";
        }
    }
}

// The forced defences of the tactics suite stop the opponent's continuous fours, but every
// move still loses to fours and threes: the analysis proves the loss.
TEST(AnalysisTest, LostDefencesAreProven) {
    Engine engine(15, size_t(16) << 20);
    for (const Tactic& t : TACTICS_SUITE) {
        if (t.goal != Goal::DEFEND) continue;
        SCOPED_TRACE(t.name);
        SetUpDiagram(engine, t.rows);
        PositionAnalysis a = engine.Analyse(Nodes(1'000'000));
        EXPECT_GT(a.lossInMoves, 0) << Describe(a);
        EXPECT_DOUBLE_EQ(a.winChance, 0);
        ExpectPlayableLine(engine, a);
    }
}

TEST(AnalysisTest, QuietOpeningIsNearEvenWithASensibleLine) {
    Engine engine(15, size_t(16) << 20);
    // Black's second stone two crossings off diagonally: neither side has a shape yet. (Most
    // three-stone openings favour black, as the first move does in self-play.)
    for (auto opening : {std::vector<std::pair<int, int>>{{7, 7}, {8, 7}, {5, 5}}}) {
        engine.NewGame(15);
        for (auto [x, y] : opening) engine.Play(x, y);
        PositionAnalysis a = engine.Analyse(Nodes(200'000));
        EXPECT_GT(a.winChance, 0.35) << Describe(a);
        EXPECT_LT(a.winChance, 0.65) << Describe(a);
        EXPECT_EQ(a.winInMoves + a.lossInMoves, 0);
        EXPECT_GE(a.line.size(), 4u) << Describe(a);
        EXPECT_GT(a.depth, 4);
        ExpectPlayableLine(engine, a);
        // The moves stay with the fight: every stone of the line lands near the others.
        for (Pos m : a.line)
            EXPECT_TRUE(std::abs(PosX(m) - 7) <= 5 && std::abs(PosY(m) - 7) <= 5) << Describe(a);
    }
}

TEST(AnalysisTest, EmptyBoardOpensInTheCentre) {
    Engine engine(15, size_t(16) << 20);
    PositionAnalysis a = engine.Analyse(Nodes(100'000));
    EXPECT_EQ(a.best, MakePos(7, 7));
    EXPECT_GE(a.line.size(), 2u);
    // The first move is an edge, not a win.
    EXPECT_GT(a.winChance, 0.5);
    EXPECT_LT(a.winChance, 0.95);
    EXPECT_EQ(a.winInMoves, 0);
    ExpectPlayableLine(engine, a);
    EXPECT_EQ(engine.GetBoard().StoneCount(), 0);  // nothing recorded
}

// A 5x5 board filled without a five: the colour of (x, y) repeats every four crossings along
// rows and diagonals and alternates down the columns.
Color DrawColour(int x, int y) {
    return (x + 2 * y) % 4 < 2 ? BLACK : WHITE;
}

TEST(AnalysisTest, EndedAndForcedPositions) {
    Engine engine;
    // A full board: nothing to play, an even chance.
    engine.NewGame(5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) engine.Place(x, y, DrawColour(x, y));
    ASSERT_TRUE(engine.GetBoard().IsFull());
    ASSERT_FALSE(engine.IsWin());
    PositionAnalysis full = engine.Analyse({});
    EXPECT_EQ(full.best, NO_POS);
    EXPECT_TRUE(full.line.empty());
    EXPECT_DOUBLE_EQ(full.winChance, 0.5);

    // One crossing left: it is the move, and the game is drawn.
    engine.Undo();
    PositionAnalysis one = engine.Analyse({});
    EXPECT_EQ(one.best, MakePos(4, 4));
    EXPECT_EQ(one.line, std::vector<Pos>{MakePos(4, 4)});
    EXPECT_EQ(one.score, 0);
    EXPECT_DOUBLE_EQ(one.winChance, 0.5);

    // After a five: no move, and the side to move has lost (counted as already over).
    engine.NewGame(15);
    for (int x = 0; x < 5; ++x) {
        engine.Place(x, 0, BLACK);
        if (x < 4) engine.Place(x, 2, WHITE);
    }
    ASSERT_TRUE(engine.IsWin());
    PositionAnalysis over = engine.Analyse({});
    EXPECT_EQ(over.best, NO_POS);
    EXPECT_TRUE(over.line.empty());
    EXPECT_DOUBLE_EQ(over.winChance, 0);
    EXPECT_EQ(over.winInMoves + over.lossInMoves, 0);
}

TEST(AnalysisTest, StopFlagEndsTheAnalysisWithItsBestSoFar) {
    Engine engine(15, size_t(16) << 20);
    for (auto [x, y] : {std::pair{7, 7}, {8, 8}, {8, 6}, {6, 8}, {7, 9}, {9, 7}}) engine.Play(x, y);
    AnalysisLimits limits = Nodes(uint64_t(1) << 40);  // far more than any test waits for
    std::atomic<bool> stop{true};
    limits.stop = &stop;
    // Raised before the call: a legal move at once.
    PositionAnalysis early = engine.Analyse(limits);
    ASSERT_NE(early.best, NO_POS);
    EXPECT_TRUE(engine.GetBoard().IsEmpty(early.best));
    EXPECT_LT(early.nodes, 100'000u);

    // Raised during the search: it returns with a move from the iterations it finished.
    stop = false;
    PositionAnalysis during;
    std::thread worker([&] { during = engine.Analyse(limits); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    worker.join();
    ASSERT_NE(during.best, NO_POS);
    EXPECT_GE(during.depth, 1);  // at least one iteration finished in 100 ms, even on a busy machine
    ExpectPlayableLine(engine, during);
}

TEST(AnalysisTest, WinChanceIsALogisticOfTheScore) {
    EXPECT_DOUBLE_EQ(WinChance(0), 0.5);
    EXPECT_NEAR(WinChance(int(WIN_CHANCE_SCALE)) + WinChance(-int(WIN_CHANCE_SCALE)), 1.0, 1e-12);
    EXPECT_NEAR(WinChance(int(WIN_CHANCE_SCALE)), 1 / (1 + std::exp(-1.0)), 1e-9);
    EXPECT_LT(WinChance(100), WinChance(200));
    EXPECT_DOUBLE_EQ(WinChance(WIN - 5), 1);
    EXPECT_DOUBLE_EQ(WinChance(-(WIN - 6)), 0);
}

}  // namespace
}  // namespace gomoku
