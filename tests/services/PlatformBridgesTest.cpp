// The leaderboard with and without a native bridge, and the inert social login.
#include "platform/core/Time.h"
#include "services/FBManager.h"
#include "services/LeaderboardManager.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::Settings;

class Recorder : public LeaderboardBridge {
public:
    void CallStatic(const std::string& m) override { calls.push_back(m); }
    void CallStatic(const std::string& m, const std::string& id) override { calls.push_back(m + ":" + id); }
    void CallStatic(const std::string& m, const std::string& id, std::int64_t s) override {
        calls.push_back(m + ":" + id + ":" + std::to_string(s));
    }
    bool CallStaticBool(const std::string& m) override {
        calls.push_back(m);
        return signedIn;
    }
    std::string CallStaticString(const std::string& m) override { return m == "getPlayerName" ? "Ann" : ""; }
    std::vector<std::string> calls;
    bool signedIn = false;
};

class PlatformBridgesTest : public ShellTest {};

TEST_F(PlatformBridgesTest, LeaderboardWithoutBridgeTakesEveryFallback) {
    LeaderboardManager* board = LeaderboardManager::instance();
    EXPECT_EQ(board->LEADERBOARD_ID, "test_board");
    board->SubmitScore(7);
    board->ShowLeaderBoard();
    board->Connect();
    EXPECT_FALSE(Settings::HasKey(LeaderboardManager::SIGNIN_KEY));
    EXPECT_FALSE(board->IsSignedIn());
    EXPECT_EQ(board->GetPlayerName(), "");
    bool called = false;
    board->GetPlayerAvatar([&](platform::TexturePtr) { called = true; });
    board->OnPLayerPhotoLoaded("not base64!");
    platform::Runtime::RunFrames(3);
    EXPECT_FALSE(called);
}

TEST_F(PlatformBridgesTest, LeaderboardCallsTheBridgeByName) {
    Recorder bridge;
    LeaderboardManager* board = LeaderboardManager::instance();
    board->java = &bridge;
    board->ShowLeaderBoard();  // not signed in: connects instead
    EXPECT_EQ(Settings::GetInt(LeaderboardManager::SIGNIN_KEY, 0), 1);
    bridge.signedIn = true;
    board->ShowLeaderBoard();
    board->SubmitScore(1234567890123);
    EXPECT_EQ(board->GetPlayerName(), "Ann");
    EXPECT_EQ(bridge.calls,
              (std::vector<std::string>{"isSignedIn", "connect", "isSignedIn", "showLeaderboard:test_board",
                                        "submitScore:test_board:1234567890123"}));
    board->java = nullptr;
}

TEST_F(PlatformBridgesTest, SocialLoginIsInert) {
    FBManager* fb = FBManager::instance();
    bool called = false;
    fb->Login([&](bool) { called = true; });
    platform::Runtime::RunFrames(3);
    EXPECT_FALSE(called);
    EXPECT_TRUE(fb->HasPendingLogin());
    EXPECT_EQ(fb->Permissions(), (std::vector<std::string>{"public_profile"}));
    EXPECT_FALSE(fb->IsLogedin || fb->IsInited);
    EXPECT_TRUE(fb->GetUserName().empty() && fb->FbId.empty() && fb->Email.empty());
    // Ids that are no user do nothing (downloads are covered by the online client's tests).
    for (const char* id : {"null", "", "12x"})
        fb->LoadAvatarUser(id, [&](platform::TexturePtr) { called = true; });
    platform::Runtime::RunFrames(3);
    EXPECT_FALSE(called);

    fb->OnHideUnity(false);
    EXPECT_EQ(platform::Time::timeScale, 0);
    fb->OnHideUnity(true);
    EXPECT_EQ(platform::Time::timeScale, 1);
}

}  // namespace
