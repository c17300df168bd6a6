// The root's defence against the opponent's wins by fours and threes: it drops
// only moves the threat search proves lost, keeps every answer of a must-defend
// position, leaves quiet positions alone; and a threat search reused across
// positions answers exactly as a fresh one (its caches do not leak).

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/bench/PositionSuite.h"
#include "engine/search/MoveGen.h"
#include "engine/search/ThreatDefence.h"
#include "engine/threat/ThreatSearch.h"

namespace gomoku {
namespace {

constexpr int VCT_DEPTH = 8;
constexpr int VCF_DEPTH = 12;
constexpr uint64_t PROOF_NODES = 1'000'000;

ThreatDefenceLimits TestLimits() {
    ThreatDefenceLimits limits;
    limits.vctDepth = VCT_DEPTH;
    limits.vcfDepth = VCF_DEPTH;
    limits.passNodes = 20'000;
    limits.moveNodes = 2'000;
    limits.maxMoveNodes = 128'000;
    return limits;
}

std::vector<SuitePosition> MustDefend() {
    return LoadSuite(std::string(ENGINE_DATA) + "/must_defend.txt");
}

std::vector<RootMove> RootMoves(const Board& board, Color me) {
    std::vector<Pos> moves;
    EXPECT_EQ(GenerateMoves(board, me, moves), MoveSet::ALL);
    std::vector<RootMove> rootMoves;
    for (Pos m : moves) rootMoves.push_back({m, 0});
    return rootMoves;
}

bool Contains(const std::vector<RootMove>& moves, Pos m) {
    return std::any_of(moves.begin(), moves.end(), [&](const RootMove& rm) { return rm.move == m; });
}

void PlaySuiteMoves(Board& board, const SuitePosition& p) {
    board.Reset(15);
    Color side = BLACK;
    for (const auto& [x, y] : p.moves) {
        board.Play(MakePos(x, y), side);
        side = Opponent(side);
    }
}

// Must-defend positions (lines of the suite file) that level 10 lost before the defence.
TEST(ThreatDefenceTest, DropsOnlyLostMovesAndKeepsEveryAnswer) {
    std::vector<SuitePosition> suite = MustDefend();
    for (int line : {19, 44, 55, 60, 66, 72, 74}) {
        auto p =
            std::find_if(suite.begin(), suite.end(), [&](const SuitePosition& s) { return s.line == line; });
        ASSERT_NE(p, suite.end());
        SCOPED_TRACE("must_defend.txt:" + std::to_string(line));
        Engine engine(15, size_t(1) << 20);
        ASSERT_TRUE(SetUpSuitePosition(engine, *p));
        Board board = engine.GetBoard();
        Color me = engine.SideToMove();
        std::vector<RootMove> all = RootMoves(board, me), kept = all;

        ThreatDefence defence(board, me, nullptr, TestLimits());
        ASSERT_TRUE(defence.Start(kept, ThreatDefence::Clock::time_point::max(),
                                  ThreatDefence::Clock::time_point::max()));
        EXPECT_LT(kept.size(), all.size());
        for (const auto& [x, y] : p->answers) EXPECT_TRUE(Contains(kept, MakePos(x, y))) << x << "," << y;
        for (const RootMove& rm : all) {
            if (Contains(kept, rm.move)) continue;
            board.Play(rm.move, me);
            ThreatSearch proof(board);
            EXPECT_NE(proof.FindVct(Opponent(me), VCT_DEPTH, VCF_DEPTH, PROOF_NODES), NO_POS)
                << "dropped " << PosX(rm.move) << "," << PosY(rm.move) << " is not lost";
            board.Undo();
        }
    }
}

TEST(ThreatDefenceTest, QuietPositionKeepsEveryMove) {
    Engine engine(15, size_t(1) << 20);
    for (auto [x, y] : {std::pair{7, 7}, {8, 8}, {6, 8}, {8, 6}}) ASSERT_TRUE(engine.Play(x, y));
    Board board = engine.GetBoard();
    std::vector<RootMove> moves = RootMoves(board, engine.SideToMove()), kept = moves;
    ThreatDefence defence(board, engine.SideToMove(), nullptr, TestLimits());
    EXPECT_FALSE(defence.Start(kept, ThreatDefence::Clock::time_point::max(),
                               ThreatDefence::Clock::time_point::max()));
    EXPECT_EQ(kept.size(), moves.size());
    EXPECT_FALSE(defence.Refutes(kept[0].move, ThreatDefence::Clock::time_point::max()));
}

// One search object checks many positions at the root: what it learnt in one must
// not change its answer or its work in the next.
TEST(ThreatSearchTest, ReusedSearchAnswersAsAFreshOne) {
    std::vector<SuitePosition> suite = MustDefend();
    Board board;
    ThreatSearch reused(board), keeping(board);
    keeping.KeepCaches(true);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE("must_defend.txt:" + std::to_string(suite[i].line));
        PlaySuiteMoves(board, suite[i]);
        for (Color attacker : {BLACK, WHITE}) {
            ThreatSearch fresh(board);
            Pos expected = fresh.FindVct(attacker, VCT_DEPTH, VCF_DEPTH, 50'000);
            for (int repeat = 0; repeat < 2; ++repeat) {  // the second time it has seen them all
                EXPECT_EQ(reused.FindVct(attacker, VCT_DEPTH, VCF_DEPTH, 50'000), expected);
                EXPECT_EQ(reused.Nodes(), fresh.Nodes());
            }
            // Kept caches belong to one attacker: the other one's search starts afresh.
            keeping.FindVct(Opponent(attacker), VCT_DEPTH, VCF_DEPTH, 50'000);
            EXPECT_EQ(keeping.FindVct(attacker, VCT_DEPTH, VCF_DEPTH, 50'000), expected);
            EXPECT_EQ(keeping.Nodes(), fresh.Nodes());
        }
    }
}

}  // namespace
}  // namespace gomoku
