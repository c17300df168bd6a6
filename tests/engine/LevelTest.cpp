// Weak levels make mistakes, but only plausible ones: every move stays next
// to the stones already on the board.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/api/Engine.h"

namespace gomoku {
namespace {

bool NextToAStone(const Board& board, Pos move) {
    for (int i = 0; i < board.StoneCount() - 1; ++i) {
        Pos s = board.MoveAt(i);
        if (std::abs(PosX(s) - PosX(move)) <= 2 && std::abs(PosY(s) - PosY(move)) <= 2) return true;
    }
    return false;
}

TEST(LevelTest, MistakesStayNearThePlay) {
    for (int level : {1, 2, 3}) {
        for (uint64_t seed = 0; seed < 4; ++seed) {
            Engine engine(15, 1 << 20);
            engine.Seed(seed);
            engine.Play(7, 7);
            for (int ply = 0; ply < 40 && !engine.IsWin(); ++ply) {
                Pos move = engine.GenerateMove(level, 0);
                ASSERT_NE(move, NO_POS);
                EXPECT_TRUE(NextToAStone(engine.GetBoard(), move))
                    << "level " << level << " played " << PosX(move) << "," << PosY(move);
            }
        }
    }
}

TEST(LevelTest, WeakLevelsDoNotAlwaysPlayTheBestMove) {
    // From the same position, a level with mistakes answers differently over seeds.
    std::set<Pos> answers;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        Engine engine(15, 1 << 20);
        engine.Seed(seed);
        for (auto [x, y] : {std::pair{7, 7}, {8, 8}, {8, 6}, {6, 8}}) engine.Play(x, y);
        answers.insert(engine.GenerateMove(2, 0));
    }
    EXPECT_GT(answers.size(), 1u);
}

}  // namespace
}  // namespace gomoku
