// The online facade against the real game server on a loopback port: the connection opened
// at start-up, a guest sign-in answered through a handler, and a ranking request that goes
// to the server, then comes from the settings store for an hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/endpoint/AbstractHandler.h"
#include "net/endpoint/Websocket.h"
#include "online/GomokuOnline.h"
#include "online/messages/Messages.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/services/Application.h"
#include "platform/services/Settings.h"
#include "tests/online/LocalGameServer.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/FramePump.h"
#include "tests/support/ScriptedWebSocketPeer.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using platform::Settings;

// Keeps every message the endpoint hands over.
class RecordingHandler : public Pexa::AbstractHandler {
public:
    void OnOpen() override { ++opens; }
    void OnHandleMessage(Pexa::BaseMessage& message) override {
        if (auto* signIn = message.As<Pexa::SignInResponse>()) signIns.push_back(*signIn);
    }
    int opens = 0;
    std::vector<Pexa::SignInResponse> signIns;
};

// The facade with its endpoint, pointed at a server address.
class FacadeTest : public ShellTest {
protected:
    void Connect(const std::string& address) {
        AppConfig config;
        config.adsEnabled = false;
        config.isDebug = true;
        config.debugServer = address;
        config.payloadKey = online_test::LocalGameServer::KEY;
        AppConfig::Override(&config);
        CaptureLog();
        // As the loader builds it: the endpoint first, then the facade that connects on start.
        platform::GameObject* online = platform::GameObject::Create("Online");
        online->AddComponent<Pexa::Websocket>();
        facade = online->AddComponent<GomokuOnline>();
        handler = platform::GameObject::Create("Receiver")->AddComponent<RecordingHandler>();
    }
    void TearDown() override {
        Clock::SetShiftForTests(0);
        ShellTest::TearDown();  // the runtime, and with it the connection, goes first
    }

    // Runs frames until the condition holds, within a wall-clock limit (the network runs in
    // real time while headless frames race).
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        return test_support::RunFramesUntil(done, limit);
    }

    void CaptureLog() {
        platform::Debug::SetSink([this](std::string_view, std::string_view line) { log.emplace_back(line); });
    }
    int LogCount(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    GomokuOnline* facade = nullptr;
    RecordingHandler* handler = nullptr;
    std::vector<std::string> log;
};

class GomokuOnlineTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        server = std::make_unique<online_test::LocalGameServer>(dataDir + "/server");
        ASSERT_TRUE(server->Started());
        Connect(server->WebSocketAddress());
    }
    void TearDown() override {
        FacadeTest::TearDown();
        server.reset();
    }
    std::unique_ptr<online_test::LocalGameServer> server;
};

TEST_F(GomokuOnlineTest, ConnectsAtStartAndSignsInThroughAHandler) {
    ASSERT_TRUE(RunUntil([&] { return facade->IsConnected(); }))
        << "no connection to " << server->WebSocketAddress();
    EXPECT_EQ(handler->opens, 1);
    EXPECT_EQ(facade->Version(), 16777217);

    Pexa::SignInRequest request;
    request.RequestCode = Pexa::SignInRequest::SIGN_TYPE_GUEST;
    request.Version = facade->Version();
    request.OS = 1;
    request.DeviceId = platform::SystemInfo::DeviceUniqueIdentifier();
    request.DeviceName = "loopback-device";
    request.Name = "Guest42";
    request.CountryCode = "VN";
    facade->SendData(request);

    ASSERT_TRUE(RunUntil([&] { return !handler->signIns.empty(); }));
    const Pexa::SignInResponse& answer = handler->signIns.front();
    EXPECT_EQ(answer.ResponseCode, Pexa::SignInResponse::SUCCESS);
    EXPECT_FALSE(answer.UserId.empty());
    EXPECT_EQ(answer.UserName, "Guest42");
}

TEST_F(GomokuOnlineTest, RankingComesFromTheServerThenFromTheCacheForAnHour) {
    ASSERT_TRUE(RunUntil([&] { return facade->IsConnected(); }));
    const std::string url = "leaderboard?type=7";
    std::optional<std::string> reply;
    auto ask = [&] {
        reply.reset();
        facade->SendRest(url, [&](const std::string& text) { reply = text; });
    };

    ask();
    EXPECT_FALSE(reply) << "the first request goes to the server";
    ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->front(), '[') << *reply;
    EXPECT_EQ(Settings::GetString(url), *reply);
    EXPECT_TRUE(Settings::HasKey(url + "_time"));
    const std::string first = *reply;

    // 59 minutes later: answered within the call, from the store.
    Clock::SetShiftForTests(59 * Clock::TICKS_PER_MINUTE);
    ask();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, first);
    EXPECT_EQ(LogCount("Get Ranking from cache"), 1);

    // An hour later (and a day later): the server again.
    for (std::int64_t minutes : {60, 25 * 60}) {
        Clock::SetShiftForTests(minutes * Clock::TICKS_PER_MINUTE);
        ask();
        EXPECT_FALSE(reply) << minutes << " minutes after the answer the cache is stale";
        ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
    }
    EXPECT_EQ(LogCount("Get Ranking from cache"), 1);
}

// Against a scripted peer: the exact frames each builder sends, and what the cache keeps.
class FacadeFramesTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        Connect(peer.Url("/gomoku"));
        ASSERT_TRUE(RunUntil([&] { return facade->IsConnected(); }));
    }
    // The next message other than the keep-alive "ping".
    std::optional<test_support::ScriptedWebSocketPeer::Message> Next() {
        for (;;) {
            platform::Runtime::RunFrame();
            auto message = peer.NextMessage(2000ms);
            if (!message || message->binary || message->Text() != "ping") return message;
        }
    }
    test_support::ScriptedWebSocketPeer peer;
};

struct BuilderCase {
    const char* name;
    std::function<void(GomokuOnline&)> send;
    std::vector<std::uint8_t> frame;
};

TEST_F(FacadeFramesTest, EveryBuilderSendsItsFixedFields) {
    const BuilderCase cases[] = {
        {"ready, blocked rule on",
         [](GomokuOnline& o) { o.RequestReadyGame(true); },
         {3, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"ready, blocked rule off",
         [](GomokuOnline& o) { o.RequestReadyGame(false); },
         {3, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"switch opponent", [](GomokuOnline& o) { o.RequestChangeOpponent(); }, {2, 5, 0, 0, 0, 0, 0, 1}},
        {"turn 7, 8", [](GomokuOnline& o) { o.SendTurn(7, 8); }, {3, 2, 0, 0, 7, 8}},
        {"turn cut to 8 bits", [](GomokuOnline& o) { o.SendTurn(263, 264); }, {3, 2, 0, 0, 7, 8}},
        {"leave room", [](GomokuOnline& o) { o.SendLeaveRoom(); }, {2, 3, 0, 0, 0, 0, 0x1B, 0x39}},
        {"resign", [](GomokuOnline& o) { o.SendLoseRequest(); }, {3, 4, 0, 0, 0, 0, 0, 7}},
        {"offer draw", [](GomokuOnline& o) { o.SendDrawRequest(); }, {3, 3, 0, 0, 0, 0, 0, 7}},
        {"refuse draw", [](GomokuOnline& o) { o.SendDrawRequestConfirm(false); }, {3, 6, 0, 0, 0, 0, 0, 2}},
        {"agree draw", [](GomokuOnline& o) { o.SendDrawRequestConfirm(true); }, {3, 6, 0, 0, 0, 0, 0, 1}},
        {"ask undo", [](GomokuOnline& o) { o.SendUndoRequest(); }, {3, 5, 0, 0, 0, 0, 0, 8}},
        {"agree undo", [](GomokuOnline& o) { o.SendUndoRequestConfirm(true); }, {3, 8, 0, 0, 0, 0, 0, 1}},
        {"invite", [](GomokuOnline& o) { o.SendInviteJoinRoom(); }, {3, 9, 0, 0, 0, 0, 0x1B, 0x39}},
        {"decline invitation",
         [](GomokuOnline& o) { o.SendAnswerJoiningRequest(false); },
         {3, 10, 0, 0, 0, 0, 0, 2, 0}},
        {"chat",
         [](GomokuOnline& o) { o.SendChatMessage(255, "hi"); },
         {3, 7, 0, 0, 0, 0, 0, 0xFF, 2, 'h', 'i'}},
        {"emoji", [](GomokuOnline& o) { o.SendEmojiChatMessage(5); }, {3, 11, 0, 0, 0, 0, 0, 5}},
    };
    for (const BuilderCase& c : cases) {
        c.send(*facade);
        auto sent = Next();
        ASSERT_TRUE(sent) << c.name;
        EXPECT_TRUE(sent->binary) << c.name;
        EXPECT_EQ(sent->data, c.frame) << c.name;
    }
    // Not signed in: the social sync sends nothing (and with this bridge never does).
    facade->SyncFacebook();
    facade->IsSigned = true;
    facade->SyncFacebook();
    platform::Runtime::RunFrames(3);
    EXPECT_EQ(peer.PendingMessages(), 0u);
}

TEST_F(FacadeFramesTest, ARefusedOrEmptyReplyIsPassedOnButNotCached) {
    const std::string url = "leaderboard?type=30";
    for (const char* refusal : {"{\"error\":\"busy\"}", "{\"error\":\"busy\"}"}) {
        std::optional<std::string> reply;
        facade->SendRest(url, [&](const std::string& text) { reply = text; });
        auto request = Next();
        ASSERT_TRUE(request) << "each refusal leaves the cache empty, so the request goes out again";
        EXPECT_EQ(request->Text(), url);
        peer.SendText(refusal);
        ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
        EXPECT_EQ(*reply, refusal);
        EXPECT_FALSE(Settings::HasKey(url));
    }
    std::optional<std::string> reply;
    facade->SendRest(url, [&](const std::string& text) { reply = text; });
    ASSERT_TRUE(Next());
    peer.SendText("[{\"name\":\"Guest1\",\"win\":3}]");
    ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(Settings::GetString(url), *reply);
}

// The transcript is rich text: names and words from the other side must not become markup.
TEST_F(FacadeTest, ChatTranscriptColoursEachSideAndShowsTagsAsTyped) {
    GomokuOnline::ClearChatHistory();
    GomokuOnline::Me.Name = "Guest42";
    GomokuOnline::AddChatHistory("Guest42", "hello");
    GomokuOnline::AddChatHistory("Guest7", "<b>hi</b>");
    std::string history = GomokuOnline::instance()->GetChatHistory();
    EXPECT_EQ(
        history,
        "<color=\"yellow\">[<b><noparse>Guest42</noparse></b>] <noparse>hello</noparse></color>\n"
        "<color=\"#C1FFB2FF\">[<b><noparse>Guest7</noparse></b>] <noparse><b>hi</b></noparse></color>\n");

    for (int i = 0; i < 250; ++i) GomokuOnline::AddChatHistory("Guest7", "line " + std::to_string(i));
    history = GomokuOnline::instance()->GetChatHistory();
    EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), GomokuOnline::CHAT_HISTORY_LINES);
    EXPECT_EQ(history.find("line 49<"), std::string::npos) << "the oldest lines go first";
    EXPECT_NE(history.find("line 50<"), std::string::npos);
    GomokuOnline::ClearChatHistory();
    EXPECT_EQ(GomokuOnline::instance()->GetChatHistory(), "");
}

}  // namespace
