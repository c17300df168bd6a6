// From showing the ranking dialog to the end of its first complete frame: a cached 100-row
// list (the reply cache of the text requests), every row's flag in the flag cache and every
// profile picture in the avatar cache, so the frame that follows the press already holds all
// twenty rows of page 1 with their pictures. Drawn by the headless software renderer at
// 750 x 1334 (portrait) and 1334 x 750 (landscape). Prints the first open and the median and
// slowest of the later ones; also the paging to the next 20 rows.
//
//   ranking_bench [rounds]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/AppConfig.h"
#include "data/CacheUtils.h"
#include "data/GameData.h"
#include "online/RankingDialog.h"
#include "online/RankingRow.h"
#include "platform/app/Runtime.h"
#include "platform/core/Clock.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Settings.h"
#include "shell/SceneNames.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int ROWS = 100;
const char* COUNTRIES[] = {"VN", "KR", "JP", "CN", "TW", "RU", "US", "FR", "DE", "BR"};

double Ms(Steady::time_point since) {
    return std::chrono::duration<double, std::milli>(Steady::now() - since).count();
}

// A picture with some detail, so its JPEG is as large as a real one.
platform::Texture2D Picture(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> px(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(y * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x + (random() & 31));
            p[1] = static_cast<std::uint8_t>(y + (random() & 31));
            p[2] = static_cast<std::uint8_t>((x ^ y) + (random() & 31));
            p[3] = 255;
        }
    return platform::Texture2D(w, h, px);
}

void FillCaches() {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < ROWS; ++i)
        rows.push_back({{"locale", COUNTRIES[i % 10]},
                        {"userName", "Player number " + std::to_string(i + 1)},
                        {"winAmount", 500 - i},
                        {"fbId", std::to_string(100000 + i)}});
    for (const char* request : RankingDialog::REQUESTS) {
        platform::Settings::SetString(request, rows.dump());
        platform::Settings::SetString(std::string(request) + "_time",
                                      std::to_string(platform::Clock::NowTicks()));
    }
    platform::Settings::Save();
    for (int i = 0; i < ROWS; ++i) CacheUtils::AddFbAvatar(100000 + i, Picture(200, 200, i));
    for (int i = 0; i < 10; ++i) CacheUtils::AddFlag(COUNTRIES[i], Picture(64, 48, 1000 + i));
}

struct Figures {
    double first = 0;
    std::vector<double> later;
    std::vector<double> paging;
};

void Print(const char* shape, Figures& f) {
    std::sort(f.later.begin(), f.later.end());
    std::sort(f.paging.begin(), f.paging.end());
    std::printf(
        "%-10s first open %7.2f ms   later opens: median %7.2f ms, slowest %7.2f ms   next page: median "
        "%7.2f ms (%zu rounds)\n",
        shape, f.first, f.later[f.later.size() / 2], f.later.back(), f.paging[f.paging.size() / 2],
        f.later.size());
}

Figures Run(const std::string& dataDir, int width, int height, int rounds) {
    platform::AppOptions options;
    options.dataDir = dataDir;
    options.width = width;
    options.height = height;
    AppConfig::Override(nullptr);
    GameData::Unload();
    platform::Runtime::InitializeHeadless(options);
    platform::Settings::Reload();
    FillCaches();
    platform::SceneManager::LoadScene(FIRST_SCENE);
    for (int i = 0; i < 600 && platform::SceneManager::GetActiveScene()->GetName() != "menu"; ++i)
        platform::Runtime::RunFrame();
    platform::Runtime::RunFrames(120);  // the menu's fade has ended
    platform::GameObject* dialog = platform::SceneManager::FindByPath("Canvas/Dialogs/RankingDialog");
    auto* ranking = dialog->GetComponent<RankingDialog>();

    Figures f;
    for (int round = 0; round <= rounds; ++round) {
        auto start = Steady::now();
        dialog->SetActive(true);  // what the ranking button does
        platform::Runtime::RunFrame();
        double ms = Ms(start);
        // Every row must show the cached picture and flag, not the template's stand-ins.
        bool complete = ranking->rankingRows.size() == 20;
        for (RankingRow* row : ranking->rankingRows)
            complete = complete && row->avatar->sprite != ranking->row->avatar->sprite &&
                       row->country->sprite != ranking->row->country->sprite;
        if (!complete) {
            std::fprintf(stderr, "the first frame did not hold 20 rows with their pictures\n");
            std::exit(1);
        }
        if (round == 0)
            f.first = ms;
        else
            f.later.push_back(ms);
        start = Steady::now();
        ranking->OnNextButton();
        platform::Runtime::RunFrame();
        f.paging.push_back(Ms(start));
        dialog->SetActive(false);
        platform::Runtime::RunFrame();
    }
    platform::Runtime::Shutdown();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 50;
    std::string pattern = (std::filesystem::temp_directory_path() / "ranking-bench-XXXXXX").string();
    const std::string dataDir = mkdtemp(pattern.data());
    // No server: everything comes from the caches.
    std::filesystem::create_directories(dataDir + "/config");
    std::ofstream(dataDir + "/config/gomoku.json")
        << R"({"adsEnabled": false, "DebugServer": "ws://127.0.0.1:9/gomoku", "LiveServer": "ws://127.0.0.1:9/gomoku",)"
        << R"( "webServiceHost": "http://127.0.0.1:9"})";
    Figures portrait = Run(dataDir, 750, 1334, rounds);
    Figures landscape = Run(dataDir, 1334, 750, rounds);
    std::printf("ranking dialog, %d rows cached, 20 shown with flags and pictures from the caches\n", ROWS);
    Print("portrait", portrait);
    Print("landscape", landscape);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return 0;
}
