// The tactics suite at level 10: forced wins are carried through against a
// level-10 defender, and forced defences leave the opponent no continuous fours.

#include <gtest/gtest.h>

#include "engine/api/Engine.h"
#include "engine/bench/TacticsSuite.h"
#include "engine/threat/ThreatSearch.h"

namespace gomoku {
namespace {

// Short budgets keep the suite quick; the forced lines need far less.
constexpr int64_t ATTACKER_MS = 300;
constexpr int64_t DEFENDER_MS = 100;
constexpr int MAX_PLIES = 30;

class TacticsTest : public ::testing::TestWithParam<Tactic> {};

TEST_P(TacticsTest, SolvedAtLevelTen) {
  const Tactic& t = GetParam();
  Engine engine(15, size_t(16) << 20);
  engine.Seed(1);
  SetUpDiagram(engine, t.rows);
  Color me = engine.SideToMove();

  if (t.goal == Goal::DEFEND) {
    Pos move = engine.GenerateMove(10, ATTACKER_MS);
    ASSERT_NE(move, NO_POS);
    Board after = engine.GetBoard();
    ThreatSearch threats(after);
    EXPECT_EQ(threats.FindVcf(Opponent(me), 40, 5'000'000), NO_POS)
        << "move " << PosX(move) << "," << PosY(move) << " does not stop the continuous fours";
    return;
  }

  for (int ply = 0; ply < MAX_PLIES; ++ply) {
    bool attacking = engine.SideToMove() == me;
    Pos move = engine.GenerateMove(10, attacking ? ATTACKER_MS : DEFENDER_MS);
    ASSERT_NE(move, NO_POS);
    if (engine.IsWin()) {
      EXPECT_TRUE(attacking) << "the defender won";
      return;
    }
  }
  FAIL() << "no win within " << MAX_PLIES << " plies";
}

INSTANTIATE_TEST_SUITE_P(Suite, TacticsTest, ::testing::ValuesIn(TACTICS_SUITE),
                         [](const ::testing::TestParamInfo<Tactic>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gomoku
