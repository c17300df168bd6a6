// The computer's turn: the weak pause, the strong worker thread and its hand-off, undo during
// the pause, leaving the scene mid-search, and the computer opening or winning.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "data/GameData.h"
#include "match/SelectOpponentDialog.h"
#include "platform/app/Runtime.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "tests/board/GameSceneFixture.h"

namespace {

using ComputerTurnTest = GameSceneTest;

// Waits (real time, the frame clock stands still) for the worker's search to end, then runs
// the two frames in which the answer is delivered.
bool DeliverWorkerAnswer(BoardManager* board, size_t stones) {
    for (int i = 0; i < 5000 && BoardManager::IsSearching(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    platform::Runtime::RunFrames(2);
    return board->State.size() >= stones;
}

TEST_F(ComputerTurnTest, WeakLevelAnswersAfterEightTenthsWithTheHudOn) {
    StartSinglePlayer(1);  // level 3
    RunSeconds(1.1);
    Tap(7, 7);
    bool hudAlwaysOn = true;
    int frames = 0;
    while (Board()->State.size() < 2 && frames < 120) {
        RunFrames(1);
        ++frames;
        hudAlwaysOn = hudAlwaysOn && Ui()->IsHUDEnabled();
    }
    // The player's stone was placed in the last frame of Tap (the release).
    EXPECT_EQ(frames, 48) << "0.8 s at 60 frames per second";
    EXPECT_TRUE(hudAlwaysOn);
    EXPECT_EQ(Board()->chessToAction, ChessGroup::Red);
    EXPECT_TRUE(fake_engine::HasCall("GetMove 3 20"));
}

TEST_F(ComputerTurnTest, StrongLevelDisablesTheHudForTheWaitAndTheSearch) {
    StartSinglePlayer(5);  // level 10
    RunSeconds(1.1);
    fake_engine::Get().answers = {PackMove(0, 0)};  // (0, 0) packs to 0 and must be delivered
    fake_engine::Get().holdSearch = true;
    Tap(7, 7);
    EXPECT_FALSE(Ui()->IsHUDEnabled());
    RunSeconds(0.95);
    EXPECT_EQ(fake_engine::Get().searches.load(), 0) << "the search starts one second after the stone";
    EXPECT_FALSE(Ui()->IsHUDEnabled());
    RunSeconds(0.1);
    for (int i = 0; i < 5000 && fake_engine::Get().searches.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(fake_engine::Get().searches.load(), 1);
    RunSeconds(0.5);  // searching
    EXPECT_EQ(Board()->State.size(), 1u);
    EXPECT_FALSE(Ui()->IsHUDEnabled());
    fake_engine::Get().holdSearch = false;
    ASSERT_TRUE(DeliverWorkerAnswer(Board(), 2));
    EXPECT_EQ(StoneAt(0, 0), 2);
    EXPECT_TRUE(Ui()->IsHUDEnabled());
    EXPECT_EQ(Board()->chessToAction, ChessGroup::Red);
    EXPECT_EQ(BoardManager::staticAIMove.load(), BoardManager::AI_MOVE_NONE);
}

TEST_F(ComputerTurnTest, UndoDuringTheWeakPauseTakesBackBothSides) {
    StartSinglePlayer(0);  // level 2
    RunSeconds(1.1);
    fake_engine::Get().answers = {PackMove(1, 1), PackMove(2, 2), PackMove(3, 3)};
    Tap(7, 7);
    RunSeconds(1);  // computer at (1, 1)
    Tap(8, 8);
    RunSeconds(1);  // computer at (2, 2)
    Tap(9, 9);
    RunSeconds(0.3);  // inside the pause after the player's third stone
    ASSERT_EQ(Board()->State.size(), 5u);
    Ui()->OnUndoButton();
    EXPECT_EQ(Board()->State.size(), 3u);
    EXPECT_EQ(StoneAt(9, 9), 0);
    EXPECT_EQ(StoneAt(2, 2), 0);
    RunSeconds(1);  // the pending answer still comes, for the side still to move
    EXPECT_EQ(Board()->State.size(), 4u);
    EXPECT_EQ(Board()->State.back()->chessGroup, ChessGroup::Blue);
    EXPECT_EQ(Board()->chessToAction, ChessGroup::Red);
}

TEST_F(ComputerTurnTest, LeavingDuringTheSearchNeitherCrashesNorLeaksTheMove) {
    StartSinglePlayer(4);  // level 8
    RunSeconds(1.1);
    fake_engine::Get().holdSearch = true;
    Tap(7, 7);
    RunSeconds(1.1);
    for (int i = 0; i < 5000 && fake_engine::Get().searches.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(fake_engine::Get().searches.load(), 1);
    platform::SceneManager::LoadSceneNow("game");  // Free releases the held search
    RunFrames(3);
    EXPECT_TRUE(fake_engine::HasCall("Free"));
    EXPECT_EQ(BoardManager::staticAIMove.load(), BoardManager::AI_MOVE_NONE);
    EXPECT_TRUE(GameData::GetData().savedGame.lastSaveGame.empty()) << "the computer was to move";
    ASSERT_NE(Board(), nullptr);
    EXPECT_TRUE(Board()->State.empty()) << "the abandoned answer never reaches the new board";
}

// The scene left while a strong answer is still coming or already waits in the slot: the next
// board never sees it. With the real library, Free meets a search that is really running.
TEST_F(ComputerTurnTest, StrongAnswerNeverReachesTheNextBoard) {
    struct Case {
        const char* name;
        bool realEngine;
        bool answerWaiting;
    } cases[] = {
        {"answer already in the slot", false, true},
        {"real engine, left mid-search", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useRealEngine = c.realEngine;
        StartSinglePlayer(5);  // level 10
        RunSeconds(1.1);
        // The fake holds its answer until no frame can run between its end and the leaving.
        if (!c.realEngine) fake_engine::Get().holdSearch = true;
        Tap(7, 7);
        RunSeconds(1.05);  // the search has started
        if (c.answerWaiting) {
            for (int i = 0; i < 5000 && fake_engine::Get().searches.load() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            fake_engine::Get().holdSearch = false;
            for (int i = 0; i < 5000 && BoardManager::IsSearching(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_NE(BoardManager::staticAIMove.load(), BoardManager::AI_MOVE_NONE);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_TRUE(BoardManager::IsSearching()) << "a level-10 answer takes longer";
        }
        ASSERT_EQ(Board()->State.size(), 1u);
        ASSERT_TRUE(platform::SceneManager::LoadSceneNow("game"));
        RunFrames(3);
        EXPECT_FALSE(BoardManager::IsSearching());
        EXPECT_EQ(BoardManager::staticAIMove.load(), BoardManager::AI_MOVE_NONE);
        ASSERT_NE(Board(), nullptr);
        EXPECT_TRUE(Board()->State.empty());
        EXPECT_TRUE(Ui()->selectOpponentDialog->GetGameObject()->ActiveSelf()) << "nothing was saved";
    }
}

// A new game during a strong search stops the search before waiting for its thread: the fake
// holds its answer until it is stopped, so only a raised stop flag lets the join return.
TEST_F(ComputerTurnTest, NewGameStopsARunningSearchBeforeJoiningIt) {
    GameData::GetData().whoMoveFirst = 2;  // the player opens every game
    StartSinglePlayer(5);                  // level 10
    RunSeconds(1.1);
    fake_engine::Get().holdSearch = true;
    Tap(7, 7);
    RunSeconds(1.05);
    for (int i = 0; i < 5000 && fake_engine::Get().searches.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(BoardManager::IsSearching());

    // Should the search not be stopped, this lets it go after a while so the test can fail.
    std::atomic<bool> done{false}, letGo{false};
    std::thread safety([&] {
        for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!done) letGo = true, fake_engine::Get().holdSearch = false;
    });
    Ui()->NewGame();
    done = true;
    safety.join();
    fake_engine::Get().holdSearch = false;
    EXPECT_FALSE(letGo.load()) << "the join waited for the search to end by itself";
    EXPECT_FALSE(BoardManager::IsSearching());

    // Free stopped the search; the next game starts a fresh record.
    std::vector<std::string> calls = fake_engine::Calls();
    auto freed = std::find(calls.begin(), calls.end(), "Free");
    ASSERT_NE(freed, calls.end());
    EXPECT_NE(std::find(freed, calls.end(), "NewGame 15 1"), calls.end()) << "NewGame after Free";
    RunFrames(3);
    EXPECT_TRUE(Board()->State.empty()) << "the stopped search delivers nothing";
    EXPECT_EQ(BoardManager::staticAIMove.load(), BoardManager::AI_MOVE_NONE);
    RunSeconds(1.1);
    Tap(7, 7);
    EXPECT_EQ(StoneAt(7, 7), 1);
    EXPECT_EQ(fake_engine::Get().record.size(), 1u) << "the engine's record holds only the new game";
}

TEST_F(ComputerTurnTest, ComputerOpensAStrongMatchWithoutTheWait) {
    GameData::GetData().whoMoveFirst = 1;
    StartSinglePlayer(2);  // level 4
    double started = platform::Time::time;
    ASSERT_TRUE(DeliverWorkerAnswer(Board(), 1));
    EXPECT_LT(platform::Time::time - started, 0.1) << "no one-second wait when the computer opens";
    EXPECT_EQ(Board()->State[0]->chessGroup, ChessGroup::Blue);
    EXPECT_EQ(Board()->chessToAction, ChessGroup::Red);
}

TEST_F(ComputerTurnTest, ComputerWinShowsTheLoss) {
    StartSinglePlayer(0);
    RunSeconds(1.1);
    fake_engine::Get().answers = {PackMove(0, 14), PackMove(1, 14), PackMove(2, 14), PackMove(3, 14),
                                  PackMove(4, 14)};
    for (int y = 0; y < 5 && !Board()->isLost; ++y) {
        Tap(7, y * 2);
        RunSeconds(1);
    }
    EXPECT_TRUE(Board()->isLost);
    EXPECT_TRUE(Board()->isPause);
    EXPECT_TRUE(IsShown("HUD/Results/LostText"));
    EXPECT_EQ(Ui()->opponent.score->GetText(), "1");
}

}  // namespace
