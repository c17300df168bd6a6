#pragma once
// The real app (loader, then menu) headless in this process with a fresh data folder,
// optionally pointed at a real game server on a loopback port. Frames keep their fixed
// length; Pump() runs them while the network works in wall time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/AppConfig.h"
#include "data/GameData.h"
#include "online/GomokuOnline.h"
#include "online/HomeScreen.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "shell/SceneNames.h"
#include "tests/online/LocalGameServer.h"
#include "tests/support/FramePump.h"

namespace screens_test {

using platform::Runtime;
using platform::SceneManager;

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "screens-test-XXXXXX").string();
        dataDir = mkdtemp(pattern.data());
        GomokuOnline::Me = {};
        GomokuOnline::Opponent = {};
    }
    void TearDown() override {
        StopApp();
        server.reset();
        platform::Debug::SetSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // A server of its own data folder; port 0 picks a free one.
    void StartServer(GomokuServer::ServerConfig config = online_test::LocalGameServer::Defaults()) {
        std::filesystem::create_directories(dataDir + "/server");
        server = std::make_unique<online_test::LocalGameServer>(dataDir + "/server", std::move(config));
        ASSERT_TRUE(server->Started());
        server->WriteClientConfig(dataDir);
    }
    // Without a server: the client config points at a port nothing listens on.
    void WriteOfflineConfig(int port) {
        std::filesystem::create_directories(dataDir + "/config");
        std::string ws = "ws://127.0.0.1:" + std::to_string(port) + "/gomoku";
        std::ofstream(dataDir + "/config/gomoku.json")
            << "{\"adsEnabled\": false, \"IsDebug\": true, \"DebugServer\": \"" << ws
            << "\", \"LiveServer\": \"" << ws << "\", \"payloadKey\": \"" << online_test::LocalGameServer::KEY
            << "\", \"webServiceHost\": \"http://127.0.0.1:" << port << "\"}";
    }

    void StartApp(int width = 750, int height = 1334) { StartAppIn("", width, height); }
    // lang: the language code the player picked before ("" keeps the default).
    void StartAppIn(const std::string& lang, int width, int height) {
        AppConfig::Override(nullptr);  // read this test's data-folder configuration
        GameData::Unload();
        platform::AppOptions options;
        options.dataDir = dataDir;
        options.width = width;
        options.height = height;
        Runtime::InitializeHeadless(options);
        platform::Settings::Reload();
        if (!lang.empty()) platform::Settings::SetString("lang", lang);
        platform::Settings::SetInt("neverRating", 1);  // the rating prompt is not what these runs look at
        SceneManager::LoadScene(FIRST_SCENE);
        ASSERT_TRUE(Pump([] { return SceneManager::GetActiveScene()->GetName() == "menu" && Home(); }));
        appRunning = true;
    }
    void StopApp() {
        if (!appRunning) return;
        appRunning = false;
        Runtime::Shutdown();
        GameData::Unload();
        AppConfig::Override(nullptr);
    }

    // Runs frames until the condition holds (checked before each frame) or the wall time is up.
    static bool Pump(const std::function<bool()>& done, double wallSeconds = 10) {
        return test_support::RunFramesUntil(done,
                                            std::chrono::milliseconds(static_cast<long>(wallSeconds * 1000)));
    }
    // Frames for this much game time, with the network running meanwhile.
    static void PumpGameSeconds(double seconds) {
        double end = platform::Time::time + seconds;
        while (platform::Time::time < end) {
            Runtime::RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    static HomeScreen* Home() { return platform::FindObjectOfType<HomeScreen>(true); }
    static platform::GameObject* At(const std::string& path) { return SceneManager::FindByPath(path); }
    static std::string TextAt(const std::string& path) {
        auto* go = At(path);
        auto* text = go ? go->GetComponent<platform::Text>() : nullptr;
        return text ? text->GetText() : "<no text at " + path + ">";
    }
    static bool Usable(const std::string& path) {
        auto* go = At(path);
        auto* b = go ? go->GetComponent<platform::Button>() : nullptr;
        return b && b->IsInteractable() && go->ActiveInHierarchy();
    }
    static void Press(const std::string& path) {
        auto* go = At(path);
        ASSERT_NE(go, nullptr) << path;
        if (auto* b = go->GetComponent<platform::Button>()) {
            ASSERT_TRUE(b->IsInteractable()) << path << " pressed while disabled";
            b->OnPointerClick();
        }
        if (auto* t = go->GetComponent<platform::Toggle>()) t->OnPointerClick();
    }
    static std::string State() { return HomeScreen::StateName(Home()->State()); }

    void CaptureLog() {
        platform::Debug::SetSink([this](std::string_view level, std::string_view line) {
            logLines.push_back(std::string(level) + ": " + std::string(line));
        });
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::string dataDir;
    std::unique_ptr<online_test::LocalGameServer> server;
    std::vector<std::string> logLines;
    bool appRunning = false;
};

}  // namespace screens_test
