#include "platform/net/WebSocketClient.h"

#include "platform/core/Log.h"
#include "tests/support/ScriptedWebSocketPeer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::WebSocketClient;
using platform::WebSocketMessage;
using platform::WebSocketMessageKind;
using test_support::ScriptedWebSocketPeer;

constexpr auto WAIT = 5s;

// Records what a listener is told, as lines: "open", "close:<reason>", "error:<message>",
// "text:<text>", "binary:<size>", "ping:<payload>".
class Recorder {
public:
    platform::WebSocketListener Listener() {
        platform::WebSocketListener l;
        l.onOpen = [this] { Add("open"); };
        l.onClose = [this](const std::string& reason) { Add("close:" + reason); };
        l.onError = [this](const std::string& message) { Add("error:" + message); };
        l.onMessage = [this](const WebSocketMessage& m) {
            switch (m.kind) {
                case WebSocketMessageKind::Text:
                    Add("text:" + m.Text());
                    break;
                case WebSocketMessageKind::Binary:
                    Add("binary:" + std::to_string(m.data.size()));
                    break;
                case WebSocketMessageKind::Ping:
                    Add("ping:" + m.Text());
                    break;
            }
        };
        return l;
    }

    void Add(std::string event) {
        std::lock_guard lock(mutex);
        if (std::this_thread::get_id() == testThread) wrongThread = true;
        events.push_back(std::move(event));
        changed.notify_all();
    }

    bool WaitFor(const std::string& prefix, std::chrono::milliseconds timeout = WAIT) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return CountLocked(prefix) > 0; });
    }

    int Count(const std::string& prefix) {
        std::lock_guard lock(mutex);
        return CountLocked(prefix);
    }

    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }

    std::string Find(const std::string& prefix) {
        std::lock_guard lock(mutex);
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) return e;
        return {};
    }

    bool RaisedOnTestThread() {
        std::lock_guard lock(mutex);
        return wrongThread;
    }

private:
    int CountLocked(const std::string& prefix) {
        int n = 0;
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::thread::id testThread = std::this_thread::get_id();
    bool wrongThread = false;
};

class WebSocketClientTest : public ::testing::Test {
protected:
    void TearDown() override {
        WebSocketClient::Shutdown();
        WebSocketClient::SetExtraCaFile("");
        WebSocketClient::SetTimeoutsForTests(0, 0);
    }

    platform::WebSocketClientPtr Connect(const std::string& url, Recorder& recorder, bool reportPings = false,
                                         std::vector<std::string> subProtocols = {}) {
        auto ws = WebSocketClient::Create(url, std::move(subProtocols));
        ws->SetListener(recorder.Listener());
        ws->SetReportPings(reportPings);
        ws->ConnectAsync();
        return ws;
    }

    // A short quiet spell, to show that nothing more arrives.
    static void Settle() { std::this_thread::sleep_for(100ms); }
};

// Sends of both kinds keep their order on the wire, and each completion is reported in order.
TEST_F(WebSocketClientTest, MessagesOfBothKindsTravelBothWaysInOrder) {
    ScriptedWebSocketPeer peer;
    Recorder events;
    auto ws = Connect(peer.Url("/gomoku?room=7"), events, false, {"gomoku.v1"});
    ASSERT_TRUE(events.WaitFor("open"));
    EXPECT_TRUE(ws->IsOpen());
    EXPECT_EQ(peer.LastTarget(), "/gomoku?room=7");
    EXPECT_EQ(peer.LastSubProtocols(), "gomoku.v1");

    std::mutex mutex;
    std::vector<int> completions;
    auto done = [&](int i) {
        return [&, i](bool ok) {
            std::lock_guard lock(mutex);
            completions.push_back(ok ? i : -i);
        };
    };
    ws->SendAsync({1, 2, 3}, done(1));
    ws->SendTextAsync("hello", done(2));
    ws->SendAsync(std::vector<std::uint8_t>(1000, 7), done(3));
    auto first = peer.NextMessage();
    auto second = peer.NextMessage();
    auto third = peer.NextMessage();
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(first->binary);
    EXPECT_EQ(first->data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(second->binary);
    EXPECT_EQ(second->Text(), "hello");
    EXPECT_EQ(third->data.size(), 1000u);
    // A send completes on the network thread once written, which may be just after the peer
    // has read it.
    auto allDone = [&] {
        std::lock_guard lock(mutex);
        return completions.size() == 3;
    };
    for (auto until = std::chrono::steady_clock::now() + WAIT;
         !allDone() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(completions, (std::vector<int>{1, 2, 3}));
    }

    ASSERT_TRUE(peer.SendText("welcome"));
    ASSERT_TRUE(peer.SendBinary({9, 8}));
    ASSERT_TRUE(events.WaitFor("binary:"));
    ws->Close();
    ASSERT_TRUE(events.WaitFor("close:"));
    ASSERT_TRUE(peer.WaitForDisconnect());
    EXPECT_TRUE(peer.ClientSentClose());
    EXPECT_FALSE(ws->IsOpen());
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"open", "text:welcome", "binary:2", "close:"}));
    EXPECT_FALSE(events.RaisedOnTestThread());

    // Closed: a send fails (on the network thread), and a second Close raises nothing.
    std::promise<bool> late;
    ws->SendTextAsync("late", [&](bool ok) { late.set_value(ok); });
    auto lateResult = late.get_future();
    ASSERT_EQ(lateResult.wait_for(WAIT), std::future_status::ready);
    EXPECT_FALSE(lateResult.get());
    ws->Close();
    Settle();
    EXPECT_EQ(events.Count("close:"), 1);
}

TEST_F(WebSocketClientTest, PingIsAnsweredAlwaysAndReportedOnlyWhenAsked) {
    ScriptedWebSocketPeer peer;
    Recorder quiet;
    auto ws = Connect(peer.Url(), quiet, false);
    ASSERT_TRUE(quiet.WaitFor("open"));
    ASSERT_TRUE(peer.SendPing("one"));
    EXPECT_TRUE(peer.WaitForPongs(1));

    Recorder told;
    auto reporting = Connect(peer.Url(), told, true);
    ASSERT_TRUE(told.WaitFor("open"));
    ASSERT_TRUE(peer.SendPing("two"));
    EXPECT_TRUE(peer.WaitForPongs(2));
    EXPECT_TRUE(told.WaitFor("ping:two"));
    EXPECT_EQ(quiet.Count("ping:"), 0);
}

// The limit is on the message: one at the limit arrives, one byte more ends the connection
// with one log line, an error and a close.
TEST_F(WebSocketClientTest, MessageOverTheLimitClosesWithOneLogLine) {
    ScriptedWebSocketPeer peer;
    Recorder events;
    auto url = peer.Url();
    std::mutex mutex;
    std::vector<std::string> lines;
    auto previous = platform::Debug::SetSink([&](std::string_view, std::string_view line) {
        std::lock_guard lock(mutex);
        if (line.find(url) != std::string_view::npos) lines.emplace_back(line);
    });
    auto ws = Connect(url, events);
    ASSERT_TRUE(events.WaitFor("open"));
    ASSERT_TRUE(peer.SendOversized(WebSocketClient::MAX_MESSAGE_BYTES));
    ASSERT_TRUE(events.WaitFor("binary:"));
    EXPECT_EQ(events.Find("binary:"), "binary:" + std::to_string(WebSocketClient::MAX_MESSAGE_BYTES));
    peer.SendOversized(WebSocketClient::MAX_MESSAGE_BYTES + 1);
    ASSERT_TRUE(events.WaitFor("close:"));
    EXPECT_TRUE(peer.WaitForDisconnect());
    platform::Debug::SetSink(previous);
    EXPECT_EQ(events.Count("binary:"), 1);
    EXPECT_EQ(events.Count("error:"), 1);
    EXPECT_EQ(events.Count("close:"), 1);
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("65536"), std::string::npos) << lines[0];
}

// However the peer ends the connection, the client raises one close (and an error unless the
// end was a proper close frame) and nothing after it.
TEST_F(WebSocketClientTest, PeerEndingTheConnectionRaisesOneClose) {
    struct Case {
        const char* name;
        bool (*end)(ScriptedWebSocketPeer&);
        bool graceful;
    };
    const Case cases[] = {
        {"close frame", [](ScriptedWebSocketPeer& p) { return p.Close("server going away"); }, true},
        {"drop", [](ScriptedWebSocketPeer& p) { return p.Drop(); }, false},
        {"reset", [](ScriptedWebSocketPeer& p) { return p.Reset(); }, false},
        {"mid-frame", [](ScriptedWebSocketPeer& p) { return p.SendPartialFrameAndClose(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedWebSocketPeer peer;
        Recorder events;
        auto ws = Connect(peer.Url(), events);
        ASSERT_TRUE(events.WaitFor("open"));
        EXPECT_TRUE(c.end(peer));
        ASSERT_TRUE(events.WaitFor("close:"));
        Settle();
        EXPECT_EQ(events.Count("close:"), 1);
        EXPECT_EQ(events.Count("error:"), c.graceful ? 0 : 1);
        EXPECT_EQ(events.Count("binary:"), 0);
        if (c.graceful) {
            EXPECT_EQ(events.Find("close:"), "close:server going away");
        }
        EXPECT_FALSE(ws->IsOpen());
    }
}

TEST_F(WebSocketClientTest, CloseFromInsideAListenerEndsTheEvents) {
    ScriptedWebSocketPeer peer;
    Recorder events;
    auto ws = WebSocketClient::Create(peer.Url());
    auto listener = events.Listener();
    WebSocketClient* raw = ws.get();
    listener.onMessage = [&, raw](const WebSocketMessage& m) {
        events.Add("text:" + m.Text());
        raw->Close();
        raw->Close();  // idempotent, also here
    };
    ws->SetListener(listener);
    ws->ConnectAsync();
    ASSERT_TRUE(events.WaitFor("open"));
    peer.SendText("first");
    peer.SendText("second");
    ASSERT_TRUE(events.WaitFor("close:"));
    EXPECT_TRUE(peer.WaitForDisconnect());
    Settle();
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"open", "text:first", "close:"}));
}

TEST_F(WebSocketClientTest, WssVerifiesThePeerAgainstTheExtraCaFile) {
    ScriptedWebSocketPeer peer({.tls = true});
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        WebSocketClient::SetExtraCaFile(peer.CaFile());
        Recorder trusted;
        auto ws = Connect(peer.Url("/gomoku", host), trusted);
        ASSERT_TRUE(trusted.WaitFor("open")) << trusted.Find("error:");
        ws->SendTextAsync("over tls");
        auto got = peer.NextMessage();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->Text(), "over tls");
        ws->Close();
        EXPECT_TRUE(trusted.WaitFor("close:"));
    }

    WebSocketClient::SetExtraCaFile("");
    Recorder refused;
    auto ws = Connect(peer.Url(), refused);
    ASSERT_TRUE(refused.WaitFor("close:"));
    EXPECT_EQ(refused.Count("open"), 0);
    EXPECT_NE(refused.Find("error:").find("certificate"), std::string::npos) << refused.Find("error:");
}

TEST_F(WebSocketClientTest, AddressesThatCannotBeReadFailOnConnect) {
    for (const char* url :
         {"", "http://127.0.0.1/", "ws://", "ws://:80/", "ws://127.0.0.1:0/", "ws://127.0.0.1:99999/",
          "ws://127.0.0.1:/x", "wss//127.0.0.1/", "ws://a b/", "ws://user@127.0.0.1/", "ws://[::1/"}) {
        SCOPED_TRACE(url);
        Recorder events;
        auto ws = Connect(url, events);
        ASSERT_TRUE(events.WaitFor("close:"));
        EXPECT_EQ(events.Events().size(), 2u);
        EXPECT_EQ(events.Count("error:"), 1);
        EXPECT_FALSE(events.RaisedOnTestThread());
    }
}

TEST_F(WebSocketClientTest, ClosedPortRaisesErrorAndClose) {
    std::string url;
    {
        ScriptedWebSocketPeer gone;
        url = gone.Url();
    }
    Recorder events;
    auto ws = Connect(url, events);
    ASSERT_TRUE(events.WaitFor("close:"));
    EXPECT_EQ(events.Count("open"), 0);
    EXPECT_NE(events.Find("error:").find("connect"), std::string::npos) << events.Find("error:");
}

// A server that takes the connection but never upgrades: Close() ends the wait at once, and
// a handle dropped mid-connect takes nothing down with it.
TEST_F(WebSocketClientTest, CloseOrDropWhileConnecting) {
    ScriptedWebSocketPeer peer({.holdUpgrade = true});
    Recorder events;
    auto ws = Connect(peer.Url(), events);
    ASSERT_TRUE(peer.WaitForConnection(1));
    ws->Close();
    ASSERT_TRUE(events.WaitFor("close:", 2s));
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"close:"}));

    Recorder dropped;
    auto other = Connect(peer.Url(), dropped);
    other.reset();
    Settle();
    EXPECT_EQ(dropped.Count(""), 0);
}

TEST_F(WebSocketClientTest, ServerThatNeverUpgradesHitsTheConnectTimeout) {
    WebSocketClient::SetTimeoutsForTests(300, 0);
    ScriptedWebSocketPeer peer({.holdUpgrade = true});
    Recorder events;
    auto ws = Connect(peer.Url(), events);
    ASSERT_TRUE(events.WaitFor("close:"));
    EXPECT_EQ(events.Count("open"), 0);
    EXPECT_NE(events.Find("error:").find("timed out"), std::string::npos) << events.Find("error:");
}

// A quiet peer that answers the keep-alive pings stays; one that stops answering is cut off.
TEST_F(WebSocketClientTest, IdleConnectionIsKeptAliveUntilThePeerStopsAnswering) {
    WebSocketClient::SetTimeoutsForTests(0, 200);
    ScriptedWebSocketPeer peer;
    Recorder events;
    auto ws = Connect(peer.Url(), events);
    ASSERT_TRUE(events.WaitFor("open"));
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(ws->IsOpen());
    EXPECT_GE(peer.PingsReceived(), 1);
    EXPECT_EQ(events.Count("close:"), 0);

    ASSERT_TRUE(peer.Freeze());
    ASSERT_TRUE(events.WaitFor("close:"));
    EXPECT_NE(events.Find("error:").find("no answer"), std::string::npos) << events.Find("error:");
}

// Runtime shutdown ends open connections without events; the thread starts again on use.
TEST_F(WebSocketClientTest, ShutdownSilencesConnectionsAndTheThreadRestarts) {
    ScriptedWebSocketPeer peer;
    Recorder events;
    auto ws = Connect(peer.Url(), events);
    ASSERT_TRUE(events.WaitFor("open"));
    WebSocketClient::Shutdown();
    EXPECT_TRUE(peer.WaitForDisconnect());
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"open"}));
    EXPECT_FALSE(ws->IsOpen());

    Recorder again;
    auto next = Connect(peer.Url(), again);
    EXPECT_TRUE(again.WaitFor("open"));
}

}  // namespace
