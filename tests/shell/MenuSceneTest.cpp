// The real first scene and menu: start-up into the menu and what each menu button does.
#include "board/BoardManager.h"
#include "data/LanguageManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "scenes/ui/CommonDialogs.h"
#include "scenes/ui/Widgets.h"
#include "shell/ZervLoader.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::Runtime;
using platform::SceneManager;

class MenuSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        SceneManager::LoadScene(FIRST_SCENE);
        Runtime::RunSeconds(1.5);
    }
    platform::GameObject* At(const std::string& path) {
        platform::GameObject* go = SceneManager::FindByPath(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    void Press(const std::string& path) {
        if (auto* go = At(path)) {
            if (auto* b = go->GetComponent<platform::Button>()) b->OnPointerClick();
            if (auto* t = go->GetComponent<platform::Toggle>()) t->OnPointerClick();
        }
    }
    std::string TextAt(const std::string& path) {
        auto* go = At(path);
        return go ? go->GetComponent<platform::Text>()->GetText() : "";
    }
};

TEST_F(MenuSceneTest, AppStartsIntoTheMenuBehindAFadedPanel) {
    EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "menu");
    ASSERT_NE(ZervLoader::instance(), nullptr);
    EXPECT_FALSE(ZervLoader::instance()->loadingObject->ActiveSelf());
    EXPECT_EQ(TextAt("Canvas/Main/SinglePlayerButton/Label"), "Play the computer");
    EXPECT_EQ(TextAt("Canvas/Main/OnlineButton/Label"), "Offline");  // the status rides on the button
    EXPECT_FALSE(At("Canvas/Dialogs/RateDialog")->ActiveSelf());     // not on the first start
}

TEST_F(MenuSceneTest, ModeButtonsSetTheModeAndStartTheChangeOfScene) {
    struct Case {
        const char* path;
        ChessMode mode;
    };
    for (Case c : {Case{"Canvas/Main/TwoPlayersButton", ChessMode::TwoPlayer},
                   Case{"Canvas/Main/SinglePlayerButton", ChessMode::SinglePlayer}}) {
        BoardManager::chessMode = ChessMode::Online;
        Press(c.path);
        EXPECT_EQ(BoardManager::chessMode, c.mode);
        EXPECT_TRUE(ZervLoader::instance()->loadingObject->ActiveSelf());
        Runtime::RunSeconds(2);
        EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "game");
        ZervLoader::LoadScene(Scene::menu);
        Runtime::RunSeconds(2);
        ASSERT_EQ(SceneManager::GetActiveScene()->GetName(), "menu");
    }
}

// A second mode button pressed during the fade changes nothing: the first one's mode is the
// one the game scene opens in.
TEST_F(MenuSceneTest, SecondModeTapDuringTheFadeChangesNothing) {
    struct Case {
        const char* first;
        ChessMode mode;
        const char* second;
    } cases[] = {
        {"Canvas/Main/TwoPlayersButton", ChessMode::TwoPlayer, "Canvas/Main/SinglePlayerButton"},
        {"Canvas/Main/SinglePlayerButton", ChessMode::SinglePlayer, "Canvas/Main/TwoPlayersButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Press(c.first);
        Runtime::RunFrames(3);
        ASSERT_TRUE(ZervLoader::instance()->IsChangingScene());
        Press(c.second);
        EXPECT_EQ(BoardManager::chessMode, c.mode);
        Runtime::RunSeconds(2);
        ASSERT_EQ(SceneManager::GetActiveScene()->GetName(), "game");
        EXPECT_EQ(BoardManager::chessMode, c.mode);
        ZervLoader::LoadScene(Scene::menu);
        Runtime::RunSeconds(2);
        ASSERT_EQ(SceneManager::GetActiveScene()->GetName(), "menu");
    }
}

TEST_F(MenuSceneTest, OnlineAndRankingShowTheOfflineLook) {
    for (const char* path : {"Canvas/Main/OnlineButton", "Canvas/Main/RankingButton"})
        EXPECT_FALSE(At(path)->GetComponent<platform::Button>()->IsInteractable()) << path;
}

TEST_F(MenuSceneTest, CornerButtonsOpenOptionsPolicyAndAbout) {
    Press("Canvas/Main/BottomBar/OptionsButton");
    EXPECT_TRUE(At("Canvas/Dialogs/OptionsDialog")->ActiveSelf());
    Press("Canvas/Dialogs/OptionsDialog/Frame/OkButton");
    Runtime::RunSeconds(0.2);
    EXPECT_FALSE(At("Canvas/Dialogs/OptionsDialog")->ActiveSelf());

    Press("Canvas/Main/BottomBar/PolicyButton");
    Runtime::RunFrame();
    EXPECT_TRUE(At("Canvas/Dialogs/PolicyDialog")->ActiveSelf());
    EXPECT_TRUE(At("Canvas/Dialogs/PolicyDialog/Frame/AndroidPolicy")->ActiveSelf());
    EXPECT_FALSE(At("Canvas/Dialogs/PolicyDialog/Frame/iOSPolicy")->ActiveSelf());
    Press("Canvas/Dialogs/PolicyDialog/Frame/CloseButton");
    EXPECT_FALSE(At("Canvas/Dialogs/PolicyDialog")->ActiveSelf());

    Press("Canvas/Main/BottomBar/AboutButton");
    Runtime::RunSeconds(1.5);
    auto x = [&](const char* p) { return At(p)->GetComponent<platform::RectTransform>()->GetOffsetMin().x; };
    EXPECT_NEAR(x("Canvas/About"), 0, 1);
    Press("Canvas/About/Card/FanPageButton");
    EXPECT_FALSE(platform::Application::LastOpenedURL().empty());  // the social page opens everywhere
    Press("Canvas/About/BackButton");
    Runtime::RunSeconds(1.5);
    EXPECT_NEAR(x("Canvas/Main"), 0, 1);
}

TEST_F(MenuSceneTest, PickingALanguageRelabelsTheOpenScreensAtOnce) {
    Press("Canvas/Main/BottomBar/OptionsButton");
    Runtime::RunFrame();
    Press("Canvas/Dialogs/OptionsDialog/Frame/Languages/ru");
    std::string expected = LanguageManager::instance()->GetStringByKey("single_player");
    EXPECT_EQ(expected, "Против компьютера");
    EXPECT_EQ(TextAt("Canvas/Main/SinglePlayerButton/Label"), expected);
    EXPECT_EQ(TextAt("Canvas/Dialogs/OptionsDialog/Frame/Title"), "Настройки");
    EXPECT_EQ(TextAt("Canvas/About/Card/Version"), "Версия 1.0.0.1");
    EXPECT_EQ(TextAt("Canvas/About/Card/Copyright"), "© 2026 Hollowmere Games. Все права защищены.");
}

}  // namespace

namespace {

// The paths promised in scenes/ui/CommonDialogs.h, which the game scene and scripts use.
TEST_F(MenuSceneTest, SharedDialogsHaveTheirDocumentedPaths) {
    platform::Canvas* canvas = ui::MakeCanvas("Test");
    platform::Transform* t = canvas->GetTransform();
    ui::BuildMsgDialog(t);
    ui::BuildMsgText(t);
    ui::BuildRateDialog(t);
    ui::BuildGestureGuideDialog(t);
    ui::BuildOptionsDialog(t, 3);
    for (const char* path : {"Test/MsgDialog/Frame/Title",
                             "Test/MsgDialog/Frame/Content",
                             "Test/MsgDialog/Frame/YesButton",
                             "Test/MsgDialog/Frame/NoButton",
                             "Test/MsgDialog/Frame/OkButton",
                             "Test/MsgText/Background",
                             "Test/MsgText/Text",
                             "Test/RateDialog/Frame/YesButton",
                             "Test/RateDialog/Frame/NoButton",
                             "Test/RateDialog/Frame/NeverButton",
                             "Test/GestureGuideDialog/Frame/Pan",
                             "Test/GestureGuideDialog/Frame/Zoom",
                             "Test/GestureGuideDialog/Frame/Tap",
                             "Test/GestureGuideDialog/Frame/OkButton",
                             "Test/OptionsDialog/Frame/Profile/Avatar",
                             "Test/OptionsDialog/Frame/Profile/FbButton",
                             "Test/OptionsDialog/Frame/Profile/LinkedWithFB",
                             "Test/OptionsDialog/Frame/StoneSkin/DefaultSkin",
                             "Test/OptionsDialog/Frame/BoardSkin/Board2",
                             "Test/OptionsDialog/Frame/Music/Switch",
                             "Test/OptionsDialog/Frame/BlockedRule/Switch",
                             "Test/OptionsDialog/Frame/FirstMove/Me",
                             "Test/OptionsDialog/Frame/Languages/tw",
                             "Test/OptionsDialog/Frame/Languages/kr",
                             "Test/OptionsDialog/Frame/OkButton"})
        EXPECT_NE(SceneManager::FindByPath(path), nullptr) << path;

    auto* guide = SceneManager::FindByPath("Test/GestureGuideDialog");
    guide->SetActive(true);
    SceneManager::FindByPath("Test/GestureGuideDialog/Frame/OkButton")
        ->GetComponent<platform::Button>()
        ->OnPointerClick();
    EXPECT_FALSE(guide->ActiveSelf());
}

}  // namespace
