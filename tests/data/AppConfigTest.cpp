// The installation configuration: the built-in file, a data-folder file read over it, and
// damaged files.
#include "data/AppConfig.h"

#include <fstream>

#include "tests/shell/ShellFixture.h"

namespace {

class AppConfigTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AppConfig::Override(nullptr);  // read the files, not the fixture's values
    }
    void WriteLocal(const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(AppConfig::LocalFile()).parent_path());
        std::ofstream(AppConfig::LocalFile()) << text;
    }
};

TEST_F(AppConfigTest, BuiltInFileHoldsTheInstallationValues) {
    const AppConfig& c = AppConfig::Get();
    EXPECT_EQ(c.ServerAddress(), "ws://127.0.0.1:8765/gomoku");
    EXPECT_TRUE(c.isDebug);
    EXPECT_EQ(c.payloadKey.size(), 16u);
    EXPECT_EQ(c.clientVersion, "1.0.0.1");
    EXPECT_EQ(c.webServiceHost, "http://127.0.0.1:8765");
    EXPECT_TRUE(c.adsEnabled);
    EXPECT_FALSE(c.androidBannerId.empty() || c.iosInterstitialId.empty() || c.testDevices[3].empty());
    for (const auto* links : {&c.rateLink, &c.moreLink, &c.promoLinkA, &c.promoLinkB, &c.promoLinkC})
        for (const std::string& link : *links) EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
    EXPECT_FALSE(c.fanPage.empty() || c.leaderboardId.empty());
}

TEST_F(AppConfigTest, DataFolderFileWinsValueByValue) {
    AppConfig builtIn;
    ASSERT_TRUE(AppConfig::ReadFile(platform::Resources::AssetPath("config/gomoku.json"), builtIn));
    WriteLocal(R"({"adsEnabled": false, "IsDebug": false, "LiveServer": "wss://play.example/gomoku"})");
    const AppConfig& c = AppConfig::Get();
    EXPECT_FALSE(c.adsEnabled);
    EXPECT_EQ(c.ServerAddress(), "wss://play.example/gomoku");
    EXPECT_EQ(c.payloadKey, builtIn.payloadKey);  // not in the local file: kept
    EXPECT_EQ(c.leaderboardId, builtIn.leaderboardId);
}

TEST_F(AppConfigTest, DamagedLocalFileIsLoggedOnceAndIgnored) {
    WriteLocal("{ not json");
    CaptureLog();
    const AppConfig& c = AppConfig::Get();
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(c.adsEnabled);
    EXPECT_EQ(c.payloadKey.size(), 16u);
}

}  // namespace
