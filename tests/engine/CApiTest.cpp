// The C entry points as the game calls them: the record, the calls outside
// the usual order, and Free while a search runs on another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/api/GomokuEngine.h"

namespace {

constexpr int32_t Pack(int x, int y) {
    return (y << 16) | x;
}
constexpr int32_t NO_MOVE = -1;

bool IsCrossing(int32_t move) {
    int x = move & 0xFFFF, y = move >> 16;
    return move >= 0 && x < 15 && y < 15;
}

// Black plays (x0..x0+4, 7) while white answers along `whiteRow`. Returns
// the IsWin answers after each black stone.
std::vector<int32_t> BlackRowAgainstWhiteRow(int x0, int whiteRow = 0) {
    std::vector<int32_t> verdicts;
    for (int i = 0; i < 5; ++i) {
        HumanGo(x0 + i, 7);
        verdicts.push_back(IsWin());
        if (i < 4) HumanGo(i * 2, whiteRow);
    }
    return verdicts;
}

class CApiTest : public ::testing::Test {
protected:
    void SetUp() override { NewGame(15, 1); }
    void TearDown() override { Free(); }
};

TEST_F(CApiTest, TestEchoesItsArgument) {
    EXPECT_EQ(test(42), 42);
}

TEST_F(CApiTest, StonesAlternateAndOnlyTheFifthStoneWins) {
    EXPECT_EQ(BlackRowAgainstWhiteRow(3), (std::vector<int32_t>{0, 0, 0, 0, 1}));
}

TEST_F(CApiTest, GetMoveRecordsAStoneForTheSideToMove) {
    HumanGo(7, 7);
    int32_t reply = GetMove(2, 20);
    ASSERT_TRUE(IsCrossing(reply));
    EXPECT_NE(reply, Pack(7, 7));
    // Black is to move again: its row still wins on the fifth stone, so the
    // reply took white's turn and did not land on row 3.
    for (int x = 2; x < 6; ++x) {
        HumanGo(x, 3);
        EXPECT_EQ(IsWin(), 0);
        HumanGo(x, 12);
    }
    HumanGo(6, 3);
    EXPECT_EQ(IsWin(), (reply >> 16) == 3 ? 0 : 1);
}

TEST_F(CApiTest, GetMoveTakesAWinInOneAtEveryLevel) {
    for (int level : {2, 3, 4, 6, 8, 10}) {
        NewGame(15, 1);
        for (int x = 3; x < 7; ++x) {
            HumanGo(x, 2);  // black
            HumanGo(x, 9);  // white
        }
        // Both sides have an open four; black, to move, must win rather than block.
        int32_t move = GetMove(level, 20);
        EXPECT_TRUE(move == Pack(2, 2) || move == Pack(7, 2)) << "level " << level;
        EXPECT_EQ(IsWin(), 1) << "level " << level;
    }
}

TEST_F(CApiTest, GetMoveBlocksAFourAtEveryLevel) {
    const int black[][2] = {{2, 4}, {0, 14}, {14, 14}, {0, 0}};
    const int white[][2] = {{3, 4}, {4, 4}, {5, 4}, {6, 4}};
    for (int level : {2, 3, 4, 6, 8, 10}) {
        NewGame(15, 1);
        for (int i = 0; i < 4; ++i) {
            HumanGo(black[i][0], black[i][1]);
            HumanGo(white[i][0], white[i][1]);
        }
        EXPECT_EQ(GetMove(level, 20), Pack(7, 4)) << "level " << level;
        EXPECT_EQ(IsWin(), 0);
    }
}

TEST_F(CApiTest, UndoTwiceTakesBackOneStoneOfEachSide) {
    HumanGo(3, 7);
    HumanGo(0, 0);
    HumanGo(4, 7);
    HumanGo(0, 1);
    Undo();
    Undo();
    // (4,7) is free again and black is to move: the row from 4 still wins on its fifth stone.
    EXPECT_EQ(BlackRowAgainstWhiteRow(4, 14).back(), 1);
}

TEST_F(CApiTest, InvalidHumanGoIsIgnored) {
    HumanGo(3, 7);
    HumanGo(-1, 0);
    HumanGo(15, 3);
    HumanGo(3, 70000);
    HumanGo(3, 7);  // taken
    // None of these counted: white is still to move.
    HumanGo(0, 0);
    for (int x = 4; x < 8; ++x) {
        HumanGo(x, 7);
        if (x < 7) HumanGo(x - 2, 0);
    }
    EXPECT_EQ(IsWin(), 1);
}

TEST_F(CApiTest, UndoOnAnEmptyRecordDoesNothing) {
    Undo();
    Undo();
    EXPECT_EQ(IsWin(), 0);
    EXPECT_EQ(BlackRowAgainstWhiteRow(3).back(), 1);
}

TEST_F(CApiTest, GetMoveOnAFullBoardReturnsNoMove) {
    // Columns paired two by two and shifted each row: no five anywhere.
    std::vector<std::pair<int, int>> black, white;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) ((x / 2 + y) % 2 == 0 ? black : white).push_back({x, y});
    ASSERT_EQ(black.size(), 113u);
    for (size_t i = 0; i < black.size(); ++i) {
        HumanGo(black[i].first, black[i].second);
        ASSERT_EQ(IsWin(), 0);
        if (i < white.size()) HumanGo(white[i].first, white[i].second);
    }
    EXPECT_EQ(GetMove(10, 20), NO_MOVE);
    EXPECT_EQ(GetMove(2, 20), NO_MOVE);
    Undo();
    EXPECT_EQ(GetMove(2, 20), Pack(black.back().first, black.back().second));
}

TEST_F(CApiTest, CallsWithoutAGameAreHarmless) {
    Free();
    HumanGo(7, 7);
    Undo();
    EXPECT_EQ(IsWin(), 0);
    EXPECT_EQ(GetMove(10, 20), NO_MOVE);
    Free();
    NewGame(15, 1);
    EXPECT_EQ(GetMove(2, 20), Pack(7, 7));  // a fresh record: the first stone goes in the centre
}

TEST_F(CApiTest, NewGameAfterFreeStartsAFreshRecord) {
    HumanGo(3, 7);
    HumanGo(0, 0);
    Free();
    NewGame(15, 1);
    EXPECT_EQ(BlackRowAgainstWhiteRow(3), (std::vector<int32_t>{0, 0, 0, 0, 1}));
}

TEST_F(CApiTest, LevelsOutOfRangeAreClamped) {
    HumanGo(7, 7);
    for (int32_t level : {-5, 0, 1}) {
        int32_t move = GetMove(level, 0);
        ASSERT_TRUE(IsCrossing(move)) << level;
        Undo();
    }
    // The strongest levels, on a move the rules decide so the test stays quick.
    for (int x = 3; x < 7; ++x) {
        HumanGo(x, 0);   // white
        HumanGo(x, 14);  // black
    }
    // White, to move, has an open four on row 0.
    for (int32_t level : {11, 1000, -1}) {
        int32_t move = GetMove(level, -3);
        EXPECT_TRUE(move == Pack(2, 0) || move == Pack(7, 0)) << level;
        Undo();
    }
}

TEST_F(CApiTest, FreeDuringASearchStopsItAndLeavesTheLibraryUsable) {
    const int stones[][2] = {{7, 7}, {8, 8}, {8, 6}, {6, 8}, {7, 9}, {9, 7}};
    for (auto& s : stones) HumanGo(s[0], s[1]);
    for (int round = 0; round < 3; ++round) {
        std::atomic<int32_t> answer{-2};
        std::thread worker([&] { answer = GetMove(10, 20); });
        std::this_thread::sleep_for(std::chrono::milliseconds(30 * round));
        Free();
        worker.join();
        // Either the search finished on the old record or it found no game.
        EXPECT_TRUE(answer == NO_MOVE || IsCrossing(answer)) << answer;
        NewGame(15, 1);
        for (auto& s : stones) HumanGo(s[0], s[1]);
    }
    EXPECT_TRUE(IsCrossing(GetMove(2, 20)));
}

TEST_F(CApiTest, ManyNewGameFreeCycles) {
    for (int i = 0; i < 200; ++i) {
        NewGame(15, 1);
        HumanGo(7, 7);
        if (i % 50 == 0) {
            ASSERT_TRUE(IsCrossing(GetMove(2, 20)));
        }
        Free();
    }
}

}  // namespace
