// The endpoint's frame step with items put straight into the hand-over slots: one item per
// frame in the fixed order, what bad frames and stray texts do, the configuration read at
// creation, text requests whose sends fail, and handlers coming and going mid-dispatch.
#include <algorithm>
#include <string>
#include <vector>

#include "net/Base64.h"
#include "net/BaseMessage.h"
#include "net/endpoint/ServerInfo.h"
#include "tests/net/endpoint/EndpointFixture.h"

namespace endpoint_test {
namespace {

using Inbox = Pexa::EndPoint::Inbox;

std::string B64(const std::vector<std::uint8_t>& bytes) {
    return Pexa::Base64::Encode(bytes);
}

// --- One item per frame ------------------------------------------------------------------

struct StepCase {
    const char* name;
    void (*fill)(Inbox&);
    // What the handler sees on each following frame ("" = nothing that frame).
    std::vector<std::string> perFrame;
    std::vector<std::string> logged;  // parts of logged lines, once per line expected
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class StepOrderTest : public EndpointTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepOrderTest, HandlesOneItemPerFrame) {
    const StepCase& c = GetParam();
    CaptureLog();
    Create();
    Put(c.fill);
    for (size_t i = 0; i < c.perFrame.size(); ++i) {
        size_t before = handler->events.size();
        platform::Runtime::RunFrame();
        std::string seen;
        for (size_t e = before; e < handler->events.size(); ++e)
            seen += (seen.empty() ? "" : " ") + handler->events[e].what;
        EXPECT_EQ(seen, c.perFrame[i]) << "frame " << i + 1;
    }
    for (const std::string& part : c.logged)
        EXPECT_EQ(LogCount(part), std::count(c.logged.begin(), c.logged.end(), part)) << part;
    // Everything was taken: further frames bring nothing.
    size_t after = handler->events.size();
    platform::Runtime::RunFrames(3);
    EXPECT_EQ(handler->events.size(), after);
}

const StepCase STEP_CASES[] = {
    {"OpenAndCloseTogether",
     [](Inbox& s) {
         s.staticClose = "bye";
         s.staticOpen = true;
     },
     {"open", "close:bye"},
     {"OnOpen", "OnClosebye"}},
    {"ErrorThenClose",
     [](Inbox& s) {
         s.staticClose = "OnClose";
         s.staticError = "boom";
     },
     {"", "close:OnClose"},
     {"OnErrorboom", "OnCloseOnClose"}},
    {"TwoFramesOldestFirst",
     [](Inbox& s) {
         s.staticMessages.push_back(TurnFrame(1, 1));
         s.staticMessages.push_back(TurnFrame(2, 2));
     },
     {"turn:1,1,abc", "turn:2,2,abc"},
     {}},
    {"FullOrder",
     [](Inbox& s) {
         s.staticClose = "bye";
         s.staticError = "boom";
         s.staticRestMessages.push_back(B64(TurnFrame(3, 3)));
         s.staticMessages.push_back(TurnFrame(1, 1));
         s.staticMessages.push_back(TurnFrame(2, 2));
         s.staticOpen = true;
     },
     {"open", "turn:1,1,abc", "turn:2,2,abc", "turn:3,3,abc", "", "close:bye"},
     {"OnErrorboom"}},
    {"BadFramesAreDroppedOnePerFrame",
     [](Inbox& s) {
         s.staticMessages.push_back({3});                                      // under 4 bytes: silent
         s.staticMessages.push_back({9, 9, 0, 0, 1});                          // unknown key: silent
         s.staticMessages.push_back({3, 2, 0, 0, 0, 0});                       // ends inside an int
         s.staticMessages.push_back({3, 2, 1, 0, 1, 2, 3, 4, 5});              // does not decipher
         s.staticMessages.push_back({3, 2, 0, 0, 0, 0, 0, 1, 7, 8, 40, 'a'});  // length past the end: stops
         s.staticMessages.push_back(TurnFrame(4, 4));
     },
     {"", "", "", "", "turn:7,8,", "turn:4,4,abc"},
     {"key 767): ", "key 767): "}},
    {"TextsThatAreNotReplies",
     [](Inbox& s) {
         s.staticRestMessages.push_back("AAEC");           // Base64 of 3 bytes: a frame, dropped
         s.staticRestMessages.push_back("{\"stray\":1}");  // no request in flight
         std::string spaced = B64(TurnFrame(5, 5));
         spaced.insert(4, "\r\n ");
         s.staticRestMessages.push_back(spaced);  // white space inside is skipped
     },
     {"", "", "turn:5,5,abc"},
     {"no request in flight"}},
    {"EmptyErrorAndCloseAreNothing",
     [](Inbox& s) {
         s.staticError = "";
         s.staticClose = "";
     },
     {"", ""},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Slots, StepOrderTest, ::testing::ValuesIn(STEP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndpointTest, ErrorLeavesTheConnectionStateAlone) {
    Create();
    Put([](Inbox& s) { s.staticOpen = true; });
    platform::Runtime::RunFrame();
    ASSERT_TRUE(endpoint->IsConnected());
    Put([](Inbox& s) { s.staticError = "boom"; });
    platform::Runtime::RunFrame();
    EXPECT_TRUE(endpoint->IsConnected());
    EXPECT_EQ(handler->Whats(), (std::vector<std::string>{"open"}));
}

TEST_F(EndpointTest, WithoutDebugNothingIsLoggedAndTheLiveServerIsUsed) {
    CaptureLog();
    AppConfig config = Config();
    config.isDebug = false;
    config.liveServer = "ws://live.example:7001/live";
    config.debugServer = "ws://debug.example:7002/debug";
    Create(config);
    EXPECT_EQ(endpoint->ConnString(), "ws://live.example:7001/live");
    Put([](Inbox& s) {
        s.staticOpen = true;
        s.staticMessages.push_back({3, 2, 0, 0, 0, 0});
        s.staticRestMessages.push_back("{\"stray\":1}");
        s.staticError = "boom";
        s.staticClose = "bye";
    });
    platform::Runtime::RunFrames(6);
    endpoint->Send(Pexa::TurnRequest{});
    EXPECT_EQ(handler->Whats(), (std::vector<std::string>{"open", "close:bye"}));
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

// --- Configuration -----------------------------------------------------------------------

TEST(ServerInfoTest, ParsesFullAddressesOnly) {
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"ws://127.0.0.1:8765/gomoku", true},
        {"wss://game.example.org:8080/a/b?c=1", true},
        {"ws://host:1", true},
        {"ws://[::1]:443/x", true},
        {"ws://host/gomoku", false},
        {"ws://host:0/", false},
        {"ws://host:65536/", false},
        {"ws://:80/", false},
        {"http://host:80/", false},
        {"ws://host:8a/", false},
        {"ws://host:-1/", false},
        {"WS://host:80/", false},
        {"ws://::1:80/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::optional<Pexa::ServerInfo> info = Pexa::ServerInfo::Parse(c.address);
        EXPECT_EQ(info.has_value(), c.ok) << c.address;
        if (info) EXPECT_EQ(info->ConnString(), c.address);
    }
    Pexa::ServerInfo wss{Pexa::WebsocketProtocol::WSS, "game.example.org", 8080, "/gomoku"};
    EXPECT_EQ(wss.ConnString(), "wss://game.example.org:8080/gomoku");
}

TEST_F(EndpointTest, ConfigurationGivesAddressVersionAndKey) {
    CaptureLog();
    AppConfig config = Config("wss://game.example.org:8080/gomoku/ws");
    Create(config);
    EXPECT_EQ(Pexa::Websocket::instance, endpoint);
    const std::string& address = endpoint->ConnString();
    EXPECT_TRUE(address.starts_with("wss://")) << address;
    EXPECT_NE(address.find("game.example.org:8080/"), std::string::npos) << address;
    EXPECT_TRUE(address.ends_with("/gomoku/ws")) << address;
    EXPECT_EQ(endpoint->Version(), 16777217);
    EXPECT_EQ(endpoint->EncriptKey, KEY);
    EXPECT_EQ(Pexa::CurrentKey(), KEY);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(EndpointTest, VersionComesFromItsFourBytes) {
    AppConfig config = Config();
    config.protocolVersion = "2.3.4.255";
    Create(config);
    EXPECT_EQ(endpoint->Version(), 2 << 24 | 3 << 16 | 4 << 8 | 255);
}

TEST_F(EndpointTest, BadValuesLogOneLineEachAndKeepTheDefaults) {
    CaptureLog();
    AppConfig config = Config("ftp://nowhere");
    config.protocolVersion = "1.0.256.1";
    config.payloadKey = "short";
    Create(config);
    EXPECT_EQ(endpoint->ConnString(), "ws://127.0.0.1:8765/gomoku");
    EXPECT_EQ(endpoint->Version(), 16777217);
    EXPECT_EQ(endpoint->EncriptKey, "");
    EXPECT_EQ(LogCount("LiveServer"), 1);
    EXPECT_EQ(LogCount("DebugServer"), 1);
    EXPECT_EQ(LogCount("protocolVersion"), 1);
    EXPECT_EQ(LogCount("payloadKey"), 1);
}

// --- Text requests whose send fails ------------------------------------------------------

TEST_F(EndpointTest, FailedTextSendsCompleteWithTheEmptyReplyAndTheQueueMoves) {
    Create();
    Put([](Inbox& s) { s.staticOpen = true; });
    platform::Runtime::RunFrame();
    Replies replies;
    // With no socket behind the open the sends fail, each handed back to a later frame.
    endpoint->Send("leaderboard?type=7", replies.Callback());
    endpoint->Send("leaderboard?type=30", replies.Callback());
    EXPECT_TRUE(replies.got.empty());
    Put([](Inbox& s) { s.staticRestFailures.push_back(999); });  // no such request: ignored
    platform::Runtime::RunFrame();
    ASSERT_EQ(replies.got.size(), 1u);
    EXPECT_EQ(replies.got[0], (std::pair<std::string, std::string>{"leaderboard?type=7", ""}));
    platform::Runtime::RunFrames(3);
    ASSERT_EQ(replies.got.size(), 2u);
    EXPECT_EQ(replies.got[1], (std::pair<std::string, std::string>{"leaderboard?type=30", ""}));
}

TEST_F(EndpointTest, RequestsWaitForAConnection) {
    Create();
    Replies replies;
    endpoint->Send("leaderboard?type=7", replies.Callback());
    Put([](Inbox& s) { s.staticRestMessages.push_back("{\"early\":1}"); });
    platform::Runtime::RunFrames(3);
    EXPECT_TRUE(replies.got.empty());  // a reply with nothing in flight belongs to nobody
}

// --- Handlers ----------------------------------------------------------------------------

TEST_F(EndpointTest, HandlersAreCalledInOrderAndMayLeaveDuringADispatch) {
    Create();
    auto* second = platform::GameObject::Create("Second")->AddComponent<RecordingHandler>();
    auto* third = platform::GameObject::Create("Third")->AddComponent<RecordingHandler>();
    auto* fourth = platform::GameObject::Create("Fourth")->AddComponent<RecordingHandler>();
    RecordingHandler* late = nullptr;
    // The first handler removes the second and adds a new one while the frame is handed
    // out; the third removes itself.
    handler->onMessage = [&](Pexa::BaseMessage&) {
        if (late) return;
        platform::GameObject::Destroy(second);
        late = platform::GameObject::Create("Late")->AddComponent<RecordingHandler>();
    };
    third->onMessage = [&](Pexa::BaseMessage&) { platform::GameObject::Destroy(third); };
    Put([](Inbox& s) {
        s.staticMessages.push_back(TurnFrame(1, 1));
        s.staticMessages.push_back(TurnFrame(2, 2));
    });
    platform::Runtime::RunFrame();
    EXPECT_EQ(handler->Count("turn"), 1);
    EXPECT_EQ(fourth->Count("turn"), 1);  // not skipped by the removals before it
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->Count("turn"), 0);  // joined after the frame was handed out
    platform::Runtime::RunFrame();
    EXPECT_EQ(handler->Count("turn"), 2);
    EXPECT_EQ(fourth->Count("turn"), 2);
    EXPECT_EQ(late->Count("turn"), 1);
}

TEST_F(EndpointTest, HandlerWithoutAnEndpointLogsOnce) {
    CaptureLog();
    auto* orphan = platform::GameObject::Create("Orphan")->AddComponent<RecordingHandler>();
    platform::GameObject::Destroy(orphan);
    platform::Runtime::RunFrame();
    EXPECT_EQ(LogCount("no endpoint"), 1);
}

TEST_F(EndpointTest, SendBeforeAnyConnectLogsTheFailure) {
    CaptureLog();
    Create();
    endpoint->Send(Pexa::TurnRequest{});
    EXPECT_EQ(LogCount("TurnRequest failed: not connected"), 1);
    endpoint->Disconnect();  // no kernel: nothing happens
    platform::Runtime::RunFrames(2);
    EXPECT_TRUE(handler->events.empty());
}

}  // namespace
}  // namespace endpoint_test
