#pragma once
// A fresh headless runtime per test with an empty data folder, adverts off (unless a test
// installs a service of its own), and the game data record forgotten between tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/AppConfig.h"
#include "data/GameData.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Settings.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override {
        Stop();
        platform::Debug::SetSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Starts the runtime; a restart keeps the data folder, as a new run of the app would.
    void Start(int width = 750, int height = 1334) {
        if (dataDir.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
            dataDir = mkdtemp(pattern.data());
        }
        AppConfig config;
        config.adsEnabled = adsEnabled;
        config.leaderboardId = "test_board";
        config.fanPage = "https://fans.example/hollowmere";
        config.rateLink = {"https://store.example/android", "https://store.example/ios",
                           "https://store.example/mac"};
        AppConfig::Override(&config);
        GameData::Unload();
        platform::AppOptions options;
        options.dataDir = dataDir;
        options.width = width;
        options.height = height;
        platform::Runtime::InitializeHeadless(options);
        platform::Settings::Reload();
        // An empty scene to build into.
        if (!platform::SceneManager::IsRegistered("shell_test_empty"))
            platform::SceneManager::Register("shell_test_empty", [](platform::LoadedScene&) {});
        platform::SceneManager::LoadScene("shell_test_empty");
        platform::Runtime::RunFrame();
    }
    void Stop() {
        platform::Runtime::Shutdown();
        GameData::Unload();
        AppConfig::Override(nullptr);
    }
    void Restart(int width = 750, int height = 1334) {
        Stop();
        Start(width, height);
    }

    void CaptureLog() {
        platform::Debug::SetSink([this](std::string_view level, std::string_view line) {
            logLines.push_back(std::string(level) + ": " + std::string(line));
        });
    }

    std::string dataDir;
    std::vector<std::string> logLines;
    bool adsEnabled = false;
};
