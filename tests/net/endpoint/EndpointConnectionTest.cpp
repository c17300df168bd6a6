// The endpoint over real connections to a scripted peer on 127.0.0.1: the keep-alive, game
// frames both ways, text requests one at a time, closes with a request in flight, failed
// sends, the pause rule, reconnecting, and servers that break off or send too much.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/Base64.h"
#include "platform/net/WebSocketClient.h"
#include "tests/net/endpoint/EndpointFixture.h"
#include "tests/support/ScriptedWebSocketPeer.h"

namespace endpoint_test {
namespace {

using Peer = test_support::ScriptedWebSocketPeer;
using Reply = std::pair<std::string, std::string>;

std::string B64(const std::vector<std::uint8_t>& bytes) {
    return Pexa::Base64::Encode(bytes);
}

class ConnectionTest : public EndpointTest {
protected:
    void TearDown() override {
        EndpointTest::TearDown();  // the runtime and its connections go before the peer
        platform::WebSocketClient::SetExtraCaFile("");
        platform::WebSocketClient::SetTimeoutsForTests(0, 0);
        peer.reset();
    }

    // Endpoint and handler, connected to a fresh peer; the open's first ping is taken.
    void Open(Peer::Options options = {}, AppConfig config = Config()) {
        peer = std::make_unique<Peer>(options);
        if (options.tls) platform::WebSocketClient::SetExtraCaFile(peer->CaFile());
        std::string url = peer->Url("/gomoku");
        config.debugServer = config.isDebug ? url : config.debugServer;
        config.liveServer = config.isDebug ? config.liveServer : url;
        Create(config);
        endpoint->ReConnect();
        ASSERT_TRUE(peer->WaitForConnection());
        ASSERT_TRUE(RunUntil([&] { return handler->Count("open") == 1; }));
        ExpectText("ping");
    }

    void ExpectText(const std::string& text, int connection = 1) {
        std::optional<Peer::Message> got = peer->NextMessage();
        ASSERT_TRUE(got) << "nothing came; expected " << text;
        EXPECT_FALSE(got->binary);
        EXPECT_EQ(got->Text(), text);
        EXPECT_EQ(got->connection, connection);
    }
    void ExpectNothingSent() { EXPECT_FALSE(peer->NextMessage(300ms)) << "the client sent something"; }
    bool RunUntilClosed() {
        return RunUntil([&] { return handler->Count("close") > 0 && !endpoint->IsConnected(); });
    }

    std::unique_ptr<Peer> peer;
    Replies replies;
};

TEST_F(ConnectionTest, GameFramesGoBothWays) {
    Open();
    Pexa::TurnRequest turn;
    turn.TurnX = 7;
    turn.TurnY = 8;
    endpoint->Send(turn);
    std::optional<Peer::Message> sent = peer->NextMessage();
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->binary);
    EXPECT_EQ(sent->data, (std::vector<std::uint8_t>{3, 2, 0, 0, 7, 8}));

    ASSERT_TRUE(peer->SendBinary(TurnFrame(1, 2)));
    ASSERT_TRUE(peer->SendText(B64(TurnFrame(3, 4))));
    ASSERT_TRUE(RunUntil([&] { return handler->Count("turn") == 2; }));
    EXPECT_EQ(handler->Whats(), (std::vector<std::string>{"open", "turn:1,2,abc", "turn:3,4,abc"}));
}

TEST_F(ConnectionTest, PingsEveryThirtySecondsOfRealTimeWhileConnected) {
    Open();
    // A game paused by its time scale keeps the connection alive all the same.
    platform::Time::timeScale = 0;
    const int framesPerSecond = 60;
    platform::Runtime::RunFrames(29 * framesPerSecond);
    ExpectNothingSent();
    platform::Runtime::RunFrames(framesPerSecond + 1);
    ExpectText("ping");
    EXPECT_EQ(endpoint->RunningTaskCount(), 1u);

    // After a close the task ends at its next wake-up; the next open starts a new one.
    ASSERT_TRUE(peer->Close("bye"));
    ASSERT_TRUE(RunUntilClosed());
    platform::Runtime::RunFrames(31 * framesPerSecond);
    EXPECT_EQ(endpoint->RunningTaskCount(), 0u);
    endpoint->ReConnect();
    ASSERT_TRUE(peer->WaitForConnection(2));
    ASSERT_TRUE(RunUntil([&] { return handler->Count("open") == 2; }));
    ExpectText("ping", 2);
    EXPECT_EQ(endpoint->RunningTaskCount(), 1u);
}

TEST_F(ConnectionTest, RequestsGoOutOneAtATimeAndEachGetsItsOwnReply) {
    Open();
    endpoint->Send("leaderboard?type=7", replies.Callback());
    endpoint->Send("leaderboard?type=30", replies.Callback());
    endpoint->Send("leaderboard?type=365", replies.Callback());
    ExpectText("leaderboard?type=7");
    ExpectNothingSent();

    const char* answers[] = {"{\"days\":7}", "{\"days\":30}", "{\"days\":365}"};
    ASSERT_TRUE(peer->SendText(answers[0]));
    ASSERT_TRUE(RunUntil([&] { return replies.got.size() == 1; }));
    ExpectText("leaderboard?type=30");
    ASSERT_TRUE(peer->SendText(answers[1]));
    ASSERT_TRUE(RunUntil([&] { return replies.got.size() == 2; }));
    ExpectText("leaderboard?type=365");
    ASSERT_TRUE(peer->SendText(answers[2]));
    ASSERT_TRUE(RunUntil([&] { return replies.got.size() == 3; }));
    EXPECT_EQ(replies.got, (std::vector<Reply>{{"leaderboard?type=7", answers[0]},
                                               {"leaderboard?type=30", answers[1]},
                                               {"leaderboard?type=365", answers[2]}}));

    // Back to idle: the next request goes out at once and its reply is its own.
    Replies later;
    endpoint->Send("leaderboard?type=7", later.Callback());
    ExpectText("leaderboard?type=7");
    ASSERT_TRUE(peer->SendText("[]"));
    ASSERT_TRUE(RunUntil([&] { return later.got.size() == 1; }));
    EXPECT_EQ(later.got[0], (Reply{"leaderboard?type=7", "[]"}));
    EXPECT_EQ(replies.got.size(), 3u);
}

TEST_F(ConnectionTest, Base64TextsAreFramesAndLeaveTheRequestInFlight) {
    Open();
    endpoint->Send("leaderboard?type=7", replies.Callback());
    ExpectText("leaderboard?type=7");
    ASSERT_TRUE(peer->SendText(B64(TurnFrame(5, 6))));
    ASSERT_TRUE(peer->SendText("abcd"));  // valid Base64 of three bytes: a frame too short to use
    ASSERT_TRUE(peer->SendText(B64(TurnFrame(7, 7))));
    ASSERT_TRUE(RunUntil([&] { return handler->Count("turn") == 2; }));
    EXPECT_TRUE(replies.got.empty());
    ASSERT_TRUE(peer->SendText("{\"rank\":[]}"));
    ASSERT_TRUE(RunUntil([&] { return replies.got.size() == 1; }));
    EXPECT_EQ(replies.got[0], (Reply{"leaderboard?type=7", "{\"rank\":[]}"}));
}

TEST_F(ConnectionTest, ACloseAnswersTheRequestInFlightAndTheRestWaitForTheNextOpen) {
    Open();
    endpoint->Send("leaderboard?type=7", replies.Callback());
    endpoint->Send("leaderboard?type=30", replies.Callback());
    ExpectText("leaderboard?type=7");
    ASSERT_TRUE(peer->Close("bye"));
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_EQ(handler->Whats(), (std::vector<std::string>{"open", "close:bye"}));
    EXPECT_EQ(replies.got, (std::vector<Reply>{{"leaderboard?type=7", ""}}));

    endpoint->ReConnect();
    ASSERT_TRUE(peer->WaitForConnection(2));
    ASSERT_TRUE(RunUntil([&] { return handler->Count("open") == 2; }));
    ExpectText("ping", 2);
    ExpectText("leaderboard?type=30", 2);
    ASSERT_TRUE(peer->SendText("{}"));
    ASSERT_TRUE(RunUntil([&] { return replies.got.size() == 2; }));
    EXPECT_EQ(replies.got[1], (Reply{"leaderboard?type=30", "{}"}));
}

TEST_F(ConnectionTest, ARequestSentIntoAClosingConnectionCompletesOnce) {
    Open();
    endpoint->Disconnect();
    // Still connected as far as the main thread knows: the send goes to a closing client.
    endpoint->Send("leaderboard?type=7", replies.Callback());
    ASSERT_TRUE(RunUntilClosed());
    RunFor(300ms);
    EXPECT_EQ(replies.got, (std::vector<Reply>{{"leaderboard?type=7", ""}}));
}

TEST_F(ConnectionTest, TheThirdFailedBinarySendInARowCloses) {
    // A server that takes the TCP connection but never answers the upgrade: every send fails.
    peer = std::make_unique<Peer>(Peer::Options{.holdUpgrade = true});
    Create(Config(peer->Url("/gomoku")));
    endpoint->ReConnect();
    ASSERT_TRUE(peer->WaitForConnection());
    endpoint->Send(Pexa::TurnRequest{});
    endpoint->Send(Pexa::TurnRequest{});
    RunFor(500ms);
    EXPECT_EQ(handler->Count("close"), 0);
    endpoint->Send(Pexa::TurnRequest{});
    // Well before the client's own connect time-out.
    ASSERT_TRUE(RunUntil([&] { return handler->Count("close") == 1; }, 3000ms));
    EXPECT_EQ(handler->Count("open"), 0);
}

TEST_F(ConnectionTest, AServerThatNeverUpgradesEndsInAnErrorAndAClose) {
    CaptureLog();
    platform::WebSocketClient::SetTimeoutsForTests(300, 0);
    peer = std::make_unique<Peer>(Peer::Options{.holdUpgrade = true});
    Create(Config(peer->Url("/gomoku")));
    endpoint->ReConnect();
    endpoint->Send("leaderboard?type=7", replies.Callback());
    ASSERT_TRUE(RunUntilClosed());
    platform::WebSocketClient::SetTimeoutsForTests(0, 0);
    EXPECT_EQ(LogCount("OnErrortimed out"), 1);
    EXPECT_EQ(handler->Whats(), (std::vector<std::string>{"close:OnClose"}));
    EXPECT_TRUE(replies.got.empty());  // never sent: it waits for an open
}

TEST_F(ConnectionTest, APeerGoneWithoutAWordAnswersTheRequestInFlightWithNothing) {
    platform::WebSocketClient::SetTimeoutsForTests(0, 400);
    Open();
    endpoint->Send("leaderboard?type=7", replies.Callback());
    ExpectText("leaderboard?type=7");
    ASSERT_TRUE(peer->Freeze());
    ASSERT_TRUE(RunUntilClosed());
    platform::WebSocketClient::SetTimeoutsForTests(0, 0);
    EXPECT_EQ(replies.got, (std::vector<Reply>{{"leaderboard?type=7", ""}}));
}

struct PauseCase {
    const char* name;
    std::int64_t away;
    bool closes;
};
void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}

class PauseTest : public ConnectionTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTest, ResumingAfterTenWholeMinutesCloses) {
    Open();
    platform::Runtime::SetPaused(true);
    platform::Clock::SetShiftForTests(GetParam().away);
    platform::Runtime::SetPaused(false);
    if (GetParam().closes) {
        EXPECT_TRUE(peer->WaitForDisconnect());
        EXPECT_TRUE(RunUntilClosed());
    } else {
        EXPECT_FALSE(peer->WaitForDisconnect(300ms));
        RunFor(100ms);
        EXPECT_TRUE(endpoint->IsConnected());
    }
}

constexpr std::int64_t MINUTE = platform::Clock::TICKS_PER_MINUTE;
INSTANTIATE_TEST_SUITE_P(Away, PauseTest,
                         ::testing::Values(PauseCase{"NineMinutes", 9 * MINUTE, false},
                                           PauseCase{"AlmostTenMinutes",
                                                     10 * MINUTE - platform::Clock::TICKS_PER_SECOND, false},
                                           PauseCase{"TenMinutes", 10 * MINUTE, true},
                                           PauseCase{"SeventyMinutes", 70 * MINUTE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, ReConnectCutsTheOldConnectionOff) {
    Open();
    endpoint->ReConnect();
    ASSERT_TRUE(peer->WaitForConnection(2));
    ASSERT_TRUE(RunUntil([&] { return handler->Count("open") == 2; }));
    RunFor(300ms);
    // The first connection's close never reaches the handlers of the second.
    EXPECT_EQ(handler->Count("close"), 0);
    EXPECT_TRUE(endpoint->IsConnected());
    ASSERT_TRUE(peer->SendBinary(TurnFrame(2, 2)));
    ASSERT_TRUE(RunUntil([&] { return handler->Count("turn") == 1; }));
}

struct BreakCase {
    const char* name;
    bool (*act)(Peer&);
};
void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenServerTest : public ConnectionTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BrokenServerTest, EndsInACloseAndTheNextConnectionWorks) {
    CaptureLog();
    Open();
    ASSERT_TRUE(GetParam().act(*peer));
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_EQ(handler->Count("turn"), 0);
    EXPECT_EQ(handler->Count("close"), 1);
    endpoint->ReConnect();
    ASSERT_TRUE(peer->WaitForConnection(2));
    ASSERT_TRUE(RunUntil([&] { return handler->Count("open") == 2; }));
    ASSERT_TRUE(peer->SendBinary(TurnFrame(1, 1)));
    ASSERT_TRUE(RunUntil([&] { return handler->Count("turn") == 1; }));
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, BrokenServerTest,
    ::testing::Values(
        BreakCase{"PartialFrameThenClose", [](Peer& p) { return p.SendPartialFrameAndClose(); }},
        BreakCase{"Oversized",
                  [](Peer& p) { return p.SendOversized(platform::WebSocketClient::MAX_MESSAGE_BYTES + 1); }},
        BreakCase{"Drop", [](Peer& p) { return p.Drop(); }},
        BreakCase{"Reset", [](Peer& p) { return p.Reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, OversizedMessageIsReportedAsAnErrorThenAClose) {
    CaptureLog();
    Open();
    ASSERT_TRUE(peer->SendOversized(platform::WebSocketClient::MAX_MESSAGE_BYTES + 1));
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_EQ(LogCount("OnError"), 1);
    EXPECT_EQ(handler->Whats(), (std::vector<std::string>{"open", "close:OnClose"}));
}

TEST_F(ConnectionTest, WithoutDebugAWholeSessionLogsNothing) {
    CaptureLog();
    AppConfig config = Config();
    config.isDebug = false;
    config.debugServer = "ws://127.0.0.1:9/unused";
    Open({}, config);
    endpoint->Send(Pexa::TurnRequest{});
    endpoint->Send("leaderboard?type=7", replies.Callback());
    ASSERT_TRUE(peer->NextMessage());
    ExpectText("leaderboard?type=7");
    ASSERT_TRUE(peer->SendBinary({3, 2, 0, 0, 0}));  // truncated: dropped
    ASSERT_TRUE(peer->SendText("{}"));
    ASSERT_TRUE(RunUntil([&] { return replies.got.size() == 1; }));
    ASSERT_TRUE(peer->Close("bye"));
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(ConnectionTest, SecureConnection) {
    Open({.tls = true});
    EXPECT_TRUE(endpoint->ConnString().starts_with("wss://127.0.0.1:")) << endpoint->ConnString();
    ASSERT_TRUE(peer->SendBinary(TurnFrame(3, 3)));
    ASSERT_TRUE(RunUntil([&] { return handler->Count("turn") == 1; }));
}

}  // namespace
}  // namespace endpoint_test
