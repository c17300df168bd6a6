// Board state and moves in the real game scene: restore, damaged saves, undo, the first
// mover of following games, what leaving the scene saves, stone skins, wins.
#include "data/GameData.h"
#include "data/LanguageManager.h"
#include "match/SelectOpponentDialog.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "shell/MsgDialog.h"
#include "tests/board/GameSceneFixture.h"

namespace {

constexpr int RED = 1, BLUE = 2;

using BoardMovesTest = GameSceneTest;

void SaveMatch(std::vector<std::int32_t> moves, bool meFirst, int level) {
    SavedGameData& saved = GameData::GetData().savedGame;
    saved.lastSaveGame = std::move(moves);
    saved.isMeMoveFirst = meFirst;
    saved.AIPerson = level;
    saved.AIType = 1;
    saved.meTime = 61;
    saved.meScore = 2;
    saved.oppScore = 1;
    GameData::GetData().Save();
}

TEST_F(BoardMovesTest, RestoresThreeStonesWithTheComputerFirst) {
    SaveMatch({PackMove(7, 7), PackMove(8, 7), PackMove(7, 8)}, false, 3);
    StartScene(ChessMode::SinglePlayer);

    EXPECT_EQ(StoneAt(7, 7), BLUE);
    EXPECT_EQ(StoneAt(8, 7), RED);
    EXPECT_EQ(StoneAt(7, 8), BLUE);
    EXPECT_EQ(Board()->State.size(), 3u);
    EXPECT_EQ(Board()->chessToAction, ChessGroup::Red);
    EXPECT_EQ(Board()->whoMoveFirst, ChessGroup::Blue);
    EXPECT_EQ(fake_engine::Calls(),
              (std::vector<std::string>{"NewGame 15 1", "HumanGo 7 7", "HumanGo 8 7", "HumanGo 7 8"}));
    // The saved opponent (level 3 = slot 1), clocks and counters come back.
    EXPECT_EQ(AIEngine::currentLevel, 3);
    EXPECT_EQ(Ui()->opponent.name->GetText(), Ui()->selectOpponentDialog->name[1]->GetText());
    EXPECT_FALSE(Ui()->opponent.name->GetText().empty());
    EXPECT_EQ(Ui()->opponent.avatar->texture, Ui()->selectOpponentDialog->avatar[1]->texture);
    EXPECT_EQ(Ui()->me.time->GetText(), "01:01");
    EXPECT_EQ(Ui()->me.score->GetText(), "2");
    EXPECT_EQ(Ui()->opponent.score->GetText(), "1");
    EXPECT_FALSE(Ui()->selectOpponentDialog->GetGameObject()->ActiveSelf());

    // The hold ends one second after the start; the player may then move.
    RunSeconds(1.1);
    Tap(9, 9);
    EXPECT_EQ(StoneAt(9, 9), RED);
}

TEST_F(BoardMovesTest, DiscardsDamagedSavedMatchWithOneLogLine) {
    struct Case {
        std::vector<std::int32_t> moves;
        bool meFirst;
    } damaged[] = {
        {{PackMove(7, 7), PackMove(7, 7)}, true},   // the same crossing twice
        {{PackMove(15, 0), PackMove(1, 1)}, true},  // off the board
        {{PackMove(3, 20), PackMove(1, 1)}, true},
        {{-5, PackMove(1, 1)}, true},
        {{PackMove(7, 7)}, true},  // the computer would be to move
        {{PackMove(7, 7), PackMove(8, 8)}, false},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(::testing::PrintToString(c.moves) + (c.meFirst ? ", player first" : ", computer first"));
        const auto& [moves, meFirst] = c;
        TearDown();
        SetUp();
        SaveMatch(moves, meFirst, 4);
        std::vector<std::string> lines;
        auto previous = platform::Debug::SetSink([&lines](std::string_view, std::string_view line) {
            if (line.find("Saved match") != std::string_view::npos) lines.emplace_back(line);
        });
        StartScene(ChessMode::SinglePlayer);
        platform::Debug::SetSink(previous);

        EXPECT_EQ(lines.size(), 1u);
        EXPECT_TRUE(Board()->State.empty());
        EXPECT_TRUE(GameData::GetData().savedGame.lastSaveGame.empty());
        EXPECT_TRUE(Ui()->selectOpponentDialog->GetGameObject()->ActiveSelf())
            << "a new match is offered instead";
        EXPECT_EQ(fake_engine::CountCalls("HumanGo"), 0);
    }
}

// A whole board without five: colour A where (x + 2y) mod 4 is 0 or 1 (runs of two at most in
// every direction; 113 A, 112 B), listed A, B, A, ... so that A is the first mover.
std::vector<std::int32_t> FullBoardWithoutFive() {
    std::vector<std::int32_t> a, b, moves;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) ((x + 2 * y) % 4 < 2 ? a : b).push_back(PackMove(x, y));
    for (size_t i = 0; i < a.size(); ++i) {
        moves.push_back(a[i]);
        if (i < b.size()) moves.push_back(b[i]);
    }
    return moves;
}

// Player first: the player on row 0, the computer on row 5, then whatever `tail` adds.
std::vector<std::int32_t> FourEach(std::vector<std::int32_t> tail) {
    std::vector<std::int32_t> moves;
    for (int x = 0; x < 4; ++x) moves.insert(moves.end(), {PackMove(x, 0), PackMove(x, 5)});
    moves.insert(moves.end(), tail.begin(), tail.end());
    return moves;
}

// A saved match comes back only with a free crossing and no five on the board; a finished
// one is dropped, from the settings too, with one log line.
TEST_F(BoardMovesTest, ResumesOnlyASavedMatchThatCanGoOn) {
    std::vector<std::int32_t> full = FullBoardWithoutFive();
    std::vector<std::int32_t> oneFree(full.begin(), full.end() - 1);  // player first: the last A is gone
    struct Case {
        const char* name;
        std::vector<std::int32_t> moves;
        bool meFirst;
        const char* logged;  // nullptr: resumed
    } cases[] = {
        {"one free crossing, no five", oneFree, true, nullptr},
        {"two stones", {PackMove(7, 7), PackMove(8, 8)}, true, nullptr},
        {"full board, no five", full, false, "the board is full"},
        {"five for the player", FourEach({PackMove(4, 0), PackMove(10, 10)}), true,
         "the player already has five"},
        {"five for the computer", FourEach({PackMove(10, 10), PackMove(4, 5)}), true,
         "the computer already has five"},
        {"five made before the last stones",
         FourEach({PackMove(4, 0), PackMove(9, 9), PackMove(10, 10), PackMove(11, 11)}), true,
         "the player already has five"},
        {"five for the computer, computer first",
         {PackMove(0, 0), PackMove(9, 9), PackMove(1, 0), PackMove(10, 9), PackMove(2, 0), PackMove(11, 9),
          PackMove(3, 0), PackMove(12, 9), PackMove(4, 0)},
         false,
         "the computer already has five"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SaveMatch(c.moves, c.meFirst, 4);
        std::vector<std::string> lines;
        auto previous = platform::Debug::SetSink([&lines](std::string_view, std::string_view line) {
            if (line.find("Saved match") != std::string_view::npos) lines.emplace_back(line);
        });
        StartScene(ChessMode::SinglePlayer);
        RunSeconds(1.1);
        platform::Debug::SetSink(previous);

        if (!c.logged) {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(Board()->State.size(), c.moves.size());
            EXPECT_EQ(Board()->chessToAction, Board()->meChess);
            EXPECT_FALSE(Board()->isPause || Board()->isLost) << "the player may move";
            EXPECT_EQ(GameData::GetData().savedGame.lastSaveGame, c.moves);
            continue;
        }
        EXPECT_EQ(lines.size(), 1u);
        if (!lines.empty()) EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_TRUE(Board()->State.empty());
        EXPECT_EQ(fake_engine::CountCalls("HumanGo"), 0);
        EXPECT_TRUE(Ui()->selectOpponentDialog->GetGameObject()->ActiveSelf())
            << "a new match is offered instead";
        GameData::Unload();  // read back from the settings store
        EXPECT_TRUE(GameData::GetData().savedGame.lastSaveGame.empty());
    }
}

TEST_F(BoardMovesTest, UndoNeedsThreeStonesAndKeepsTheSideToMove) {
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    Tap(7, 7);
    Tap(8, 8);
    Ui()->OnUndoButton();
    EXPECT_EQ(Board()->State.size(), 2u) << "two stones: nothing to undo";
    Tap(9, 9);
    ASSERT_EQ(Board()->State.size(), 3u);
    Ui()->OnUndoButton();
    EXPECT_EQ(Board()->State.size(), 1u);
    EXPECT_EQ(StoneAt(7, 7), RED);
    EXPECT_EQ(StoneAt(8, 8), 0);
    EXPECT_EQ(Board()->chessToAction, ChessGroup::Blue);
    EXPECT_EQ(fake_engine::CountCalls("Undo"), 2);
    EXPECT_EQ(Board()->LastMoveMark->GetTransform()->localPosition, BoardManager::CrossingPosition(7, 7));
}

TEST_F(BoardMovesTest, FirstMoverOfFollowingGames) {
    struct Case {
        int setting;
        std::vector<ChessGroup> openers;
    } cases[] = {
        {0, {ChessGroup::Red, ChessGroup::Blue, ChessGroup::Red, ChessGroup::Blue}},
        {1, {ChessGroup::Blue, ChessGroup::Blue, ChessGroup::Blue}},
        {2, {ChessGroup::Red, ChessGroup::Red, ChessGroup::Red}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("setting " + std::to_string(c.setting));
        TearDown();
        SetUp();
        GameData::GetData().whoMoveFirst = c.setting;
        StartScene(ChessMode::TwoPlayer);
        std::vector<ChessGroup> seen = {Board()->whoMoveFirst};
        while (seen.size() < c.openers.size()) {
            Ui()->NewGame();
            EXPECT_EQ(Board()->chessToAction, Board()->whoMoveFirst);
            seen.push_back(Board()->whoMoveFirst);
        }
        EXPECT_EQ(seen, c.openers);
        EXPECT_EQ(fake_engine::CountCalls("NewGame"), static_cast<int>(c.openers.size()));
    }
}

TEST_F(BoardMovesTest, LeavingTheSceneSavesOnlyOnThePlayersTurn) {
    // The player's turn in single-player mode: the moves are saved, oldest first.
    StartSinglePlayer(1);
    RunSeconds(1.1);
    Tap(7, 7);
    RunSeconds(1);  // the level-3 answer
    ASSERT_EQ(Board()->State.size(), 2u);
    std::int32_t computer = PackMove(Board()->State[1]->chessModel.x, Board()->State[1]->chessModel.y);
    platform::SceneManager::LoadSceneNow("game");
    EXPECT_EQ(GameData::GetData().savedGame.lastSaveGame,
              (std::vector<std::int32_t>{PackMove(7, 7), computer}));
    EXPECT_TRUE(GameData::GetData().savedGame.isMeMoveFirst);
    EXPECT_EQ(GameData::GetData().savedGame.AIPerson, 3);
    EXPECT_EQ(GameData::GetData().savedGame.AIType, 1);
}

TEST_F(BoardMovesTest, LeavingTheSceneSavesNothingOtherwise) {
    // AfterWinOverAnEarlierSave: the app was paused mid-match (a save), then the match was
    // won; the finished match must not come back at the next start.
    enum class When { ComputerToMove, AfterWin, AfterWinOverAnEarlierSave, TwoPlayer };
    const std::pair<When, const char*> moments[] = {
        {When::ComputerToMove, "the computer to move"},
        {When::AfterWin, "after a win"},
        {When::AfterWinOverAnEarlierSave, "after a win over an earlier save"},
        {When::TwoPlayer, "two players"}};
    for (const auto& [when, name] : moments) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        if (when == When::TwoPlayer)
            StartScene(ChessMode::TwoPlayer);
        else
            StartSinglePlayer(0);
        RunSeconds(1.1);
        if (when == When::AfterWinOverAnEarlierSave) {
            Tap(7, 7);
            RunSeconds(1);  // the computer's answer
            platform::Runtime::SetPaused(true);
            platform::Runtime::SetPaused(false);
            ASSERT_EQ(GameData::GetData().savedGame.lastSaveGame.size(), 2u);
        }
        if (when == When::AfterWin || when == When::AfterWinOverAnEarlierSave) {
            for (int x = 0; x < 4; ++x) {
                Board()->CreateChess(ChessGroup::Red, x, 3, true);
                Board()->CreateChess(ChessGroup::Blue, x, 9, true);
            }
            Board()->CreateChess(ChessGroup::Red, 4, 3, true);
            ASSERT_TRUE(Board()->isLost);
        } else {
            Tap(7, 7);  // single player: the computer is to move now
        }
        platform::SceneManager::LoadSceneNow("menu");
        EXPECT_TRUE(GameData::GetData().savedGame.lastSaveGame.empty());
    }
}

TEST_F(BoardMovesTest, StoneSkinTogglesEveryShadow) {
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    Tap(7, 7);
    Tap(8, 8);
    for (int skin : {1, 0}) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        Board()->OnChessSkinChange(skin);
        for (Chess* c : Board()->State) {
            EXPECT_EQ(c->Shadow->ActiveSelf(), skin == 0);
            EXPECT_EQ(c->chessImg->sprite, c->chessSprite[skin]);
        }
    }
}

TEST_F(BoardMovesTest, FiveInARowEndsTheTwoPlayerMatch) {
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    for (int x = 0; x < 4; ++x) Tap(x, 0), Tap(x, 5);
    Tap(4, 0);
    EXPECT_TRUE(Board()->isLost);
    EXPECT_TRUE(Board()->isPause);
    EXPECT_TRUE(IsShown("HUD/Results/WinText"));
    EXPECT_EQ(Ui()->me.score->GetText(), "1");
    Tap(10, 10);
    EXPECT_EQ(StoneAt(10, 10), 0) << "a finished match takes no stone";
}

}  // namespace

namespace {

TEST_F(BoardMovesTest, PausingTheAppOnThePlayersTurnSavesTheMatch) {
    StartSinglePlayer(0);
    RunSeconds(1.1);
    Tap(7, 7);
    RunSeconds(1);
    ASSERT_EQ(Board()->State.size(), 2u);
    platform::Runtime::SetPaused(true);
    EXPECT_EQ(GameData::GetData().savedGame.lastSaveGame.size(), 2u);
    EXPECT_EQ(GameData::GetData().savedGame.AIPerson, 2);
    platform::Runtime::SetPaused(false);
}

TEST_F(BoardMovesTest, MissingEngineIsReportedAndHoldsTheBoard) {
    EngineEntryPoints none;  // no library at all
    AIEngine::UseEntryPoints(none);
    StartSinglePlayer(3);
    RunSeconds(2);
    EXPECT_TRUE(Board()->isPause);
    ASSERT_TRUE(Ui()->msgDialog->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Ui()->msgDialog->content->GetText(),
              LanguageManager::instance()->GetStringByKey("engine_missing"));
    Tap(7, 7);
    EXPECT_TRUE(Board()->State.empty());
    platform::SceneManager::LoadSceneNow("menu");  // leaving is fine
}

// Two players need no engine: stones, undo, the win judged on the board, and the next game.
TEST_F(BoardMovesTest, TwoPlayersPlayWithoutTheEngine) {
    EngineEntryPoints none;
    AIEngine::UseEntryPoints(none);
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    EXPECT_FALSE(Board()->isPause);
    EXPECT_FALSE(Ui()->msgDialog->GetGameObject()->ActiveSelf()) << "nothing is missing for two players";
    Tap(7, 7);
    Tap(8, 8);
    Tap(9, 9);
    ASSERT_EQ(Board()->State.size(), 3u);
    Ui()->OnUndoButton();
    EXPECT_EQ(Board()->State.size(), 1u);
    EXPECT_EQ(Board()->chessToAction, ChessGroup::Blue);

    // Blue (to move) on row 5, Red on row 0 around its (7, 7); Blue's fifth wins for Blue.
    for (int x = 0; x < 4; ++x) Tap(x, 5), Tap(x, 0);
    EXPECT_FALSE(Board()->isLost) << "four in a row is not five";
    Tap(4, 5);
    EXPECT_TRUE(Board()->isLost);
    EXPECT_TRUE(IsShown("HUD/Results/LostText"));
    EXPECT_EQ(Ui()->opponent.score->GetText(), "1");

    Ui()->NewGame();
    RunSeconds(0.1);
    EXPECT_FALSE(Board()->isPause || Board()->isLost);
    Tap(7, 7);
    EXPECT_EQ(Board()->State.size(), 1u) << "the next game is open too";
    EXPECT_FALSE(Ui()->msgDialog->GetGameObject()->ActiveSelf());
}

TEST_F(BoardMovesTest, OnlineUndoTakesBackOneOrTwoStones) {
    StartScene(ChessMode::Online);
    Board()->CreateChess(ChessGroup::Red, 7, 7, false);  // as the online flow relays them
    Board()->CreateChess(ChessGroup::Blue, 8, 8, false);
    Board()->CreateChess(ChessGroup::Red, 9, 9, false);
    Board()->UndoOnlineMode(3);  // neither 1 nor 2
    Board()->UndoOnlineMode(2);
    EXPECT_EQ(Board()->State.size(), 1u);
    EXPECT_EQ(Board()->chessToAction, ChessGroup::Blue) << "two stones: the turn is unchanged";
    Board()->UndoOnlineMode(2);  // more than the board holds
    EXPECT_EQ(Board()->State.size(), 1u);
    Board()->UndoOnlineMode(1);
    EXPECT_TRUE(Board()->State.empty());
    EXPECT_EQ(Board()->chessToAction, ChessGroup::Red) << "one stone: the turn goes back";
    EXPECT_FALSE(Board()->LastMoveMark->ActiveSelf()) << "no stone left to carry the mark";
    EXPECT_EQ(fake_engine::Calls().size(), 0u);
}

TEST_F(BoardMovesTest, OnlineTapOnlySendsTheTurn) {
    StartScene(ChessMode::Online);
    Board()->isPause = false;  // the room's start would release it
    Tap(7, 7);
    EXPECT_TRUE(Board()->State.empty()) << "the server relays the stone";
    EXPECT_EQ(fake_engine::Calls().size(), 0u) << "online play never calls the engine";
    EXPECT_TRUE(IsShown("HUD/Bottom/BottomBar/ChatButton"));
    EXPECT_FALSE(IsShown("HUD/Bottom/BottomBar/RestartButton"));
}

}  // namespace
