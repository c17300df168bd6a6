#include "tests/board/GameSceneFixture.h"

#include <unistd.h>

#include <filesystem>

#include "data/GameData.h"
#include "match/SelectOpponentDialog.h"
#include "platform/app/Runtime.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Settings.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ScriptedGestures.h"
#include "services/AdManager.h"
#include "services/HouseAdService.h"

void GameSceneTest::SetUp() {
    static int counter = 0;
    dataDir = (std::filesystem::temp_directory_path() /
               ("gomoku-game-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter)))
                  .string();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    StartRuntime(750, 1334);
}

void GameSceneTest::UseScreen(int width, int height) {
    platform::Runtime::Shutdown();
    StartRuntime(width, height);
}

void GameSceneTest::StartRuntime(int width, int height) {
    platform::AppOptions options;
    options.dataDir = dataDir;
    options.seed = 7;
    options.width = width;
    options.height = height;
    platform::Runtime::InitializeHeadless(options);
    platform::Settings::Reload();
    GameData::Unload();
    GameData::GetData().hasGestureGuide = true;  // the guide would cover the board
    platform::Settings::SetInt("neverRating", 1);
    // Adverts load on a thread after a real-time delay: keep them out of the board tests.
    Pexa::HouseAdOptions noAdverts;
    noAdverts.bannerFails = noAdverts.interstitialFails = true;
    Pexa::AdManager::UseServiceForNextStart(Pexa::CreateHouseAdService(noAdverts));
    fake_engine::Install();
    AIEngine::aiType = 0;
    AIEngine::currentLevel = 0;
    game_scene::ScriptedGestures::Clear();
}

void GameSceneTest::TearDown() {
    platform::Runtime::Shutdown();
    AIEngine::UseLibrary();
    BoardManager::chessMode = ChessMode::SinglePlayer;
    GameData::Unload();
    std::filesystem::remove_all(dataDir);
}

void GameSceneTest::StartScene(ChessMode mode) {
    if (useRealEngine) AIEngine::UseLibrary();
    BoardManager::chessMode = mode;
    ASSERT_TRUE(platform::SceneManager::LoadSceneNow("game"));
    RunFrames(2);
    ASSERT_NE(Board(), nullptr);
}

void GameSceneTest::StartSinglePlayer(int slot) {
    StartScene(ChessMode::SinglePlayer);
    SelectOpponentDialog* picker = Ui()->selectOpponentDialog;
    ASSERT_TRUE(picker->GetGameObject()->ActiveSelf()) << "a new match opens the picker";
    picker->HideDialog(picker->OpponentAt(slot));
    RunFrames(1);
}

void GameSceneTest::Tap(int x, int y) {
    game_scene::ScriptedGestures::Tap(game_scene::CrossingScreenPoint(*Board(), x, y));
    RunFrames(2);
}

void GameSceneTest::RunSeconds(double seconds) {
    platform::Runtime::RunSeconds(seconds);
}
void GameSceneTest::RunFrames(int frames) {
    platform::Runtime::RunFrames(frames);
}

bool GameSceneTest::IsShown(const std::string& path) {
    platform::GameObject* o = platform::SceneManager::FindByPath(path);
    return o && o->ActiveInHierarchy();
}

int GameSceneTest::StoneAt(int x, int y) const {
    Chess* c = Board()->ChessMatrix[y][x];
    return c ? static_cast<int>(c->chessGroup) : 0;
}
