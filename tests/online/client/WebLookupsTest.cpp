// The country code, flag and profile-picture look-ups against a loopback web service that
// answers well, badly or not at all: what reaches the callback, what is cached, and that a
// bad answer never spoils the next request.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/CacheUtils.h"
#include "online/APIService.h"
#include "platform/core/Clock.h"
#include "platform/image/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/GameObject.h"
#include "services/FBManager.h"
#include "services/LeaderboardManager.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/FramePump.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using platform::Settings;
using Route = test_support::LoopbackHttpServer::Route;

constexpr std::int64_t DAY = Clock::TICKS_PER_DAY;
constexpr std::int64_t HOUR = Clock::TICKS_PER_HOUR;
constexpr const char* LOCALE = "/hollowmere/getLocale.php";

platform::Texture2D Solid(std::uint8_t shade, int width = 24, int height = 24) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < width * height; ++i) px.insert(px.end(), {shade, shade, shade, 255});
    return platform::Texture2D(width, height, px);
}

std::string Png(std::uint8_t shade, int width = 24, int height = 24) {
    auto bytes = platform::ImageCodec::EncodeToPNG(Solid(shade, width, height));
    return std::string(bytes.begin(), bytes.end());
}

std::string Jpeg(std::uint8_t shade, int width = 24, int height = 24) {
    auto bytes = platform::ImageCodec::EncodeToJPG(Solid(shade, width, height), 90);
    return std::string(bytes.begin(), bytes.end());
}

int Shade(const platform::TexturePtr& picture) {
    return picture ? picture->Pixels()[0] : -1;
}

std::string FlagTarget(const std::string& code) {
    return std::string(APIService::FLAG_PATH) + code;
}

// What a picture callback received: nothing yet, nullptr, or a picture.
struct PictureSlot {
    bool called = false;
    platform::TexturePtr picture;
    APIService::PictureCallback Callback() {
        return [this](platform::TexturePtr p) {
            EXPECT_FALSE(called) << "called twice";
            called = true;
            picture = std::move(p);
        };
    }
};

class WebLookupsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AppConfig config = AppConfig::Get();
        config.webServiceHost = server.Url("");
        config.graphHost = server.Url("/graph");
        AppConfig::Override(&config);
        CaptureLog();
    }
    void TearDown() override {
        Clock::SetShiftForTests(0);
        platform::HttpClient::SetTimeoutsForTests(0, 0);
        ShellTest::TearDown();
    }

    // As the loader builds it: the downloader lives on the persistent "Online" object.
    APIService* AddOnline() {
        platform::GameObject* online = platform::GameObject::Create("Online");
        platform::GameObject::DontDestroyOnLoad(online);
        return online->AddComponent<APIService>();
    }

    // Runs frames until the condition holds, within a wall-clock limit (the network runs in
    // real time while headless frames race).
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        return test_support::RunFramesUntil(done, limit);
    }
    bool DownloadsFinish(std::chrono::milliseconds limit = 5000ms) {
        return RunUntil([] { return APIService::instance()->RunningTaskCount() == 0; }, limit);
    }
    int LogLinesWith(const std::string& part) const {
        int n = 0;
        for (const std::string& line : logLines) n += line.find(part) != std::string::npos;
        return n;
    }

    test_support::LoopbackHttpServer server;
};

// ---------------------------------------------------------------------------------------
// The country code.

TEST_F(WebLookupsTest, CachedLocaleIsKeptForSevenWholeDays) {
    AddOnline();
    server.SetRoute(LOCALE, {.body = "US"});
    struct Case {
        const char* name;
        std::optional<std::int64_t> age;  // of the stored time stamp; none: no stamp
        bool fetched;
    };
    const Case cases[] = {
        {"7 days 23 hours", 7 * DAY + 23 * HOUR, false},
        {"stamp from the future (clock set back)", -3 * DAY, false},
        {"8 days", 8 * DAY, true},
        {"no time stamp", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int requestsBefore = server.RequestCount(LOCALE);
        Settings::SetString(APIService::LOCALE_KEY, "VN");
        Settings::DeleteKey(APIService::LOCALE_TIME_KEY);
        if (c.age)
            Settings::SetString(APIService::LOCALE_TIME_KEY, std::to_string(Clock::NowTicks() - *c.age));

        std::optional<std::string> reply;
        APIService::instance()->GetLocale([&](const std::string& r) { reply = r; });
        if (!c.fetched) {
            EXPECT_EQ(reply, "VN") << "answered within the call";
            platform::Runtime::RunFrames(3);
            EXPECT_EQ(server.RequestCount(LOCALE), requestsBefore);
            continue;
        }
        // A loopback reply can be there before the download's first check: it may come
        // within the call or a frame later.
        ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
        EXPECT_EQ(reply, "US");
        EXPECT_EQ(server.RequestCount(LOCALE), requestsBefore + 1);
        EXPECT_EQ(Settings::GetString(APIService::LOCALE_KEY), "US");
        const std::int64_t stamp = std::stoll(Settings::GetString(APIService::LOCALE_TIME_KEY));
        EXPECT_LE(Clock::NowTicks() - stamp, 60 * Clock::TICKS_PER_SECOND);
    }
    // Stored on disk, not only in memory.
    Settings::Reload();
    EXPECT_EQ(Settings::GetString(APIService::LOCALE_KEY), "US");
}

// Replies that are no country code reach the callback as they are ("0") or as the empty text
// (errors, an HTML page); none of them is stored, and the code stored before stays.
TEST_F(WebLookupsTest, LocaleRepliesThatAreNoCodeAreNotStored) {
    AddOnline();
    const std::string oldStamp = std::to_string(Clock::NowTicks() - 9 * DAY);
    struct Case {
        const char* name;
        Route route;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"\"0\"", {.body = "0"}, "0"},
        {"empty", {.body = ""}, ""},
        {"404", {.status = 404, .body = "not found"}, ""},
        {"500", {.status = 500, .body = "oops"}, ""},
        {"HTML", {.contentType = "text/html", .body = "<html><body>Sign in to the Wi-Fi</body></html>"}, ""},
        {"closed without an answer", {.closeWithoutAnswer = true}, ""},
        {"truncated", {.body = "V", .declaredLength = 2}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetRoute(LOCALE, c.route);
        Settings::SetString(APIService::LOCALE_KEY, "VN");
        Settings::SetString(APIService::LOCALE_TIME_KEY, oldStamp);
        logLines.clear();
        std::optional<std::string> reply;
        APIService::instance()->GetLocale([&](const std::string& r) { reply = r; });
        ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
        EXPECT_EQ(*reply, c.expected);
        EXPECT_EQ(Settings::GetString(APIService::LOCALE_KEY), "VN");
        EXPECT_EQ(Settings::GetString(APIService::LOCALE_TIME_KEY), oldStamp);
        if (std::string(c.expected) != "0" && std::string(c.name) != "empty") {
            EXPECT_EQ(LogLinesWith(LOCALE), 1);
        }
    }
    // The next call asks again, and a good reply (with a line end) is stored.
    server.SetRoute(LOCALE, {.body = "JP\r\n"});
    std::optional<std::string> reply;
    APIService::instance()->GetLocale([&](const std::string& r) { reply = r; });
    ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply, "JP");
    EXPECT_EQ(Settings::GetString(APIService::LOCALE_KEY), "JP");
}

// ---------------------------------------------------------------------------------------
// Flags.

TEST_F(WebLookupsTest, FlagIsDownloadedOnceThenComesFromTheCache) {
    AddOnline();
    server.SetRoute(FlagTarget("VN"), {.contentType = "image/png", .body = Png(120)});

    PictureSlot first;
    // A loopback reply can be there before the download's first check: the callback may
    // come within the call or a frame later, on the main thread either way.
    APIService::instance()->GetCountryFlag("VN", first.Callback());
    ASSERT_TRUE(RunUntil([&] { return first.called; }));
    EXPECT_EQ(Shade(first.picture), 120);
    EXPECT_NEAR(Shade(CacheUtils::ReadFlag("VN")), 120, 3);

    PictureSlot second;
    APIService::instance()->GetCountryFlag("VN", second.Callback());
    EXPECT_TRUE(second.called) << "from the cache within the call";
    EXPECT_NEAR(Shade(second.picture), 120, 3);
    EXPECT_EQ(server.RequestCount(FlagTarget("VN")), 1);

    // No code: no request and no callback.
    PictureSlot none;
    APIService::instance()->GetCountryFlag("", none.Callback());
    platform::Runtime::RunFrames(3);
    EXPECT_FALSE(none.called);
    EXPECT_EQ(server.TotalRequests(), 1);
}

// Each bad answer gives the callback no picture, stores nothing, logs one line, and the next
// request still works.
TEST_F(WebLookupsTest, BadFlagAnswersGiveNoPictureAndStoreNothing) {
    AddOnline();
    const std::string jpeg = Jpeg(80);
    struct Case {
        const char* name;
        Route route;
    };
    const std::vector<Case> cases = {
        {"404", {.status = 404, .contentType = "image/png", .body = Png(1)}},
        {"HTML", {.contentType = "text/html", .body = "<!doctype html><p>Service unavailable</p>"}},
        {"transfer cut short",
         {.contentType = "image/png", .body = Png(1).substr(0, 40), .declaredLength = 400}},
        {"JPEG cut short", {.contentType = "image/jpeg", .body = jpeg.substr(0, jpeg.size() / 2)}},
        {"PNG cut short", {.contentType = "image/png", .body = Png(1).substr(0, 60)}},
        {"50 MB", {.contentType = "image/png", .streamedBytes = 50'000'000}},
        {"closed without an answer", {.closeWithoutAnswer = true}},
        {"empty", {.contentType = "image/png", .body = ""}},
        // Refused from the header, before a decoder allocates for them.
        {"PNG of 4097 x 1", {.contentType = "image/png", .body = Png(1, 4097, 1)}},
        {"JPEG of 2 x 4097", {.contentType = "image/jpeg", .body = Jpeg(1, 2, 4097)}},
    };
    int good = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetRoute(FlagTarget("XX"), c.route);
        logLines.clear();
        PictureSlot bad;
        APIService::instance()->GetCountryFlag("XX", bad.Callback());
        ASSERT_TRUE(RunUntil([&] { return bad.called; }, 10s));
        EXPECT_EQ(bad.picture, nullptr);
        EXPECT_FALSE(std::filesystem::exists(CacheUtils::FLAG_CACHE()));
        EXPECT_EQ(LogLinesWith(FlagTarget("XX")), 1);

        // A good flag right after, under a code of its own so that it is downloaded.
        const std::string code = "G" + std::string(1, static_cast<char>('A' + good++));
        server.SetRoute(FlagTarget(code), {.contentType = "image/png", .body = Png(200)});
        PictureSlot next;
        APIService::instance()->GetCountryFlag(code, next.Callback());
        ASSERT_TRUE(RunUntil([&] { return next.called; }));
        EXPECT_EQ(Shade(next.picture), 200);
        EXPECT_NEAR(Shade(CacheUtils::ReadFlag(code)), 200, 3);
        std::filesystem::remove(CacheUtils::FLAG_CACHE());
    }
}

// The picture check on its own: the largest side kept, the first refused, a JPEG with a
// line end after its end marker.
TEST(DecodePictureTest, Boundaries) {
    auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    std::string why;
    EXPECT_NE(APIService::DecodePicture(bytes(Png(1, 4096, 1))), nullptr);
    EXPECT_EQ(APIService::DecodePicture(bytes(Png(1, 1, 4097)), &why), nullptr);
    EXPECT_EQ(why, "a picture of 1 x 4097 pixels (at most 4096 a side)");
    EXPECT_EQ(Shade(APIService::DecodePicture(bytes(Jpeg(100) + "\r\n"))) / 10, 10);
    const std::string jpeg = Jpeg(100);
    EXPECT_EQ(APIService::DecodePicture(bytes(jpeg.substr(0, jpeg.size() - 1)), &why), nullptr);
    EXPECT_EQ(why, "a JPEG cut short");
}

// A service that never answers costs its request the whole-request time-out (shortened
// here): then the callback gets no picture, nothing is stored, and the flag asked for after
// it arrives. (The HTTP client runs one request at a time, so the later one waits that long.)
// A silent service holds back nothing: the next look-up is answered at once, the silent one
// ends at its time-out.
TEST_F(WebLookupsTest, SilentServiceEndsAtTheTimeOutAndTheNextRequestWorks) {
    AddOnline();
    platform::HttpClient::SetTimeoutsForTests(1000, 1500);
    server.SetRoute(FlagTarget("ZZ"), {.neverAnswer = true});
    server.SetRoute(FlagTarget("VN"), {.contentType = "image/png", .body = Png(50)});
    PictureSlot silent, next;
    APIService::instance()->GetCountryFlag("ZZ", silent.Callback());
    APIService::instance()->GetCountryFlag("VN", next.Callback());
    ASSERT_TRUE(RunUntil([&] { return next.called; }, 1s));
    EXPECT_FALSE(silent.called);
    ASSERT_TRUE(RunUntil([&] { return silent.called; }, 5s));
    EXPECT_EQ(silent.picture, nullptr);
    EXPECT_EQ(CacheUtils::ReadFlag("ZZ"), nullptr);
    EXPECT_EQ(Shade(next.picture), 50);
}

// ---------------------------------------------------------------------------------------
// Profile pictures.

TEST_F(WebLookupsTest, AvatarComesFromTheCacheElseIsDownloadedAndStored) {
    AddOnline();
    FBManager* fb = FBManager::instance();
    CacheUtils::AddFbAvatar(11, Solid(30));
    PictureSlot cached;
    fb->LoadAvatarUser("11", cached.Callback());
    EXPECT_TRUE(cached.called) << "from the cache within the call";
    EXPECT_NEAR(Shade(cached.picture), 30, 3);

    server.SetRoute("/graph/77/picture", {.contentType = "image/jpeg", .body = Jpeg(160)});
    PictureSlot downloaded;
    fb->LoadAvatarUser("77", downloaded.Callback());
    ASSERT_TRUE(RunUntil([&] { return downloaded.called; }));
    EXPECT_NEAR(Shade(downloaded.picture), 160, 3);
    EXPECT_EQ(server.RequestCount("/graph/77/picture?type=large"), 1);
    EXPECT_NEAR(Shade(CacheUtils::ReadFBAvatar(77)), 160, 3);

    // "null" and no id do nothing.
    PictureSlot nothing;
    fb->LoadAvatarUser("null", nothing.Callback());
    fb->LoadAvatarUser("", nothing.Callback());
    platform::Runtime::RunFrames(3);
    EXPECT_FALSE(nothing.called);
    EXPECT_EQ(server.TotalRequests(), 1);
}

TEST_F(WebLookupsTest, FailedAvatarDownloadIsSilentAndTriedAgainNextTime) {
    AddOnline();
    FBManager* fb = FBManager::instance();
    const std::string jpeg = Jpeg(1);
    for (const Route& route :
         {Route{.status = 404, .body = "no such user"},
          Route{.contentType = "image/jpeg", .body = jpeg.substr(0, jpeg.size() - 10)}}) {
        server.SetRoute("/graph/5/picture", route);
        PictureSlot failed;
        fb->LoadAvatarUser("5", failed.Callback());
        ASSERT_TRUE(DownloadsFinish());
        platform::Runtime::RunFrames(3);
        EXPECT_FALSE(failed.called);
        EXPECT_FALSE(CacheUtils::Contain(5));
    }
    server.SetRoute("/graph/5/picture", {.contentType = "image/png", .body = Png(90)});
    PictureSlot retried;
    fb->LoadAvatarUser("5", retried.Callback());
    ASSERT_TRUE(RunUntil([&] { return retried.called; }));
    EXPECT_EQ(Shade(retried.picture), 90);
    EXPECT_EQ(server.RequestCount("/graph/5/picture?type=large"), 3);
}

// Without the loader's "Online" object the downloader creates itself and still works.
TEST_F(WebLookupsTest, DownloaderThatCreatesItselfWorks) {
    server.SetRoute("/graph/8/picture", {.contentType = "image/png", .body = Png(70)});
    PictureSlot slot;
    FBManager::instance()->LoadAvatarUser("8", slot.Callback());
    ASSERT_TRUE(RunUntil([&] { return slot.called; }));
    EXPECT_EQ(Shade(slot.picture), 70);
    EXPECT_EQ(APIService::instance()->GetGameObject()->GetName(), "Singleton of APIService");
}

class PictureBridge : public LeaderboardBridge {
public:
    void CallStatic(const std::string&) override {}
    void CallStatic(const std::string&, const std::string&) override {}
    void CallStatic(const std::string&, const std::string&, std::int64_t) override {}
    bool CallStaticBool(const std::string&) override { return true; }
    std::string CallStaticString(const std::string& m) override {
        return m == "getPlayerPicture" ? address : "";
    }
    std::string address;
};

// The signed-in player's picture reaches the callback; after a failed download the callback
// gets nullptr, so the caller can show its default picture.
TEST_F(WebLookupsTest, LeaderboardPictureOrNullptrAfterAFailure) {
    AddOnline();
    PictureBridge bridge;
    LeaderboardManager* board = LeaderboardManager::instance();
    board->java = &bridge;
    server.SetRoute("/me.png", {.contentType = "image/png", .body = Png(140)});
    for (const auto& [target, shade] : {std::pair<std::string, int>{"/me.png", 140}, {"/gone.png", -1}}) {
        bridge.address = server.Url(target);
        PictureSlot slot;
        board->GetPlayerAvatar(slot.Callback());
        ASSERT_TRUE(RunUntil([&] { return slot.called; }));
        EXPECT_EQ(Shade(slot.picture), shade);
    }
    board->java = nullptr;
}

}  // namespace
