#include "server/config/ServerConfig.h"
#include "server/http/CountryLookup.h"
#include "server/http/FlagPainter.h"
#include "server/http/HttpRoutes.h"
#include "server/net/AddressLimiter.h"
#include "server/net/RateLimiter.h"
#include "server/net/TextRequests.h"

#include <gtest/gtest.h>
#include <stb_image.h>

namespace GomokuServer {
namespace {

TEST(CountryLookup, UsesTheTableThenTheDefault) {
    CountryLookup lookup({{"10.0.0.0", "10.255.255.255", "VN"},
                          {"192.168.1.10", "192.168.1.10", "JP"},
                          {"bad", "10.0.0.1", "XX"},
                          {"1.0.0.0", "1.0.0.9", "USA"}},
                         "US");
    EXPECT_EQ(lookup.CountryOf("10.1.2.3"), "VN");
    EXPECT_EQ(lookup.CountryOf("::ffff:10.0.0.1"), "VN");
    EXPECT_EQ(lookup.CountryOf("192.168.1.10"), "JP");
    EXPECT_EQ(lookup.CountryOf("192.168.1.11"), "US");
    EXPECT_EQ(lookup.CountryOf("1.0.0.5"), "US");  // the three-letter row was skipped
    EXPECT_EQ(lookup.CountryOf("not an address"), "US");
}

TEST(HttpRoutes, ServesLocaleFlagsAndRefusesBadCodes) {
    CountryLookup lookup({{"127.0.0.0", "127.255.255.255", "KR"}}, "US");
    HttpRoutes routes(lookup);
    auto locale = routes.Get("/hollowmere/getLocale.php", "127.0.0.1");
    EXPECT_EQ(locale.status, 200);
    EXPECT_EQ(locale.body, "KR");

    struct Case {
        const char* target;
        int status;
    };
    for (const Case& c : {Case{"/hollowmere/getCountryFlag.php?countryCode=VN", 200},
                          Case{"/hollowmere/getCountryFlag.php?countryCode=zz", 200},  // neutral flag
                          Case{"/hollowmere/getCountryFlag.php?countryCode=USA", 400},
                          Case{"/hollowmere/getCountryFlag.php?countryCode=1A", 400},
                          Case{"/hollowmere/getCountryFlag.php", 400},
                          Case{"/hollowmere/getCountryFlag.php?countryCode=%56%4E", 200},
                          Case{"/nothing", 404}, Case{"/metrics", 200}, Case{"/healthz", 200}})
        EXPECT_EQ(routes.Get(c.target, "127.0.0.1").status, c.status) << c.target;
    EXPECT_NE(routes.Get("/metrics", "").body.find("gomoku_connections_open"), std::string::npos);
    HttpRoutes down(lookup, [] { return std::string("the disk is full"); });
    const auto reply = down.Get("/healthz", "127.0.0.1");
    EXPECT_EQ(reply.status, 503) << "storage is checked";
    EXPECT_EQ(reply.body, "storage unavailable: the disk is full\n");
}

TEST(FlagPainter, DrawsADistinctPngForEachLanguageCountry) {
    std::vector<std::vector<uint8_t>> seen;
    for (const char* code : {"US", "GB", "VN", "CN", "TW", "JP", "KR", "RU", "XX"}) {
        auto png = FlagPng(code);
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &n, 3);
        ASSERT_NE(pixels, nullptr) << code;
        EXPECT_EQ(w, 60);
        EXPECT_EQ(h, 40);
        stbi_image_free(pixels);
        for (const auto& other : seen) EXPECT_NE(other, png) << code << " looks like another flag";
        seen.push_back(png);
    }
    EXPECT_TRUE(HasOwnFlag("vn"));
    EXPECT_FALSE(HasOwnFlag("XX"));
    EXPECT_EQ(FlagPng("XX"), FlagPng("QQ"));
}

TEST(TextRequests, KnowsTheRankingPeriodsOnly) {
    EXPECT_EQ(ParseTextRequest("leaderboard?type=7").rankingDays, 7);
    EXPECT_EQ(ParseTextRequest("leaderboard?type=30").rankingDays, 30);
    EXPECT_EQ(ParseTextRequest("leaderboard?type=365").rankingDays, 365);
    for (const char* bad :
         {"leaderboard?type=8", "leaderboard", "leaderboard?type=", "hello", "", "leaderboard?type=7x"})
        EXPECT_FALSE(ParseTextRequest(bad).rankingDays) << bad;
    EXPECT_TRUE(IsKeepAlive("ping"));
    EXPECT_EQ(ErrorReply("x\"y"), R"({"error":"x\"y"})");
}

TEST(Limits, TokenBucketAllowsTheBurstThenTheRate) {
    auto t = RateLimiter::Clock::now();
    RateLimiter limiter(10, 5, t);
    int taken = 0;
    for (int i = 0; i < 20; ++i) taken += limiter.Take(t);
    EXPECT_EQ(taken, 5);
    EXPECT_TRUE(limiter.Take(t + std::chrono::milliseconds(100)));
    EXPECT_FALSE(limiter.Take(t + std::chrono::milliseconds(100)));
}

TEST(Limits, AddressLimiterCapsPerAddressHandshakesAndTotal) {
    AddressLimiter limiter({3, 2, 1, 2, 2});
    auto a1 = limiter.TryOpen("a");
    EXPECT_TRUE(a1.accepted);
    EXPECT_FALSE(limiter.TryOpen("a").accepted);  // one handshake at a time
    limiter.HandshakeDone("a", a1.handshake);
    auto a2 = limiter.TryOpen("a");
    EXPECT_TRUE(a2.accepted);
    limiter.HandshakeDone("a", a2.handshake);
    EXPECT_FALSE(limiter.TryOpen("a").accepted);  // two per address
    EXPECT_TRUE(limiter.TryOpen("b").accepted);
    EXPECT_FALSE(limiter.TryOpen("c").accepted);  // three in total
    limiter.Close("a", false, a1.handshake);
    EXPECT_TRUE(limiter.TryOpen("c").accepted);
    EXPECT_EQ(limiter.Total(), 3);
}

TEST(Limits, AtTheHandshakeCapTheOldestUnfinishedHandshakeMakesWay) {
    AddressLimiter limiter({10, 10, 10, 2, 1});
    std::vector<std::string> closed;
    auto open = [&](const std::string& address) {
        auto admission = limiter.TryOpen(address);
        EXPECT_TRUE(admission.accepted);
        limiter.SetCloser(admission.handshake, [&closed, address] { closed.push_back(address); });
        if (admission.evicted) admission.evicted();
        return admission;
    };
    auto a = open("a");
    EXPECT_FALSE(limiter.UnderPressure());
    auto b = open("b");
    EXPECT_TRUE(limiter.UnderPressure()) << "more than handshakePressureAt unfinished";
    auto c = open("c");
    EXPECT_EQ(closed, std::vector<std::string>{"a"});
    EXPECT_EQ(limiter.Handshakes(), 2);
    EXPECT_EQ(limiter.Total(), 3) << "the replaced one counts until its connection has closed";
    limiter.Close("a", true, a.handshake);
    limiter.HandshakeDone("b", b.handshake);  // finished connections are never replaced
    open("d");
    open("e");
    EXPECT_EQ(closed, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(limiter.Total(), 4);
}

TEST(ServerConfig, FileThenFlagsWithValidation) {
    auto parsed = ParseServerConfig(R"({"payloadKey": "0123456789abcdef", "port": 9000, "maintenance": false,
        "allowedOrigins": ["https://a.example"], "countryRanges": [{"first": "1.0.0.0", "last": "1.0.0.255", "country": "VN"}],
        "_comment": "ignored"})");
    ASSERT_TRUE(parsed.config) << parsed.error;
    EXPECT_EQ(parsed.config->port, 9000);
    ASSERT_EQ(parsed.config->countryRanges.size(), 1u);

    auto flagged = ApplyFlags({"--port", "9100", "--maintenance", "--min-version=16777300", "--db",
                               "postgresql://x/y", "--allowed-origin", "https://b.example"},
                              *parsed.config);
    ASSERT_TRUE(flagged.config) << flagged.error;
    EXPECT_EQ(flagged.config->port, 9100);
    EXPECT_TRUE(flagged.config->maintenance);
    EXPECT_EQ(flagged.config->minVersion, 16777300);
    EXPECT_EQ(flagged.config->database, "postgresql://x/y");
    EXPECT_EQ(flagged.config->allowedOrigins.size(), 2u);

    EXPECT_FALSE(ApplyFlags({"--port", "abc"}, {}).config);
    EXPECT_FALSE(ApplyFlags({"--no-such-flag", "1"}, {}).config);
    EXPECT_FALSE(ParseServerConfig(R"({"port": "8765"})").config);
    EXPECT_FALSE(ParseServerConfig(R"({"unknownSetting": 1})").config);
    EXPECT_FALSE(ParseServerConfig("not json").config);
    EXPECT_TRUE(ApplyFlags({"--help"}, {}).helpRequested);
    EXPECT_NE(ServerHelpText().find("--max-message-bytes"), std::string::npos);
}

TEST(ServerConfig, DefaultFileIsCompleteAndValid) {
    const char* argv[] = {"gomoku-server", "--config", GOMOKU_SERVER_DEFAULT_CONFIG, "--data-dir",
                          "/tmp/unused"};
    auto loaded = LoadServerConfig(5, argv);
    ASSERT_TRUE(loaded.config) << loaded.error;
    EXPECT_EQ(loaded.config->port, 8765);
    EXPECT_EQ(loaded.config->bind, "127.0.0.1");
    EXPECT_EQ(loaded.config->webSocketPath, "/gomoku");
    EXPECT_EQ(loaded.config->minVersion, 16777217);
    EXPECT_EQ(loaded.config->payloadKey.size(), 16u);
    EXPECT_EQ(loaded.config->database, "sqlite");
    EXPECT_FALSE(loaded.config->maintenance);
    EXPECT_EQ(loaded.config->maxMessageBytes, 4096);
    EXPECT_EQ(loaded.config->idleTimeoutSeconds, 90);
}

TEST(ServerConfig, RedisUris) {
    const struct {
        const char* uri;
        const char* host;  // null: refused
        int port;
    } cases[] = {
        {"redis://127.0.0.1:6380", "127.0.0.1", 6380},
        {"redis://cache.internal", "cache.internal", 6379},
        {"redis://cache.internal:7000/", "cache.internal", 7000},
        {"redis://[::1]:6379", "[::1]", 6379},
        {"http://127.0.0.1:6379", nullptr, 0},
        {"redis://", nullptr, 0},
        {"redis://host:", nullptr, 0},
        {"redis://host:70000", nullptr, 0},
        {"redis://host:12ab", nullptr, 0},
        {"redis://user:pw@host:6379", nullptr, 0},
        {"redis://host:6379/0", nullptr, 0},
    };
    for (const auto& c : cases) {
        auto parsed = ParseRedisUri(c.uri);
        EXPECT_EQ(parsed.has_value(), c.host != nullptr) << c.uri;
        if (parsed && c.host) {
            EXPECT_EQ(parsed->host, c.host) << c.uri;
            EXPECT_EQ(parsed->port, c.port) << c.uri;
        }
    }
    const char* good[] = {"gomoku-server", "--config", GOMOKU_SERVER_DEFAULT_CONFIG, "--redis",
                          "redis://127.0.0.1:6379"};
    auto loaded = LoadServerConfig(5, good);
    ASSERT_TRUE(loaded.config) << loaded.error;
    EXPECT_EQ(loaded.config->redis, "redis://127.0.0.1:6379");
    const char* wrong[] = {"gomoku-server", "--config", GOMOKU_SERVER_DEFAULT_CONFIG, "--redis",
                           "127.0.0.1:6379"};
    auto bad = LoadServerConfig(5, wrong);
    EXPECT_FALSE(bad.config);
    EXPECT_NE(bad.error.find("redis://HOST:PORT"), std::string::npos) << bad.error;
}

}  // namespace
}  // namespace GomokuServer
