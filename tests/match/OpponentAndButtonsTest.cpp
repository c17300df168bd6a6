// The opponent picker and the HUD buttons: the hand-over of a choice, GetAIIndex, the hold
// while picking, settings and restart.
#include <set>

#include "data/GameData.h"
#include "data/LanguageManager.h"
#include "match/SelectOpponentDialog.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/RectTransform.h"
#include "scenes/game/GameSceneParts.h"
#include "shell/MsgDialog.h"
#include "shell/MsgText.h"
#include "tests/board/GameSceneFixture.h"

namespace {

TEST(SelectOpponent, GetAIIndex) {
    struct Case {
        int level, slot;
    } cases[] = {{2, 0}, {3, 1}, {4, 2}, {6, 3}, {8, 4}, {10, 5}, {0, 0}, {7, 0}, {11, 0}};
    for (auto& c : cases) EXPECT_EQ(SelectOpponentDialog::GetAIIndex(c.level), c.slot) << c.level;
}

using PickerTest = GameSceneTest;

TEST_F(PickerTest, NewMatchWaitsForTheChoiceThenHandsItOver) {
    StartScene(ChessMode::SinglePlayer);
    SelectOpponentDialog* picker = Ui()->selectOpponentDialog;
    ASSERT_TRUE(picker->GetGameObject()->ActiveSelf());
    RunSeconds(2);
    Tap(7, 7);
    EXPECT_TRUE(Board()->State.empty()) << "held until an opponent is chosen";

    std::set<std::string> names;
    for (int slot = 0; slot < 6; ++slot) names.insert(picker->name[slot]->GetText());
    EXPECT_EQ(names.size(), 6u) << "six distinct opponents";

    std::string fifth = picker->name[4]->GetText();
    picker->OnNightMare();
    EXPECT_FALSE(picker->GetGameObject()->ActiveSelf());
    EXPECT_EQ(AIEngine::aiType, 1);
    EXPECT_EQ(AIEngine::currentLevel, 8);
    EXPECT_EQ(Ui()->opponent.name->GetText(), fifth);
    EXPECT_EQ(Ui()->opponent.avatar->texture, picker->avatar[4]->texture);
    EXPECT_TRUE(MsgText::instance()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(MsgText::instance()->text->GetText(), LanguageManager::instance()->GetStringByKey("fighting"));
    EXPECT_TRUE(fake_engine::HasCall("NewGame 15 1"));
    RunSeconds(1.1);
    Tap(7, 7);
    EXPECT_EQ(StoneAt(7, 7), 1);
}

TEST_F(PickerTest, RestartAskesAndNoReleasesTheHoldOneSecondLater) {
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    Ui()->OnRestartButton();
    EXPECT_TRUE(Board()->isPause);
    ASSERT_TRUE(Ui()->msgDialog->GetGameObject()->ActiveSelf());
    Ui()->msgDialog->OnNo();
    RunSeconds(0.9);
    EXPECT_TRUE(Board()->isPause);
    RunSeconds(0.2);
    EXPECT_FALSE(Board()->isPause);
}

// Restart and the review bar's next game: a two-player game never throws away the
// interrupted single-player match.
TEST_F(PickerTest, RestartAndNextGameKeepTheSavedMatchOnlyInTwoPlayerMode) {
    struct Case {
        ChessMode mode;
        bool nextGame;
    } cases[] = {
        {ChessMode::TwoPlayer, false},
        {ChessMode::SinglePlayer, false},
        {ChessMode::TwoPlayer, true},
        {ChessMode::SinglePlayer, true},
    };
    for (auto [mode, nextGame] : cases) {
        SCOPED_TRACE(nextGame ? "next game" : "restart");
        TearDown();
        SetUp();
        // Two stones, the player first: a save that the single-player scene resumes.
        GameData::GetData().savedGame.lastSaveGame = {PackMove(7, 7), PackMove(8, 8)};
        GameData::GetData().savedGame.isMeMoveFirst = true;
        GameData::GetData().savedGame.AIPerson = 2;
        GameData::GetData().Save();
        StartScene(mode);
        RunSeconds(1.1);
        if (mode == ChessMode::SinglePlayer) ASSERT_EQ(Board()->State.size(), 2u) << "resumed";
        if (nextGame) {
            Ui()->NewGame();
        } else {
            Ui()->OnRestartButton();
            Ui()->msgDialog->OnYes();
        }
        RunFrames(3);
        bool kept = !GameData::GetData().savedGame.lastSaveGame.empty();
        EXPECT_EQ(kept, mode == ChessMode::TwoPlayer);
    }
}

// The panels and the bottom bar stay on screen, clear of each other and of the board's corner
// crossings, on tall and short phones, tablets and both landscape shapes; the bar's buttons,
// the online room's eight included, stay apart inside the bar.
TEST_F(PickerTest, HudFitsEveryScreenShape) {
    struct Screen {
        int width, height;
    } screens[] = {
        {750, 1334}, {1125, 2436}, {1536, 2048}, {1200, 900}, {1334, 750}, {2400, 1080},
    };
    const char* paths[] = {"HUD/TopPanel", "HUD/Bottom/BottomPanel", "HUD/Bottom/BottomBar"};
    const char* buttons[] = {"SettingsButton", "UndoButton",   "BackButton", "RestartButton", "SearchButton",
                             "DrawButton",     "ResignButton", "ChatButton", "EmojiButton"};
    for (auto [screen, mode] : {std::pair{screens[0], ChessMode::Online},
                                {screens[2], ChessMode::Online},
                                {screens[4], ChessMode::Online},
                                {screens[0], ChessMode::TwoPlayer},
                                {screens[1], ChessMode::TwoPlayer},
                                {screens[2], ChessMode::TwoPlayer},
                                {screens[3], ChessMode::TwoPlayer},
                                {screens[4], ChessMode::TwoPlayer},
                                {screens[5], ChessMode::TwoPlayer}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                     (mode == ChessMode::Online ? " online" : ""));
        UseScreen(screen.width, screen.height);
        StartScene(mode);
        std::vector<platform::Rect> rects;
        for (const char* path : paths) {
            platform::GameObject* o = platform::SceneManager::FindByPath(path);
            ASSERT_NE(o, nullptr) << path;
            platform::Rect r = o->GetComponent<platform::RectTransform>()->ScreenRect();
            EXPECT_GE(r.x, -0.5f) << path;
            EXPECT_GE(r.y, -0.5f) << path;
            EXPECT_LE(r.x + r.width, screen.width + 0.5f) << path;
            EXPECT_LE(r.y + r.height, screen.height + 0.5f) << path;
            rects.push_back(r);
        }
        auto overlap = [](platform::Rect a, platform::Rect b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
        };
        EXPECT_FALSE(overlap(rects[0], rects[1])) << "the two player panels";
        // The shown bar buttons: inside the bar, apart, and off the player's panel.
        std::vector<platform::Rect> shown;
        for (const char* name : buttons) {
            platform::GameObject* o =
                platform::SceneManager::FindByPath(std::string("HUD/Bottom/BottomBar/") + name);
            ASSERT_NE(o, nullptr) << name;
            if (!o->ActiveInHierarchy()) continue;
            platform::Rect r = o->GetComponent<platform::RectTransform>()->ScreenRect();
            EXPECT_FALSE(overlap(r, rects[1])) << name << " over the player's panel";
            EXPECT_GE(r.x, rects[2].x - 0.5f) << name;
            EXPECT_LE(r.x + r.width, rects[2].x + rects[2].width + 0.5f) << name;
            for (const platform::Rect& other : shown) EXPECT_FALSE(overlap(r, other)) << name;
            shown.push_back(r);
        }
        EXPECT_EQ(shown.size(), mode == ChessMode::Online ? 8u : 4u);
        for (auto [x, y] : {std::pair{0, 0}, {14, 0}, {0, 14}, {14, 14}}) {
            platform::Vector2 p = game_scene::CrossingScreenPoint(*Board(), x, y);
            for (size_t i = 0; i < rects.size(); ++i)
                EXPECT_FALSE(rects[i].Contains(p)) << "crossing " << x << "," << y << " under " << paths[i];
        }
    }
}

}  // namespace
