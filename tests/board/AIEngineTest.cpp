// The engine bridge: packing, the fields it passes, missing entry points, and the real library.
#include <gtest/gtest.h>

#include "board/AIEngine.h"
#include "tests/board/FakeEngine.h"

namespace {

class AIEngineTest : public ::testing::Test {
protected:
    void SetUp() override { fake_engine::Install(); }
    void TearDown() override { AIEngine::UseLibrary(); }
};

TEST_F(AIEngineTest, UnpacksMoves) {
    struct Case {
        std::int32_t packed;
        AIMove move;
    } cases[] = {{458759, {7, 7}}, {14, {14, 0}}, {0, {0, 0}}, {PackMove(3, 14), {3, 14}}};
    for (auto& c : cases) EXPECT_EQ(AIEngine::IntToAIMove(c.packed), c.move) << c.packed;
    EXPECT_EQ(PackMove(0, 0), 0);
}

TEST_F(AIEngineTest, PassesEngineKindLevelAndTime) {
    AIEngine::SetEngine(1);
    AIEngine::InitGame(15);
    AIEngine::SetDifficultyLevel(8);
    EXPECT_EQ(AIEngine::currentLevel, 8);
    EXPECT_EQ(AIEngine::currentTime, 20);
    AIEngine::HumanMove(7, 7, true);
    AIEngine::GetAIMove();
    EXPECT_EQ(fake_engine::Calls(),
              (std::vector<std::string>{"NewGame 15 1", "HumanGo 7 7", "GetMove 8 20"}));
    EXPECT_TRUE(AIEngine::IsAvailable());
}

TEST_F(AIEngineTest, MissingEntryPointIsReportedAndHarmless) {
    EngineEntryPoints partial;  // nothing but NewGame
    partial.NewGame = [](std::int32_t, std::int32_t) {};
    AIEngine::UseEntryPoints(partial);
    EXPECT_FALSE(AIEngine::IsAvailable());
    EXPECT_EQ(AIEngine::GetAIMoveInt(), AIEngine::NO_MOVE);
    EXPECT_FALSE(AIEngine::IsWin());
    AIEngine::HumanGo(1, 1);
    AIEngine::Undo();
    AIEngine::Free();
}

// The library the build puts beside this test: the whole order of calls of a short match.
TEST_F(AIEngineTest, RealLibraryPlaysAndJudges) {
    AIEngine::UseLibrary();
    ASSERT_TRUE(AIEngine::IsAvailable()) << "libGomokuEngine.so is built into the same bin/ folder";
    AIEngine::aiType = 1;
    AIEngine::InitGame(15);
    AIEngine::SetDifficultyLevel(2);
    for (int x = 3; x < 7; ++x) AIEngine::HumanGo(x, 0), AIEngine::HumanGo(x, 5);
    EXPECT_FALSE(AIEngine::IsWin());
    AIEngine::HumanGo(7, 0);
    EXPECT_TRUE(AIEngine::IsWin());
    AIEngine::Undo();
    EXPECT_FALSE(AIEngine::IsWin());
    AIMove move = AIEngine::GetAIMove();  // the side to move is the first player again
    EXPECT_GE(move.x, 0);
    EXPECT_LT(move.x, 15);
    EXPECT_GE(move.y, 0);
    EXPECT_LT(move.y, 15);
    AIEngine::Free();
}

}  // namespace
