// The tactics suite at level 10: forced wins are carried through against a
// level-10 defender, and forced defences leave the opponent no continuous fours.

#include <gtest/gtest.h>

#include "engine/api/Engine.h"
#include "engine/bench/TacticsSuite.h"
#include "engine/threat/ThreatSearch.h"

namespace gomoku {
namespace {

// Level 10's searches bounded by nodes instead of the clock, so the result
// does not depend on the machine's load; the forced lines need far less.
constexpr uint64_t ATTACKER_NODES = 300'000;
constexpr uint64_t DEFENDER_NODES = 100'000;
constexpr int MAX_PLIES = 40;

Pos PlayLevelTen(Engine& engine, uint64_t nodes) {
    SearchLimits limits = LimitsForLevel(10, 0);
    limits.timeMs = 0;
    limits.maxNodes = nodes;
    Pos move = engine.Think(limits).best;
    if (move != NO_POS) engine.Place(PosX(move), PosY(move), engine.SideToMove());
    return move;
}

class TacticsTest : public ::testing::TestWithParam<Tactic> {};

TEST_P(TacticsTest, SolvedAtLevelTen) {
    const Tactic& t = GetParam();
    Engine engine(15, size_t(16) << 20);
    SetUpDiagram(engine, t.rows);
    Color me = engine.SideToMove();

    if (t.goal == Goal::DEFEND) {
        Pos move = PlayLevelTen(engine, ATTACKER_NODES);
        ASSERT_NE(move, NO_POS);
        Board after = engine.GetBoard();
        ThreatSearch threats(after);
        EXPECT_EQ(threats.FindVcf(Opponent(me), 40, 5'000'000), NO_POS)
            << "move " << PosX(move) << "," << PosY(move) << " does not stop the continuous fours";
        return;
    }

    for (int ply = 0; ply < MAX_PLIES; ++ply) {
        bool attacking = engine.SideToMove() == me;
        Pos move = PlayLevelTen(engine, attacking ? ATTACKER_NODES : DEFENDER_NODES);
        ASSERT_NE(move, NO_POS);
        if (engine.IsWin()) {
            EXPECT_TRUE(attacking) << "the defender won";
            return;
        }
    }
    FAIL() << "no win within " << MAX_PLIES << " plies";
}

INSTANTIATE_TEST_SUITE_P(Suite, TacticsTest, ::testing::ValuesIn(TACTICS_SUITE),
                         [](const ::testing::TestParamInfo<Tactic>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gomoku
