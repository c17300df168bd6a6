// The real server on a loopback port, real WebSocket clients, both databases.
#include "server/log/Log.h"
#include "server/metrics/Metrics.h"
#include "server/net/GameServer.h"
#include "tests/server/PostgresServer.h"
#include "tests/server/RunningServer.h"
#include "tests/server/TestClient.h"

#include "net/Base64.h"
#include "net/FrameCodec.h"
#include "online/messages/Messages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

namespace GomokuServer {
// Binds the reply a test goes on with; a reply that never came ends the test as a
// failure instead of taking the whole suite down.
#define ASSERT_REPLY(name, expr) \
    auto name = (expr);          \
    ASSERT_TRUE(name) << #expr << ": no such reply"

namespace {

using namespace Testing;
const std::string KEY = "Integration-Key!";

ServerConfig TestConfig(const std::string& database, const std::string& dataDir) {
    ServerConfig c;
    c.port = 0;
    c.threads = 2;
    c.payloadKey = KEY;
    c.database = database;
    c.dataDir = dataDir;
    c.moveSeconds = 2;
    c.rankingRefreshSeconds = 0;  // every ranking request sees the latest results
    c.botWaitSeconds = 0;         // computer opponents have tests of their own
    c.countryRanges = {{"127.0.0.0", "127.255.255.255", "KR"}};
    c.allowedOrigins = {"https://play.example"};
    return c;
}

struct Player {
    std::unique_ptr<TestClient> client;
    std::string userId;
    std::string name;
    TestClient* operator->() const { return client.get(); }
};

class ServerTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        SetLogLevel(LogLevel::Warn);  // the refusals these tests provoke are logged at info
        server = SharedServer(GetParam(), skipReason);
        if (!server) GTEST_SKIP() << skipReason;
        // The previous test's clients are gone once the lobby is empty.
        for (int i = 0; i < 200 && (ServerMetrics().rooms > 0 || ServerMetrics().playersSignedIn > 0); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(ServerMetrics().rooms, 0);
    }

    static RunningServer* SharedServer(const std::string& backend, std::string& why) {
        static std::map<std::string, std::unique_ptr<RunningServer>> servers;
        static std::map<std::string, std::unique_ptr<TempFolder>> folders;
        if (auto it = servers.find(backend); it != servers.end()) return it->second.get();
        std::string database = "sqlite";
        if (backend == "postgres") {
            auto* pg = SharedPostgres(why);
            if (!pg) {
                why = "PostgreSQL not available: " + why;
                return nullptr;
            }
            database = pg->NewDatabase("integration");
        }
        folders[backend] = std::make_unique<TempFolder>();
        auto server = std::make_unique<RunningServer>(TestConfig(database, folders[backend]->Path()));
        if (!server->Started()) {
            why = "server did not start";
            return nullptr;
        }
        return (servers[backend] = std::move(server)).get();
    }

    int Port() const { return server->Port(); }

    static Pexa::SignInRequest SignInFor(const std::string& device, const std::string& name,
                                         int version = 16777217) {
        Pexa::SignInRequest r;
        r.RequestCode = 1;
        r.Version = version;
        r.OS = 1;
        r.DeviceId = device;
        r.DeviceName = "test phone";
        r.Name = name;
        r.CountryCode = "VN";
        return r;
    }

    Player SignIn(const std::string& name) {
        Player p{std::make_unique<TestClient>(KEY), "", name};
        EXPECT_TRUE(p->Connect(Port()));
        p->Send(SignInFor(
            GetParam() + "-" + name + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            name));
        auto r = p->Expect<Pexa::SignInResponse>();
        EXPECT_TRUE(r && r->ResponseCode == Pexa::SignInResponse::SUCCESS);
        if (r) p.userId = r->UserId;
        return p;
    }

    template <class T>
    static void SendCode(const Player& p, int32_t code) {
        T m;
        m.RequestCode = code;
        p->Send(m);
    }
    static void Ready(const Player& p, bool blocked) {
        Pexa::ReadyRequest r;
        r.RequestCode = 1;
        r.BlockedRule = blocked ? 1 : 0;
        p->Send(r);
    }
    static void Turn(const Player& p, int x, int y) {
        Pexa::TurnRequest t;
        t.TurnX = uint8_t(x);
        t.TurnY = uint8_t(y);
        p->Send(t);
    }
    // Sends a move and waits until both have seen it; returns the mover's code.
    static int32_t Move(const Player& mover, const Player& other, int x, int y) {
        Turn(mover, x, y);
        auto seen = other->Expect<Pexa::TurnResponse>();
        auto own = mover->Expect<Pexa::TurnResponse>();
        EXPECT_TRUE(seen && own) << "move " << x << "," << y << " was not relayed";
        if (!seen || !own) return 0;
        EXPECT_EQ(seen->TurnX, x);
        EXPECT_EQ(seen->UserId, mover.userId);
        return own->ResponseCode;
    }

    // Matches two players and readies them; first is the one who opens.
    // Call through ASSERT_NO_FATAL_FAILURE: without the replies there is no game.
    void StartGame(Player& first, Player& second, bool blocked) {
        Player a = SignIn("Ann"), b = SignIn("Bob");
        SendCode<Pexa::MatchRoomRequest>(a, 1991);
        auto wait = a->Expect<Pexa::MatchRoomResponse>();
        EXPECT_TRUE(wait && wait->ResponseCode == Pexa::MatchRoomResponse::WAIT_TO_MATCH);
        SendCode<Pexa::MatchRoomRequest>(b, 1991);
        auto ma = a->Expect<Pexa::MatchRoomResponse>(), mb = b->Expect<Pexa::MatchRoomResponse>();
        ASSERT_TRUE(ma && mb);
        EXPECT_EQ(ma->OpponentId, b.userId);
        EXPECT_EQ(mb->OpponentId, a.userId);
        EXPECT_EQ(ma->MeChess + mb->MeChess, 3);
        Ready(a, blocked);
        EXPECT_TRUE(b->Expect<Pexa::ReadyResponse>());
        EXPECT_TRUE(a->Expect<Pexa::ReadyResponse>());
        Ready(b, blocked);
        auto ra = a->Expect<Pexa::ReadyResponse>(), rb = b->Expect<Pexa::ReadyResponse>();
        ASSERT_TRUE(ra && rb && ra->IsReadyToPlay == 1 && rb->IsReadyToPlay == 1);
        EXPECT_EQ(ra->BlockedRule, blocked ? 1 : 0);
        EXPECT_EQ(ra->UserIdTurnFirst, rb->UserIdTurnFirst);
        const bool bFirst = ra->UserIdTurnFirst == b.userId;
        first = std::move(bFirst ? b : a);
        second = std::move(bFirst ? a : b);
    }

    RunningServer* server = nullptr;
    std::string skipReason;
};

TEST_P(ServerTest, SignInAnswersEveryCode) {
    TestClient c(KEY);
    ASSERT_TRUE(c.Connect(Port()));
    Pexa::MatchRoomRequest early;
    early.RequestCode = 1991;
    c.Send(early);
    EXPECT_TRUE(c.ExpectNone<Pexa::MatchRoomResponse>()) << "nothing is served before a sign-in";

    c.Send(SignInFor("old-device", "Old", 16777216));
    ASSERT_REPLY(reply1, c.Expect<Pexa::SignInResponse>());
    EXPECT_EQ(reply1->ResponseCode, Pexa::SignInResponse::NEED_UPDATE_VERSION);
    c.Send(SignInFor("", "NoDevice"));
    ASSERT_REPLY(reply2, c.Expect<Pexa::SignInResponse>());
    EXPECT_EQ(reply2->ResponseCode, Pexa::SignInResponse::FAIL);
    // A sign-in enciphered with another key does not decipher: dropped, no answer.
    auto wrong = Pexa::EncodeFrame(SignInFor("dev", "x"), "Some-Other-Key!!");
    c.SendBytes(wrong);
    EXPECT_TRUE(c.ExpectNone<Pexa::SignInResponse>());
    c.Send(SignInFor(GetParam() + "-keeps-name", "First"));
    auto ok = c.Expect<Pexa::SignInResponse>();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->ResponseCode, Pexa::SignInResponse::SUCCESS);
    EXPECT_EQ(ok->UserName, "First");
    EXPECT_EQ(ok->FbId, 0);
    c.Close();

    TestClient again(KEY);
    ASSERT_TRUE(again.Connect(Port()));
    again.Send(SignInFor(GetParam() + "-keeps-name", "Second"));
    auto back = again.Expect<Pexa::SignInResponse>();
    EXPECT_EQ(back->UserId, ok->UserId);
    EXPECT_EQ(back->UserName, "First");

    TempFolder folder;
    auto config = TestConfig("sqlite", folder.Path());
    config.maintenance = true;
    RunningServer maintaining(config);
    ASSERT_TRUE(maintaining.Started());
    TestClient m(KEY);
    ASSERT_TRUE(m.Connect(maintaining.Port()));
    m.Send(SignInFor("dev", "x"));
    ASSERT_REPLY(reply3, m.Expect<Pexa::SignInResponse>());
    EXPECT_EQ(reply3->ResponseCode, Pexa::SignInResponse::SERVER_MAINTAINING);
}

TEST_P(ServerTest, GameToAWinThenTheLoserOpens) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, false));
    Turn(second, 0, 0);  // out of turn: ignored
    EXPECT_TRUE(first->ExpectNone<Pexa::TurnResponse>(150ms));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Move(first, second, i, 0), Pexa::TurnResponse::TURN_NORMAL);
        Turn(second, i, 0);  // occupied: ignored
        EXPECT_EQ(Move(second, first, i, 1), Pexa::TurnResponse::TURN_NORMAL);
    }
    Turn(first, 4, 0);
    ASSERT_REPLY(reply4, first->Expect<Pexa::TurnResponse>());
    EXPECT_EQ(reply4->ResponseCode, Pexa::TurnResponse::WIN);
    ASSERT_REPLY(reply5, second->Expect<Pexa::TurnResponse>());
    EXPECT_EQ(reply5->ResponseCode, Pexa::TurnResponse::LOSE);
    Ready(first, false);
    Ready(second, false);
    first->Expect<Pexa::ReadyResponse>();
    auto next = first->Expect<Pexa::ReadyResponse>();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->UserIdTurnFirst, second.userId);
}

TEST_P(ServerTest, BlockedRuleGame) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, true));
    // first's five on row 3 from column 1 is blocked at both ends by second.
    const int f[][2] = {{1, 3}, {2, 3}, {3, 3}, {4, 3}};
    const int s[][2] = {{0, 3}, {6, 3}, {0, 10}, {1, 10}};
    for (int i = 0; i < 4; ++i) {
        Move(first, second, f[i][0], f[i][1]);
        Move(second, first, s[i][0], s[i][1]);
    }
    EXPECT_EQ(Move(first, second, 5, 3), Pexa::TurnResponse::TURN_NORMAL);
    // second makes six on row 10: no win under the blocked rule.
    const int overline[][2] = {{2, 10}, {4, 10}, {5, 10}, {3, 10}};
    const int filler[][2] = {{10, 0}, {11, 0}, {12, 0}};
    for (int i = 0; i < 3; ++i) {
        Move(second, first, overline[i][0], overline[i][1]);
        Move(first, second, filler[i][0], filler[i][1]);
    }
    EXPECT_EQ(Move(second, first, 3, 10), Pexa::TurnResponse::TURN_NORMAL);
    // first's five at the right edge, blocked on one side only: a win.
    Move(first, second, 13, 0);
    Move(second, first, 9, 0);
    Turn(first, 14, 0);
    ASSERT_REPLY(reply6, first->Expect<Pexa::TurnResponse>());
    EXPECT_EQ(reply6->ResponseCode, Pexa::TurnResponse::WIN);
    ASSERT_REPLY(reply7, second->Expect<Pexa::TurnResponse>());
    EXPECT_EQ(reply7->ResponseCode, Pexa::TurnResponse::LOSE);
}

TEST_P(ServerTest, TimeOutLosesAndRankingsCountResults) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, false));
    Move(first, second, 7, 7);
    auto lost = first->Expect<Pexa::LoseResponse>(4000ms);  // the test server gives 2 s per move
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->LoseUserId, second.userId);
    ASSERT_REPLY(reply8, second->Expect<Pexa::LoseResponse>());
    EXPECT_EQ(reply8->LoseUserId, second.userId);

    first->SendText("ping");
    first->SendText("leaderboard?type=7");
    auto reply = first->ExpectText();
    ASSERT_TRUE(reply);
    EXPECT_FALSE(Pexa::Base64::IsValid(*reply)) << "a reply must never read as Base64";
    auto list = nlohmann::json::parse(*reply);
    ASSERT_TRUE(list.is_array());
    bool found = false;
    for (const auto& e : list) {
        ASSERT_TRUE(e.contains("locale") && e.contains("userName") && e.contains("winAmount") &&
                    e.contains("fbId"));
        if (e["userName"] == first.name && e["winAmount"].get<int>() >= 1) found = true;
    }
    EXPECT_TRUE(found) << *reply;
    first->SendText("leaderboard?type=99");
    first->SendText("what");
    for (int i = 0; i < 2; ++i) {
        auto error = first->ExpectText();
        ASSERT_TRUE(error);
        EXPECT_TRUE(nlohmann::json::parse(*error).contains("error"));
    }
    EXPECT_FALSE(first->ExpectText(200ms)) << "\"ping\" gets no reply";
}

TEST_P(ServerTest, DrawThenResignation) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, false));
    Move(first, second, 7, 7);
    SendCode<Pexa::DrawRequest>(second, 7);
    ASSERT_TRUE(first->Expect<Pexa::DrawResponse>());
    SendCode<Pexa::DrawConfirmRequest>(first, Pexa::DrawConfirmRequest::DRAW_AGREE);
    for (const Player* p : {&first, &second}) {
        auto r = (*p)->Expect<Pexa::DrawConfirmResponse>();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ResponseCode, Pexa::DrawConfirmResponse::DRAW_AGREE);
        EXPECT_EQ(r->ConfirmUserId, first.userId);
    }
    Ready(first, false);
    Ready(second, false);
    first->Expect<Pexa::ReadyResponse>();
    ASSERT_REPLY(reply9, first->Expect<Pexa::ReadyResponse>());
    EXPECT_EQ(reply9->UserIdTurnFirst, second.userId) << "after a draw the other opens";
    SendCode<Pexa::LoseRequest>(first, 7);
    ASSERT_REPLY(reply10, second->Expect<Pexa::LoseResponse>());
    EXPECT_EQ(reply10->LoseUserId, first.userId);
    ASSERT_REPLY(reply11, first->Expect<Pexa::LoseResponse>());
    EXPECT_EQ(reply11->LoseUserId, first.userId);
}

TEST_P(ServerTest, UndoOneAndTwoSteps) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, false));
    Move(first, second, 7, 7);
    SendCode<Pexa::UndoRequest>(first, 8);
    ASSERT_TRUE(second->Expect<Pexa::UndoResponse>());
    SendCode<Pexa::UndoConfirmRequest>(second, Pexa::UndoConfirmRequest::UNDO_AGREE);
    auto one = first->Expect<Pexa::UndoConfirmResponse>();
    ASSERT_TRUE(one && second->Expect<Pexa::UndoConfirmResponse>());
    EXPECT_EQ(one->UndoStep, 1);
    EXPECT_EQ(one->UserIdNeedUndo, first.userId);
    Move(first, second, 7, 7);  // free again, and first's turn again
    Move(second, first, 8, 8);
    SendCode<Pexa::UndoRequest>(first, 8);
    ASSERT_TRUE(second->Expect<Pexa::UndoResponse>());
    SendCode<Pexa::UndoConfirmRequest>(second, Pexa::UndoConfirmRequest::UNDO_AGREE);
    ASSERT_REPLY(reply12, first->Expect<Pexa::UndoConfirmResponse>());
    EXPECT_EQ(reply12->UndoStep, 2);
    ASSERT_REPLY(reply13, second->Expect<Pexa::UndoConfirmResponse>());
    EXPECT_EQ(reply13->UndoStep, 2);
    EXPECT_EQ(Move(first, second, 8, 8), Pexa::TurnResponse::TURN_NORMAL);
}

TEST_P(ServerTest, ChatIsRelayedCutAndLimited) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, false));
    Pexa::ChatRequest chat;
    chat.RequestCode = 255;
    chat.Message = std::string(253, 'a') + "\xE4\xBD\xA0";  // 256 bytes: cut before the CJK character
    // The wire string holds 255 bytes at most; the codec cuts it on sending, as the client would.
    first->Send(chat);
    auto got = second->Expect<Pexa::ChatResponse>();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->FromUserId, first.userId);
    EXPECT_EQ(got->Message, std::string(253, 'a'));
    chat.Message = "hello";
    for (int i = 0; i < 3; ++i) first->Send(chat);
    SendCode<Pexa::EmojiChatRequest>(first, 3);
    first->Send(chat);  // the sixth in five seconds
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(second->Expect<Pexa::ChatResponse>());
    ASSERT_REPLY(reply14, second->Expect<Pexa::EmojiChatResponse>());
    EXPECT_EQ(reply14->ResponseCode, 3);
    EXPECT_TRUE(second->ExpectNone<Pexa::ChatResponse>(300ms));
    EXPECT_TRUE(first->ExpectNone<Pexa::ChatResponse>(50ms)) << "chat goes to the opponent only";
}

TEST_P(ServerTest, InvitationsAcceptedDeclinedAndTooLate) {
    Player inviter = SignIn("Ivy"), yes = SignIn("Yul"), no = SignIn("Noa");
    SendCode<Pexa::MatchRoomRequest>(inviter, 1991);
    ASSERT_TRUE(inviter->Expect<Pexa::MatchRoomResponse>());
    SendCode<Pexa::InviteJoinRoomRequest>(inviter, 6969);
    auto inviteYes = yes->Expect<Pexa::InviteJoinRoomResponse>();
    auto inviteNo = no->Expect<Pexa::InviteJoinRoomResponse>();
    ASSERT_TRUE(inviteYes && inviteNo);
    EXPECT_EQ(inviteYes->InviterName, "Ivy");
    EXPECT_TRUE(inviter->ExpectNone<Pexa::InviteJoinRoomResponse>(50ms));

    Pexa::AnswerJoinRoomRequest decline;
    decline.RequestCode = Pexa::AnswerJoinRoomRequest::DONT_AGREE;
    no->Send(decline);
    Pexa::AnswerJoinRoomRequest accept;
    accept.RequestCode = Pexa::AnswerJoinRoomRequest::AGREE;
    yes->Send(accept);
    auto joined = yes->Expect<Pexa::MatchRoomResponse>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->ResponseCode, Pexa::MatchRoomResponse::INVITATION_COMPLETE);
    EXPECT_EQ(joined->OpponentId, inviter.userId);
    auto inviterSide = inviter->Expect<Pexa::MatchRoomResponse>();
    EXPECT_EQ(inviterSide->ResponseCode, Pexa::MatchRoomResponse::INVITATION_COMPLETE);
    EXPECT_EQ(inviterSide->OpponentId, yes.userId);
    EXPECT_TRUE(no->ExpectNone<Pexa::MatchRoomResponse>(100ms)) << "a declined invitation changes nothing";

    // Too late: another player accepts after the room filled.
    Player late = SignIn("Lou");
    Player host = SignIn("Hal");
    SendCode<Pexa::MatchRoomRequest>(host, 1991);
    ASSERT_TRUE(host->Expect<Pexa::MatchRoomResponse>());
    SendCode<Pexa::InviteJoinRoomRequest>(host, 6969);
    ASSERT_TRUE(late->Expect<Pexa::InviteJoinRoomResponse>());
    ASSERT_TRUE(no->Expect<Pexa::InviteJoinRoomResponse>());
    no->Send(accept);
    ASSERT_TRUE(no->Expect<Pexa::MatchRoomResponse>());
    late->Send(accept);
    auto fail = late->Expect<Pexa::AnswerJoinRoomResponse>();
    ASSERT_TRUE(fail);
    EXPECT_EQ(fail->ResponseCode, Pexa::AnswerJoinRoomResponse::FAIL);
}

TEST_P(ServerTest, LeaveAndDisconnectMidGame) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, false));
    Move(first, second, 7, 7);
    SendCode<Pexa::LeaveRoomRequest>(first, 6969);
    ASSERT_REPLY(reply15, first->Expect<Pexa::LeaveRoomResponse>());
    EXPECT_EQ(reply15->UserUd, first.userId);
    ASSERT_REPLY(reply16, second->Expect<Pexa::LeaveRoomResponse>());
    EXPECT_EQ(reply16->UserUd, first.userId);
    // second waits in the room; a newcomer meets second there.
    Player next = SignIn("Neo");
    SendCode<Pexa::MatchRoomRequest>(next, 1991);
    ASSERT_REPLY(reply17, next->Expect<Pexa::MatchRoomResponse>());
    EXPECT_EQ(reply17->OpponentId, second.userId);
    ASSERT_REPLY(reply18, second->Expect<Pexa::MatchRoomResponse>());
    EXPECT_EQ(reply18->OpponentId, next.userId);
    Ready(next, false);
    Ready(second, false);
    ASSERT_TRUE(second->Expect<Pexa::ReadyResponse>() && second->Expect<Pexa::ReadyResponse>());
    next->Close();
    auto gone = second->Expect<Pexa::DisconnectMessage>();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->userId, next.userId);
}

TEST_P(ServerTest, EngineSpeedMovesAreRelayedAndAMoveFloodClosesWithAReason) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, false));
    // Both play as fast as the relays come, more moves than the frame burst
    // allows; a filling by (x + 2y) mod 4 makes no five.
    std::vector<std::pair<int, int>> mine, theirs;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) ((x + 2 * y) % 4 < 2 ? mine : theirs).push_back({x, y});
    for (int i = 0; i < 45; ++i) {
        ASSERT_EQ(Move(first, second, mine[size_t(i)].first, mine[size_t(i)].second),
                  Pexa::TurnResponse::TURN_NORMAL);
        ASSERT_EQ(Move(second, first, theirs[size_t(i)].first, theirs[size_t(i)].second),
                  Pexa::TurnResponse::TURN_NORMAL);
    }
    // Far over the move limit: closed, and told why.
    for (int i = 0; i < 300; ++i) Turn(first, 0, 0);
    EXPECT_TRUE(first->WaitClosed());
    EXPECT_EQ(first->CloseReason(), "too many moves");
    ASSERT_REPLY(gone, second->Expect<Pexa::DisconnectMessage>());
    EXPECT_EQ(gone->userId, first.userId);
}

TEST_P(ServerTest, BadInputIsRefusedAndTheRoomStaysSound) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, false));
    first->SendBytes({3, 2});                 // truncated header
    first->SendBytes({9, 9, 0, 0, 1, 2});     // unknown key
    first->SendBytes({3, 2, 0, 0, 7});        // TurnRequest missing its y
    first->SendBytes({3, 7, 1, 0, 1, 2, 3});  // "enciphered" chat that is not a cipher text
    EXPECT_TRUE(second->ExpectNone<Pexa::TurnResponse>(150ms));
    EXPECT_EQ(Move(first, second, 7, 7), Pexa::TurnResponse::TURN_NORMAL) << "the room goes on";

    // An oversized message closes that connection only.
    TestClient big(KEY);
    ASSERT_TRUE(big.Connect(Port()));
    big.SendBytes(std::vector<uint8_t>(5000, 0));
    EXPECT_TRUE(big.WaitClosed());

    // A flood is cut off.
    TestClient flood(KEY);
    ASSERT_TRUE(flood.Connect(Port()));
    for (int i = 0; i < 400; ++i) flood.SendBytes({3, 2, 0, 0, 1, 1});
    EXPECT_TRUE(flood.WaitClosed());
    EXPECT_EQ(Move(second, first, 8, 8), Pexa::TurnResponse::TURN_NORMAL);

    // Browsers must come from an allowed Origin; native clients send none.
    TestClient stranger(KEY), allowed(KEY);
    EXPECT_FALSE(stranger.Connect(Port(), "/gomoku", "https://evil.example"));
    EXPECT_TRUE(allowed.Connect(Port(), "/any/path", "https://play.example"));
}

TEST_P(ServerTest, HttpLookupsOnTheSamePort) {
    auto locale = HttpGet(Port(), "/hollowmere/getLocale.php");
    EXPECT_EQ(locale.status, 200);
    EXPECT_EQ(locale.body, "KR");
    auto flag = HttpGet(Port(), "/hollowmere/getCountryFlag.php?countryCode=KR");
    EXPECT_EQ(flag.status, 200);
    EXPECT_EQ(flag.contentType, "image/png");
    EXPECT_EQ(flag.body.substr(1, 3), "PNG");
    EXPECT_EQ(HttpGet(Port(), "/hollowmere/getCountryFlag.php?countryCode=KOR").status, 400);
    auto metrics = HttpGet(Port(), "/metrics");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_NE(metrics.body.find("gomoku_rooms"), std::string::npos);
}

TEST_P(ServerTest, WebSocketPingsFragmentsAndClosingHandshake) {
    TestClient c(KEY);
    ASSERT_TRUE(c.Connect(Port()));
    EXPECT_TRUE(c.PingPong()) << "a ping is answered with its own payload";
    // A sign-in in 5-byte fragments, a ping among them, is one message all the same.
    c.SendInFragments(Pexa::EncodeFrame(SignInFor(GetParam() + "-fragments", "Frag"), KEY), 5);
    ASSERT_REPLY(reply, c.Expect<Pexa::SignInResponse>());
    EXPECT_EQ(reply->ResponseCode, Pexa::SignInResponse::SUCCESS);
    EXPECT_TRUE(c.PingPong());
    EXPECT_TRUE(c.CloseCleanly()) << "the server answers a close frame and closes";

    // A fragment sequence over the message limit closes the connection.
    TestClient big(KEY);
    ASSERT_TRUE(big.Connect(Port()));
    big.SendInFragments(std::vector<uint8_t>(5000, 0), 1000);
    EXPECT_TRUE(big.WaitClosed());
}

// /metrics as name (with labels) -> value.
std::map<std::string, double> ParseMetrics(const std::string& text) {
    std::map<std::string, double> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.rfind(' ');
        values[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    return values;
}

TEST_P(ServerTest, MetricsAfterAShortGame) {
    Player first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, false));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Move(first, second, i, 0), Pexa::TurnResponse::TURN_NORMAL);
        EXPECT_EQ(Move(second, first, i, 1), Pexa::TurnResponse::TURN_NORMAL);
    }
    EXPECT_EQ(Move(first, second, 4, 0), Pexa::TurnResponse::WIN);
    first->SendText("leaderboard?type=7");
    ASSERT_TRUE(first->ExpectText());

    // The result reaches the database shortly after the game: wait for its write.
    std::map<std::string, double> m;
    for (int i = 0; i < 100; ++i) {
        m = ParseMetrics(HttpGet(Port(), "/metrics").body);
        if (m["gomoku_storage_write_seconds_count"] >= 3) break;
        std::this_thread::sleep_for(20ms);
    }
    // Counters are the process's, shared with earlier tests: at least this game's share.
    struct Sane {
        const char* name;
        double least, most;
    } table[] = {
        {"gomoku_games_finished_total", 1, 1e9},
        {"gomoku_moves_relayed_total", 9, 1e9},
        {"gomoku_connections_open", 2, 1e6},
        {"gomoku_handshakes_in_progress", 1, 100},  // this /metrics request is one
        {"gomoku_relay_seconds_count", 9, 1e9},
        {"gomoku_relay_seconds_sum", 1e-7, 60},
        {"gomoku_send_queue_seconds_count", 18, 1e9},
        {"gomoku_storage_write_seconds_count", 3, 1e9},  // two sign-ins and the result
        {"gomoku_ranking_rebuild_seconds_count", 1, 1e9},
        {"gomoku_storage_queue_depth", 0, 100},
        {"gomoku_storage_errors_total", 0, 1e9},
        {"process_resident_memory_bytes", 1e6, 1e10},
        {"process_open_fds", 5, 20000},
        {"gomoku_build_info{version=\"1.0.0\"}", 1, 1},
    };
    for (const auto& t : table) {
        ASSERT_TRUE(m.count(t.name)) << t.name << " missing";
        EXPECT_GE(m[t.name], t.least) << t.name;
        EXPECT_LE(m[t.name], t.most) << t.name;
    }
    EXPECT_LE(m["process_open_fds"], m["process_max_fds"]);
    // Histogram buckets are cumulative and end at the count.
    for (const std::string h : {"gomoku_relay_seconds", "gomoku_send_queue_seconds",
                                "gomoku_storage_write_seconds", "gomoku_ranking_rebuild_seconds"}) {
        std::vector<std::pair<double, double>> buckets;  // bound, count
        const std::string prefix = h + "_bucket{le=\"";
        for (const auto& [name, value] : m)
            if (name.rfind(prefix, 0) == 0 && name.find("+Inf") == std::string::npos)
                buckets.emplace_back(std::stod(name.substr(prefix.size())), value);
        ASSERT_GE(buckets.size(), 10u) << h;
        std::sort(buckets.begin(), buckets.end());
        for (size_t i = 1; i < buckets.size(); ++i) EXPECT_GE(buckets[i].second, buckets[i - 1].second) << h;
        EXPECT_LE(buckets.back().second, m[h + "_count"]) << h;
        EXPECT_EQ(m[h + "_bucket{le=\"+Inf\"}"], m[h + "_count"]) << h;
    }
}

TEST(ServerLimits, SilenceClosesAndPingsKeepAlive) {
    SetLogLevel(LogLevel::Warn);
    TempFolder folder;
    auto config = TestConfig("sqlite", folder.Path());
    config.idleTimeoutSeconds = 1;
    RunningServer server(config);
    ASSERT_TRUE(server.Started());
    TestClient silent(KEY), chatty(KEY);
    ASSERT_TRUE(silent.Connect(server.Port()));
    ASSERT_TRUE(chatty.Connect(server.Port()));
    for (int i = 0; i < 8; ++i) {
        chatty.SendText("ping");
        EXPECT_FALSE(chatty.WaitClosed(300ms));
    }
    EXPECT_TRUE(silent.WaitClosed(1000ms)) << "no traffic for the idle time-out closes";
}

// Storage made slow: the test holds the SQLite write lock, so the server's
// worker waits on its next write (up to its 5 s busy time-out) and every job
// queued behind that write waits too.
class StorageWriteLock {
public:
    explicit StorageWriteLock(const std::string& dataDir) {
        if (sqlite3_open((dataDir + "/gomoku-server.sqlite").c_str(), &db) == SQLITE_OK)
            locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StorageWriteLock() { Release(); }
    bool Locked() const { return locked; }
    void Release() {
        if (!db) return;
        if (locked) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }

private:
    sqlite3* db = nullptr;
    bool locked = false;
};

Pexa::SignInRequest NewDeviceSignIn(const std::string& device) {
    Pexa::SignInRequest r;
    r.RequestCode = 1;
    r.Version = 16777217;
    r.DeviceId = device;
    r.DeviceName = "phone";
    r.Name = "Sid";
    return r;
}

TEST(ServerLimits, HealthzAnswers503WhileStorageStalls) {
    SetLogLevel(LogLevel::Warn);
    TempFolder folder;
    auto config = TestConfig("sqlite", folder.Path());
    config.storageStallSeconds = 1;
    RunningServer server(config);
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(HttpGet(server.Port(), "/healthz").status, 200);
    TestClient blocked(KEY);
    ASSERT_TRUE(blocked.Connect(server.Port()));
    {
        StorageWriteLock lock(folder.Path());
        ASSERT_TRUE(lock.Locked());
        blocked.Send(NewDeviceSignIn("stalled-device"));
        std::this_thread::sleep_for(1300ms);
        auto stalled = HttpGet(server.Port(), "/healthz");
        EXPECT_EQ(stalled.status, 503) << "a sign-in has waited on storage past the stall limit";
        EXPECT_EQ(stalled.body, "storage unavailable: a write has waited or run longer than 1 s\n");
    }
    EXPECT_TRUE(blocked.Expect<Pexa::SignInResponse>());
    EXPECT_EQ(HttpGet(server.Port(), "/healthz").status, 200);
}

TEST(ServerLimits, TextRequestsWaitingForSlowStorageHaveADepthLimit) {
    SetLogLevel(LogLevel::Warn);
    TempFolder folder;
    auto config = TestConfig("sqlite", folder.Path());
    config.textRequestsPerSecond = 1000;
    config.textRequestsBurst = 1000;
    config.maxQueuedTextRequests = 4;
    RunningServer server(config);
    ASSERT_TRUE(server.Started());
    TestClient asker(KEY), blocked(KEY);
    ASSERT_TRUE(asker.Connect(server.Port()));
    ASSERT_TRUE(blocked.Connect(server.Port()));

    // Every ranking request waits behind a sign-in stuck on the database.
    StorageWriteLock lock(folder.Path());
    ASSERT_TRUE(lock.Locked());
    blocked.Send(NewDeviceSignIn("slow-storage-device"));
    std::this_thread::sleep_for(200ms);  // the worker is now stuck on the sign-in
    for (int i = 0; i < 10; ++i) asker.SendText("leaderboard?type=7");
    EXPECT_FALSE(asker.ExpectText(300ms)) << "nothing may overtake the first request";
    lock.Release();

    // One in flight and four waiting are answered; the other five get the usual
    // error reply, in their turn.
    for (int i = 0; i < 10; ++i) {
        auto reply = asker.ExpectText();
        ASSERT_TRUE(reply) << "reply " << i;
        auto json = nlohmann::json::parse(*reply);
        if (i < 5)
            EXPECT_TRUE(json.is_array()) << "reply " << i << ": " << *reply;
        else
            EXPECT_TRUE(json.is_object() && json.contains("error")) << "reply " << i << ": " << *reply;
    }
    EXPECT_TRUE(blocked.Expect<Pexa::SignInResponse>()) << "the sign-in went through once storage was free";
}

// A TCP connection from a loopback address of its own that never sends a byte:
// an unfinished handshake. -1 when it could not connect.
int SilentConnection(int port, const std::string& fromAddress) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, fromAddress.c_str(), &from.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    to.sin_port = htons(uint16_t(port));
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

// True once the server has closed a silent connection (waits up to `timeout`).
bool ClosedByServer(int fd, std::chrono::milliseconds timeout) {
    timeval wait{long(timeout.count() / 1000), long(timeout.count() % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte;
    const auto n = recv(fd, &byte, 1, 0);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// A WebSocket client written out by hand over a raw socket, to see the
// server's framing byte by byte.
class RawWebSocket {
public:
    // `behindRequest`: frames sent in the same write as the upgrade request.
    explicit RawWebSocket(int port, const std::vector<uint8_t>& behindRequest = {})
        : fd(SilentConnection(port, "127.0.0.1")) {
        if (fd < 0) return;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval wait{3, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const std::string request =
            "GET /gomoku HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        std::vector<uint8_t> bytes(request.begin(), request.end());
        bytes.insert(bytes.end(), behindRequest.begin(), behindRequest.end());
        Write(bytes);
        while (response.find("\r\n\r\n") == std::string::npos) {
            char c;
            if (recv(fd, &c, 1, 0) != 1) break;
            response += c;
        }
    }
    ~RawWebSocket() {
        if (fd >= 0) close(fd);
    }
    void Write(const std::string& bytes) { Write(std::vector<uint8_t>(bytes.begin(), bytes.end())); }
    void Write(const std::vector<uint8_t>& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            const auto n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += size_t(n);
        }
    }
    // A client frame: final, masked unless told otherwise.
    static std::vector<uint8_t> Frame(uint8_t opcode, const std::vector<uint8_t>& payload,
                                      bool masked = true) {
        std::vector<uint8_t> out{uint8_t(0x80 | opcode)};
        const uint8_t maskBit = masked ? 0x80 : 0;
        if (payload.size() < 126) {
            out.push_back(uint8_t(maskBit | payload.size()));
        } else {
            out.push_back(uint8_t(maskBit | 126));
            out.push_back(uint8_t(payload.size() >> 8));
            out.push_back(uint8_t(payload.size()));
        }
        const uint8_t key[4] = {9, 8, 7, 6};
        if (masked) out.insert(out.end(), key, key + 4);
        for (size_t i = 0; i < payload.size(); ++i) out.push_back(payload[i] ^ (masked ? key[i & 3] : 0));
        return out;
    }
    // The next server frame (opcode, payload); opcode -1 on EOF or time-out.
    std::pair<int, std::vector<uint8_t>> ReadFrame() {
        uint8_t head[2];
        if (!ReadExactly(head, 2)) return {-1, {}};
        size_t length = head[1] & 0x7F;
        if (length == 126) {
            uint8_t ext[2];
            if (!ReadExactly(ext, 2)) return {-1, {}};
            length = size_t(ext[0]) << 8 | ext[1];
        }
        std::vector<uint8_t> payload(length);
        if (!ReadExactly(payload.data(), length)) return {-1, {}};
        return {head[0] & 0x0F, payload};
    }
    bool AtEof() {
        char c;
        return recv(fd, &c, 1, 0) == 0;
    }
    int Fd() const { return fd; }

    std::string response;

private:
    bool ReadExactly(uint8_t* out, size_t n) {
        for (size_t at = 0; at < n;) {
            const auto got = recv(fd, out + at, n - at, 0);
            if (got <= 0) return false;
            at += size_t(got);
        }
        return true;
    }
    int fd;
};

TEST(ServerFraming, ByteByByteAndInOneWriteAndBroken) {
    SetLogLevel(LogLevel::Warn);
    TempFolder folder;
    RunningServer server(TestConfig("sqlite", folder.Path()));
    ASSERT_TRUE(server.Started());
    RawWebSocket ws(server.Port());
    EXPECT_EQ(ws.response.rfind("HTTP/1.1 101 ", 0), 0u) << ws.response;
    EXPECT_NE(ws.response.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);

    // A sign-in trickling in one byte per segment is read as one message.
    Pexa::SignInRequest signIn = NewDeviceSignIn("raw-device");
    for (uint8_t byte : RawWebSocket::Frame(2, Pexa::EncodeFrame(signIn, KEY))) {
        ws.Write(std::vector<uint8_t>{byte});
        std::this_thread::sleep_for(1ms);
    }
    auto [opcode, payload] = ws.ReadFrame();
    ASSERT_EQ(opcode, 2);
    auto decoded = Pexa::DecodeFrame(payload, Pexa::ClientRegistry(), KEY).message;
    ASSERT_TRUE(decoded && &decoded->Descriptor() == &Pexa::SignInResponse::DESCRIPTOR);

    // A keep-alive "ping" text, a WebSocket ping and a ranking request in one write:
    // the pong, then the ranking.
    auto batch = RawWebSocket::Frame(1, {'p', 'i', 'n', 'g'});
    for (const auto& f :
         {RawWebSocket::Frame(9, {'h', 'i'}),
          RawWebSocket::Frame(1, std::vector<uint8_t>({'l', 'e', 'a', 'd', 'e', 'r', 'b', 'o', 'a', 'r', 'd',
                                                       '?', 't', 'y', 'p', 'e', '=', '7'}))})
        batch.insert(batch.end(), f.begin(), f.end());
    ws.Write(batch);
    auto pong = ws.ReadFrame();
    EXPECT_EQ(pong.first, 10);
    EXPECT_EQ(pong.second, (std::vector<uint8_t>{'h', 'i'}));
    auto ranking = ws.ReadFrame();
    EXPECT_EQ(ranking.first, 1);
    EXPECT_EQ(ranking.second.front(), '[');

    // An unmasked frame is a protocol error: close 1002, then the end of the stream.
    ws.Write(RawWebSocket::Frame(2, {3, 2, 0, 0, 1, 1}, false));
    auto closing = ws.ReadFrame();
    EXPECT_EQ(closing.first, 8);
    ASSERT_GE(closing.second.size(), 2u);
    EXPECT_EQ(closing.second[0] << 8 | closing.second[1], 1002);
    EXPECT_TRUE(ws.AtEof());
}

TEST(ServerLimits, UnfinishedHandshakesCannotTakeEverySlot) {
    SetLogLevel(LogLevel::Warn);
    TempFolder folder;
    auto config = TestConfig("sqlite", folder.Path());
    config.maxConnections = 40;
    config.maxHandshakesPerAddress = 8;
    config.maxHandshakes = 12;
    config.handshakePressureAt = 6;
    config.pressureHandshakeTimeoutSeconds = 1;
    RunningServer server(config);
    ASSERT_TRUE(server.Started());
    TestClient early(KEY);
    ASSERT_TRUE(early.Connect(server.Port()));
    // The client sees its handshake done before the server's side of it has run; a first
    // reply shows the server counts the connection as finished, not as the oldest handshake.
    early.SendText("what");
    ASSERT_TRUE(early.ExpectText());

    // Six addresses, each under its own cap, together more than every slot.
    std::vector<int> silent;
    for (int a = 2; a < 8; ++a)
        for (int i = 0; i < 8; ++i)
            if (int fd = SilentConnection(server.Port(), "127.0.0." + std::to_string(a)); fd >= 0)
                silent.push_back(fd);
    std::this_thread::sleep_for(100ms);  // accepted (or refused) by now
    EXPECT_EQ(HttpGet(server.Port(), "/healthz").status, 200) << "a newcomer gets a handshake slot";
    EXPECT_EQ(HttpGet(server.Port(), "/metrics").status, 200);
    TestClient late(KEY);
    EXPECT_TRUE(late.Connect(server.Port()));
    early.SendText("what");
    EXPECT_TRUE(early.ExpectText()) << "a finished connection is served throughout";

    // Under pressure a handshake has the short deadline.
    const int last = SilentConnection(server.Port(), "127.0.0.9");
    ASSERT_GE(last, 0);
    EXPECT_TRUE(ClosedByServer(last, 2500ms)) << "still open past the short handshake deadline";
    close(last);
    for (int fd : silent) close(fd);
}

// stderr replaced by a pipe that nobody reads and that is already full, as when
// the process reading the server's log stops; put back (and drained) at the end.
class StalledStderr {
public:
    StalledStderr() {
        std::signal(SIGPIPE, SIG_IGN);
        if (pipe(fds) != 0) return;
        fcntl(fds[1], F_SETPIPE_SZ, 4096);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, '#');
        while (write(fds[1], filler.data(), filler.size()) > 0) {
        }
        fcntl(fds[1], F_SETFL, 0);  // writers now block, as on a real full pipe
        saved = dup(2);
        dup2(fds[1], 2);
    }
    ~StalledStderr() {
        if (saved < 0) return;
        dup2(saved, 2);
        close(saved);
        // Read until the pipe has stayed empty a while, so anyone blocked on it goes on.
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        char buffer[65536];
        for (int quiet = 0; quiet < 20;) {
            if (read(fds[0], buffer, sizeof buffer) > 0)
                quiet = 0;
            else {
                ++quiet;
                std::this_thread::sleep_for(10ms);
            }
        }
        close(fds[0]);
        close(fds[1]);
    }
    bool Ok() const { return saved >= 0; }

private:
    int fds[2] = {-1, -1};
    int saved = -1;
};

int64_t MetricValue(int port, const std::string& name) {
    const auto body = HttpGet(port, "/metrics").body;
    const auto at = body.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stoll(body.substr(at + name.size() + 2));
}

bool IsSignInResponse(const std::pair<int, std::vector<uint8_t>>& frame) {
    if (frame.first != 2) return false;
    auto decoded = Pexa::DecodeFrame(frame.second, Pexa::ClientRegistry(), KEY).message;
    return decoded && &decoded->Descriptor() == &Pexa::SignInResponse::DESCRIPTOR;
}

// A connection reads until a read comes back short and then waits for the next
// arrival: frames in the upgrade's own segment, a read that fills the whole
// read buffer (frames cut at its end), a peer that stops reading and one that
// resets its connection while replies are being written to it.
TEST(ServerFraming, ReadsDrainTheSocketAndWritesSurviveStalledAndVanishingPeers) {
    SetLogLevel(LogLevel::Warn);
    TempFolder folder;
    auto config = TestConfig("sqlite", folder.Path());
    config.textRequestsPerSecond = 1000000;
    config.textRequestsBurst = 1000000;
    config.outgoingQueueFrames = 64;
    RunningServer server(config);
    ASSERT_TRUE(server.Started());

    // A sign-in in the same segment as the upgrade request is answered.
    RawWebSocket early(server.Port(),
                       RawWebSocket::Frame(2, Pexa::EncodeFrame(NewDeviceSignIn("early"), KEY)));
    EXPECT_EQ(early.response.rfind("HTTP/1.1 101 ", 0), 0u) << early.response;
    EXPECT_TRUE(IsSignInResponse(early.ReadFrame()));

    // 300 KB of keep-alives in one write, several times the read buffer, then a
    // WebSocket ping: every frame is read, the ping answered.
    RawWebSocket bulk(server.Port());
    std::vector<uint8_t> many;
    const auto keepAlive = RawWebSocket::Frame(1, {'p', 'i', 'n', 'g'});
    while (many.size() < 300 * 1024) many.insert(many.end(), keepAlive.begin(), keepAlive.end());
    const auto ping = RawWebSocket::Frame(9, {'o', 'k'});
    many.insert(many.end(), ping.begin(), ping.end());
    bulk.Write(many);
    auto pong = bulk.ReadFrame();
    EXPECT_EQ(pong.first, 10);
    EXPECT_EQ(pong.second, (std::vector<uint8_t>{'o', 'k'}));

    // A peer that asks and never reads fills its socket, then its queue: cut off.
    const int openBefore = int(MetricValue(server.Port(), "gomoku_connections_open"));
    {
        RawWebSocket stalled(server.Port());
        const int small = 2048;
        setsockopt(stalled.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        const timeval sendWait{3, 0};
        setsockopt(stalled.Fd(), SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);
        std::vector<uint8_t> asks;
        const auto ask = RawWebSocket::Frame(1, {'w', 'h', 'a', 't'});
        while (asks.size() < 2 * 1024 * 1024) asks.insert(asks.end(), ask.begin(), ask.end());
        stalled.Write(asks);  // ends early once the server cuts it off
        for (int i = 0; i < 100 && MetricValue(server.Port(), "gomoku_slow_readers_closed_total") < 1; ++i)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(MetricValue(server.Port(), "gomoku_slow_readers_closed_total"), 1);
    }

    // A peer that resets its connection while its replies are being written.
    {
        RawWebSocket vanishing(server.Port());
        std::vector<uint8_t> asks;
        const auto ask = RawWebSocket::Frame(1, {'w', 'h', 'a', 't'});
        for (int i = 0; i < 40; ++i) asks.insert(asks.end(), ask.begin(), ask.end());
        vanishing.Write(asks);
        const linger reset{1, 0};
        setsockopt(vanishing.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    for (int i = 0; i < 100 && MetricValue(server.Port(), "gomoku_connections_open") > openBefore; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(MetricValue(server.Port(), "gomoku_connections_open"), openBefore)
        << "both gone from the server";

    // The others are served throughout.
    early.Write(RawWebSocket::Frame(9, {'s', 't', 'i', 'l', 'l'}));
    EXPECT_EQ(early.ReadFrame().first, 10);
}

TEST(ServerLogs, AStalledLogReaderDoesNotStopTheServer) {
    SetLogLevel(LogLevel::Info);  // the refusals below are logged
    TempFolder folder;
    auto config = TestConfig("sqlite", folder.Path());
    config.logQueueLines = 8;
    RunningServer server(config);
    ASSERT_TRUE(server.Started());
    const int64_t droppedBefore = MetricValue(server.Port(), "gomoku_log_lines_dropped_total");
    {
        StalledStderr stalled;
        ASSERT_TRUE(stalled.Ok());
        TestClient noisy(KEY), player(KEY);
        ASSERT_TRUE(noisy.Connect(server.Port()));
        ASSERT_TRUE(player.Connect(server.Port()));
        // Log lines a client can cause at will: on its network thread (undecodable
        // frames) and on the game thread (a refused sign-in).
        for (int i = 0; i < 30; ++i) noisy.SendBytes({3, 7, 1, 0, 1, 2, 3});
        Pexa::SignInRequest refused;
        refused.RequestCode = 1;
        refused.Version = 16777216;  // too old: logged
        refused.DeviceId = "noisy";
        refused.DeviceName = "phone";
        refused.Name = "Noisy";
        for (int i = 0; i < 20; ++i) noisy.Send(refused);
        ASSERT_REPLY(old, noisy.Expect<Pexa::SignInResponse>());
        EXPECT_EQ(old->ResponseCode, Pexa::SignInResponse::NEED_UPDATE_VERSION);

        Pexa::SignInRequest signIn = refused;
        signIn.Version = 16777217;
        signIn.DeviceId = "quiet";
        player.Send(signIn);
        ASSERT_REPLY(ok, player.Expect<Pexa::SignInResponse>());
        EXPECT_EQ(ok->ResponseCode, Pexa::SignInResponse::SUCCESS);
        EXPECT_EQ(HttpGet(server.Port(), "/healthz").status, 200);
        EXPECT_GT(MetricValue(server.Port(), "gomoku_log_lines_dropped_total"), droppedBefore)
            << "lines the stalled reader could not take are counted";
    }
    SetLogLevel(LogLevel::Warn);
    SetLogQueueLines(ServerConfig{}.logQueueLines);
    EXPECT_TRUE(FlushLog(2000ms)) << "the log goes on once its reader reads again";
}

// The server's end of a loopback connection, found among this process's descriptors.
int ServerSideDescriptor(int serverPort, int clientPort) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (fd <= 2 || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
            local.sin_family != AF_INET)
            continue;
        if (ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == clientPort) found = fd;
    }
    closedir(dir);
    return found;
}

TEST(ServerLimits, AFailedCloseInTheIdleWatchEndsOnlyThatConnection) {
    SetLogLevel(LogLevel::Warn);
    TempFolder folder;
    auto config = TestConfig("sqlite", folder.Path());
    config.idleTimeoutSeconds = 1;
    RunningServer server(config);
    ASSERT_TRUE(server.Started());
    TestClient victim(KEY);
    ASSERT_TRUE(victim.Connect(server.Port()));
    // Closing the server's descriptor behind its back makes its own close of that
    // socket fail (EBADF) when the idle watch gives up on the silent connection.
    int fd = -1;
    for (int i = 0; i < 100 && fd < 0; ++i) {
        fd = ServerSideDescriptor(server.Port(), victim.LocalPort());
        if (fd < 0) std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(fd, 0) << "the server side of the connection was not found";
    ASSERT_EQ(::close(fd), 0);
    std::this_thread::sleep_for(1600ms);  // past the idle time-out and its next check
    EXPECT_EQ(HttpGet(server.Port(), "/healthz").status, 200) << "the server must outlive a failed close";
    TestClient next(KEY);
    EXPECT_TRUE(next.Connect(server.Port()));
}

TEST(ServerTls, ServesHttpsAndWssOnOnePort) {
    SetLogLevel(LogLevel::Warn);
    TempFolder folder;
    const std::string cert = folder.Path() + "/cert.pem", key = folder.Path() + "/key.pem";
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key + " -out " +
        cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a test certificate";
    auto config = TestConfig("sqlite", folder.Path());
    config.tlsCert = cert;
    config.tlsKey = key;
    RunningServer server(config);
    ASSERT_TRUE(server.Started());
    auto locale = HttpsGet(server.Port(), "/hollowmere/getLocale.php");
    EXPECT_EQ(locale.status, 200);
    EXPECT_EQ(locale.body, "KR");
    EXPECT_EQ(HttpGet(server.Port(), "/healthz").status, 0) << "plain HTTP is not served on a TLS port";

    Pexa::SignInRequest r;
    r.RequestCode = 1;
    r.Version = 16777217;
    r.DeviceId = "tls-device";
    r.DeviceName = "phone";  // an empty string would end decoding before Name
    r.Name = "Tess";
    auto reply = WssRoundTrip(server.Port(), Pexa::EncodeFrame(r, KEY));
    auto decoded = Pexa::DecodeFrame(reply, Pexa::ClientRegistry(), KEY);
    ASSERT_TRUE(decoded.message) << "no sign-in answer over wss";
    auto* signIn = decoded.message->As<Pexa::SignInResponse>();
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->ResponseCode, Pexa::SignInResponse::SUCCESS);
    EXPECT_EQ(signIn->UserName, "Tess");
}

INSTANTIATE_TEST_SUITE_P(Databases, ServerTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace GomokuServer
