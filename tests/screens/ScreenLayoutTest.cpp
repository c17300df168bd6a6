// Every screen shape the game is made for, in every language, with and without the advert
// banner: the menu and its pages and dialogs, the opponent picker and the game's HUD keep
// their controls on the screen, clear of the banner and of each other, their texts inside
// their boxes, and the board's crossings free to tap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "board/BoardManager.h"
#include "data/AppConfig.h"
#include "data/GameData.h"
#include "match/SelectOpponentDialog.h"
#include "match/UIManager.h"
#include "platform/app/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Settings.h"
#include "platform/ui/UiInspector.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ScriptedGestures.h"
#include "services/AdManager.h"
#include "services/HouseAdService.h"
#include "shell/UIMenu.h"
#include "tests/board/FakeEngine.h"
#include "tests/screens/LayoutChecks.h"

namespace {

using platform::Runtime;
using platform::SceneManager;

struct Shape {
    int width, height;
    bool banner;
};

const char* const LANGUAGES[] = {"en", "ru", "jp", "kr", "cn", "tw", "vi"};

std::string Name(const testing::TestParamInfo<Shape>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
           (info.param.banner ? "_banner" : "_no_banner");
}

class ScreenLayoutTest : public testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        dataDir = (std::filesystem::temp_directory_path() / ("gomoku-screens-" + std::to_string(getpid())))
                      .string();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
    }
    void TearDown() override {
        Runtime::Shutdown();
        AppConfig::Override(nullptr);
        BoardManager::chessMode = ChessMode::SinglePlayer;
        GameData::Unload();
        AIEngine::UseLibrary();
        std::filesystem::remove_all(dataDir);
    }

    // A fresh run in this language, up to the menu (and the banner, when there is one).
    void StartIn(const std::string& language) {
        Runtime::Shutdown();
        const Shape& shape = GetParam();
        config.adsEnabled = shape.banner;
        AppConfig::Override(&config);
        GameData::Unload();
        platform::AppOptions options;
        options.dataDir = dataDir;
        options.width = shape.width;
        options.height = shape.height;
        options.seed = 3;
        Runtime::InitializeHeadless(options);
        platform::Settings::Reload();
        platform::Settings::SetString("lang", language);
        platform::Settings::SetInt("neverRating", 1);
        GameData::GetData().hasGestureGuide = true;
        if (shape.banner) {
            Pexa::HouseAdOptions ads;
            ads.loadDelayMs = 30;  // the banner comes a few frames after the menu
            ads.interstitialFails = true;
            Pexa::AdManager::UseServiceForNextStart(Pexa::CreateHouseAdService(ads));
        }
        fake_engine::Install();
        ASSERT_TRUE(SceneManager::LoadSceneNow("menu"));
        Runtime::RunFrames(3);
        const std::vector<platform::UiBox> before = platform::InspectUi();
        if (shape.banner) {
            EXPECT_FALSE(Pexa::AdManager::instance()->IsBannerAlreadyShown)
                << "the menu came before the banner";
            // The stand-in advert service answers from its own thread.
            for (int i = 0; i < 400 && !Pexa::AdManager::instance()->IsBannerAlreadyShown; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                Runtime::RunFrame();
            }
            ASSERT_TRUE(Pexa::AdManager::instance()->IsBannerAlreadyShown);
            // Its place was kept: nothing of the menu moved when it came.
            std::map<std::string, platform::Rect> then;
            for (const platform::UiBox& box : before) then[box.path] = box.screen;
            for (const platform::UiBox& box : platform::InspectUi())
                if (auto it = then.find(box.path); it != then.end() && box.path.rfind("Canvas/Main/", 0) == 0)
                    EXPECT_TRUE(it->second == box.screen) << box.path << " moved when the banner came";
        }
        Runtime::RunSeconds(0.5);
    }

    void Expect(layout_checks::View view) {
        view.banner = GetParam().banner;
        for (const std::string& fault : layout_checks::Check(view)) ADD_FAILURE() << language << " " << fault;
    }

    static platform::GameObject* At(const std::string& path) { return SceneManager::FindByPath(path); }

    // The dialog at `path` opened by `open`, checked, then closed again.
    void CheckDialog(const std::string& name, const std::string& path, const std::function<void()>& open) {
        open();
        Runtime::RunSeconds(0.6);
        ASSERT_NE(At(path), nullptr) << path;
        EXPECT_TRUE(At(path)->ActiveInHierarchy()) << path;
        Expect({name, {path + "/"}, {}});
        platform::GameObject* dim = At("HouseAdBanner/Banner/Dim");
        if (GetParam().banner) EXPECT_TRUE(dim && dim->ActiveSelf()) << "the dialog dims the banner";
        At(path)->SetActive(false);
        Runtime::RunFrames(2);
        if (GetParam().banner)
            EXPECT_FALSE(dim && dim->ActiveSelf()) << "a closed dialog leaves the banner bright";
    }

    void CheckMenu() {
        UIMenu* menu = At("Menu")->GetComponent<UIMenu>();
        Expect({"menu", {"Canvas/Main/"}, {}});
        CheckDialog("options", "Canvas/Dialogs/OptionsDialog", [menu] { menu->OnOptionButton(); });
        CheckDialog("policy", "Canvas/Dialogs/PolicyDialog", [menu] { menu->OnPolicyButton(); });
        CheckDialog("rating prompt", "Canvas/Dialogs/RateDialog",
                    [] { At("Canvas/Dialogs/RateDialog")->SetActive(true); });
        menu->OnAbout();
        Runtime::RunSeconds(1);
        Expect({"about", {"Canvas/About/"}, {}});
        menu->OnBackButton();
        Runtime::RunSeconds(1);
        menu->OnRecords();
        Runtime::RunSeconds(1);
        Expect({"records", {"Canvas/Records/"}, {}});
        menu->OnBackButton();
        Runtime::RunSeconds(1);
    }

    // The board's crossings and the stones on the outer ones, in screen pixels.
    static platform::Rect Crossings() {
        BoardManager* board = BoardManager::instance;
        const platform::Camera* camera = board->gameCamera;
        platform::Vector3 low = camera->WorldToScreenPoint({-3.75f, -3.75f, 0});
        platform::Vector3 high = camera->WorldToScreenPoint({3.75f, 3.75f, 0});
        return {low.x, low.y, high.x - low.x, high.y - low.y};
    }

    void CheckGame() {
        BoardManager::chessMode = ChessMode::SinglePlayer;
        ASSERT_TRUE(SceneManager::LoadSceneNow("game"));
        Runtime::RunSeconds(1);
        SelectOpponentDialog* picker = UIManager::instance()->selectOpponentDialog;
        ASSERT_TRUE(picker->GetGameObject()->ActiveSelf());
        Expect({"opponent picker", {"Dialogs/SelectOpponent/"}, {}});
        picker->HideDialog(picker->OpponentAt(0));
        Runtime::RunSeconds(1.5);  // the board eases into its start view
        Expect({"game", {"HUD/"}, {Crossings()}});
        UIManager::instance()->OnSettingButton();
        Runtime::RunSeconds(0.6);
        Expect({"game options", {"Dialogs/OptionsDialog/"}, {}});
    }

    // A two-player match to its end, then the review bar after the result, also turned to the
    // other orientation. (The result itself is drawn over the board and not checked here.)
    void CheckReview() {
        BoardManager::chessMode = ChessMode::TwoPlayer;
        ASSERT_TRUE(SceneManager::LoadSceneNow("game"));
        Runtime::RunSeconds(1.2);
        BoardManager* board = BoardManager::instance;
        const int moves[][2] = {{3, 7}, {3, 9}, {4, 7}, {4, 9}, {5, 7}, {5, 9}, {6, 7}, {6, 9}, {7, 7}};
        for (auto [x, y] : moves) {
            game_scene::ScriptedGestures::Tap(game_scene::CrossingScreenPoint(*board, x, y));
            Runtime::RunFrames(3);
        }
        ASSERT_TRUE(board->isLost) << "five in a row ends the match";
        Runtime::RunSeconds(5);
        ASSERT_NE(At("HUD/Bottom/ReviewBar"), nullptr);
        ASSERT_TRUE(At("HUD/Bottom/ReviewBar")->ActiveInHierarchy()) << "the review follows the result";
        const std::vector<std::string> scopes = {"HUD/Bottom/", "HUD/TopPanel/"};
        Expect({"replay", scopes, {}});
        std::string error;
        ASSERT_TRUE(Runtime::GetBackend()->Resize(GetParam().height, GetParam().width, error)) << error;
        Runtime::RunSeconds(1);
        Expect({"replay turned", scopes, {}});
        ASSERT_TRUE(Runtime::GetBackend()->Resize(GetParam().width, GetParam().height, error)) << error;
        Runtime::RunSeconds(1);
        Expect({"replay turned back", scopes, {}});
    }

    AppConfig config;
    std::string dataDir;
    std::string language;
};

TEST_P(ScreenLayoutTest, EveryViewFitsInEveryLanguage) {
    for (const char* code : LANGUAGES) {
        language = code;
        SCOPED_TRACE(language);
        StartIn(language);
        CheckMenu();
        CheckGame();
        CheckReview();
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayoutTest,
                         testing::Values(Shape{750, 1334, false}, Shape{750, 1334, true},
                                         Shape{1334, 750, false}, Shape{1334, 750, true},
                                         Shape{768, 1024, false}, Shape{768, 1024, true},
                                         Shape{1080, 2340, false}, Shape{1080, 2340, true},
                                         // the tall phone turned
                                         Shape{2340, 1080, false}, Shape{2340, 1080, true}),
                         Name);

}  // namespace
