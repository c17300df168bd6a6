#pragma once
// The game's runtime as the game-scene benches start it: headless at a given size, a data
// folder of its own, the house banner kept (it shapes the layout) but no full-screen advert
// (it would cover the board), and no first-run guide or rating prompt in the way.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/GameData.h"
#include "platform/app/Runtime.h"
#include "platform/services/Settings.h"
#include "services/AdManager.h"
#include "services/HouseAdService.h"

namespace bench {

// Returns the data folder; the caller removes it after Runtime::Shutdown().
inline std::string StartHeadlessGame(const std::string& name, int width, int height) {
    std::string dataDir =
        (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dataDir);
    platform::AppOptions options;
    options.dataDir = dataDir;
    options.width = width;
    options.height = height;
    options.seed = 1;
    Pexa::HouseAdOptions adverts;
    adverts.interstitialFails = true;
    Pexa::AdManager::UseServiceForNextStart(Pexa::CreateHouseAdService(adverts));
    platform::Runtime::InitializeHeadless(options);
    platform::Settings::Reload();
    GameData::GetData().hasGestureGuide = true;
    platform::Settings::SetInt("neverRating", 1);
    return dataDir;
}

}  // namespace bench
