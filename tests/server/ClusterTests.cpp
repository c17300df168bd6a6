// Three gomoku-server processes on one Redis and one PostgreSQL, each started
// from Debian's binaries on loopback ports for the test: play across processes,
// invitations, sign-ins, and what a killed process, a restarted Redis and a
// stopped PostgreSQL do.
#include "tests/server/ChildProcess.h"
#include "tests/server/PostgresServer.h"
#include "tests/server/TestClient.h"

#include "online/messages/Messages.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

namespace GomokuServer {
#define ASSERT_REPLY(name, expr) \
    auto name = (expr);          \
    ASSERT_TRUE(name) << #expr << ": no such reply"

namespace {

using namespace Testing;
const std::string KEY = "Cluster-Test-Key";
const std::string REDIS_BIN = "/usr/bin/redis-server";

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

size_t CountInFile(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    const std::string s = all.str();
    size_t n = 0;
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
    return n;
}

// Games in the database won by `winner` (all games with an empty winner).
int64_t GamesWonBy(const std::string& uri, const std::string& winner, const std::string& reason = "") {
    PGconn* conn = PQconnectdb(uri.c_str());
    int64_t n = -1;
    if (PQstatus(conn) == CONNECTION_OK) {
        const char* params[] = {winner.c_str(), reason.c_str()};
        PGresult* r = PQexecParams(conn,
                                   "SELECT COUNT(*) FROM games WHERE winner_id::text = $1 AND draw = 0 AND "
                                   "($2 = '' OR reason = $2)",
                                   2, nullptr, params, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK) n = std::stoll(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    PQfinish(conn);
    return n;
}

struct Player {
    std::unique_ptr<TestClient> client;
    std::string userId;
    TestClient* operator->() const { return client.get(); }
};

class ClusterTest : public ::testing::Test {
protected:
    static constexpr int PROCESSES = 3;

    void SetUp() override {
        std::string why;
        pg = SharedPostgres(why);
        if (!pg) GTEST_SKIP() << "PostgreSQL not available: " << why;
        if (access(REDIS_BIN.c_str(), X_OK) != 0)
            GTEST_SKIP() << REDIS_BIN << " not found (apt-get install redis-server)";
        std::random_device rd;
        database = pg->NewDatabase("cluster_" + std::to_string(rd() % 1000000000));
        redisPort = FreeLoopbackPort();
        ASSERT_TRUE(StartRedis());
        for (int i = 0; i < PROCESSES; ++i) {
            ports[i] = FreeLoopbackPort();
            ASSERT_TRUE(StartServer(i)) << "server " << i << " did not start; see " << LogOf(i);
        }
    }

    void TearDown() override {
        for (auto& s : servers) s.Stop(SIGTERM);
        redis.Stop(SIGTERM);
        if (pg) pg->StartAgain();  // for the next test, had this one stopped it
    }

    bool StartRedis() {
        std::string why;
        const bool ok = redis.Start({REDIS_BIN, "--port", std::to_string(redisPort), "--bind", "127.0.0.1",
                                     "--save", "", "--appendonly", "no", "--dir", folder.Path()},
                                    folder.Path() + "/redis.log", why);
        return ok && WaitForPort(redisPort, 5000ms);
    }

    std::string LogOf(int i) const { return folder.Path() + "/server" + std::to_string(i) + ".log"; }

    // Started, listening and connected to Redis (both of its connections).
    bool StartServer(int i) {
        const std::string dataDir = folder.Path() + "/data" + std::to_string(i);
        std::filesystem::create_directories(dataDir);
        const size_t connectedBefore = CountInFile(LogOf(i), "\"redis_connected\"");
        std::string why;
        if (!servers[i].Start(
                {GOMOKU_SERVER_BIN, "--key", KEY, "--port", std::to_string(ports[i]), "--db", database,
                 "--redis", "redis://127.0.0.1:" + std::to_string(redisPort), "--data-dir", dataDir,
                 "--threads", "2", "--move-seconds", "20", "--ranking-refresh-seconds", "0"},
                LogOf(i), why))
            return false;
        return WaitForPort(ports[i], 10000ms) &&
               WaitUntil([&] { return CountInFile(LogOf(i), "\"redis_connected\"") >= connectedBefore + 2; },
                         5000ms);
    }

    Player SignIn(int process, const std::string& name) {
        Player p{std::make_unique<TestClient>(KEY), ""};
        EXPECT_TRUE(p->Connect(ports[process]));
        Pexa::SignInRequest r;
        r.RequestCode = 1;
        r.Version = 16777217;
        r.OS = 1;
        r.DeviceId = name + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        r.DeviceName = "test phone";
        r.Name = name;
        r.CountryCode = "VN";
        p->Send(r);
        auto reply = p->Expect<Pexa::SignInResponse>();
        EXPECT_TRUE(reply && reply->ResponseCode == Pexa::SignInResponse::SUCCESS);
        if (reply) p.userId = reply->UserId;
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
    static int32_t Move(const Player& mover, const Player& other, int x, int y) {
        Pexa::TurnRequest t;
        t.TurnX = uint8_t(x);
        t.TurnY = uint8_t(y);
        mover->Send(t);
        auto seen = other->Expect<Pexa::TurnResponse>();
        auto own = mover->Expect<Pexa::TurnResponse>();
        EXPECT_TRUE(seen && own) << "move " << x << "," << y << " was not relayed";
        return seen && own ? own->ResponseCode : -1;
    }

    // a waits, then b (on another process) is matched with it. a's entry in the shared
    // queue may reach Redis after b has looked (a's reply can travel faster): then b
    // waits too for a moment, until the newer of the two joins the older.
    static void Match(const Player& a, const Player& b) {
        SendCode<Pexa::MatchRoomRequest>(a, 1991);
        auto wait = a->Expect<Pexa::MatchRoomResponse>();
        ASSERT_TRUE(wait && wait->ResponseCode == Pexa::MatchRoomResponse::WAIT_TO_MATCH);
        SendCode<Pexa::MatchRoomRequest>(b, 1991);
        auto ma = a->Expect<Pexa::MatchRoomResponse>(), mb = b->Expect<Pexa::MatchRoomResponse>();
        if (mb && mb->ResponseCode == Pexa::MatchRoomResponse::WAIT_TO_MATCH)
            mb = b->Expect<Pexa::MatchRoomResponse>();
        ASSERT_TRUE(ma && mb);
        EXPECT_EQ(ma->ResponseCode, Pexa::MatchRoomResponse::MATCHED_OPPONENT);
        EXPECT_EQ(mb->ResponseCode, Pexa::MatchRoomResponse::MATCHED_OPPONENT);
        EXPECT_EQ(ma->OpponentId, b.userId);
        EXPECT_EQ(mb->OpponentId, a.userId);
        EXPECT_EQ(ma->MeChess + mb->MeChess, 3);
    }

    // Both ready; returns {first, second} as pointers into a and b.
    static std::pair<const Player*, const Player*> Start(const Player& a, const Player& b, bool blocked) {
        Ready(a, blocked);
        b->Expect<Pexa::ReadyResponse>();
        a->Expect<Pexa::ReadyResponse>();
        Ready(b, blocked);
        auto ra = a->Expect<Pexa::ReadyResponse>(), rb = b->Expect<Pexa::ReadyResponse>();
        EXPECT_TRUE(ra && rb && ra->IsReadyToPlay == 1 && rb->IsReadyToPlay == 1);
        if (!ra) return {nullptr, nullptr};
        EXPECT_EQ(ra->BlockedRule, blocked ? 1 : 0);
        return ra->UserIdTurnFirst == b.userId ? std::pair{&b, &a} : std::pair{&a, &b};
    }

    // first makes five on row 0 (second plays row 1): a win under both rules.
    static void PlayToWin(const Player& first, const Player& second) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Move(first, second, i + 2, 0), Pexa::TurnResponse::TURN_NORMAL);
            EXPECT_EQ(Move(second, first, i + 2, 1), Pexa::TurnResponse::TURN_NORMAL);
        }
        Pexa::TurnRequest last;
        last.TurnX = 6;
        last.TurnY = 0;
        first->Send(last);
        auto won = first->Expect<Pexa::TurnResponse>(), lost = second->Expect<Pexa::TurnResponse>();
        EXPECT_TRUE(won && won->ResponseCode == Pexa::TurnResponse::WIN);
        EXPECT_TRUE(lost && lost->ResponseCode == Pexa::TurnResponse::LOSE);
    }

    PostgresServer* pg = nullptr;
    TempFolder folder;
    std::string database;
    int redisPort = 0;
    ChildProcess redis;
    ChildProcess servers[PROCESSES];
    int ports[PROCESSES] = {};
};

TEST_F(ClusterTest, PlayersOnDifferentProcessesPlayEveryPartOfAGame) {
    Player ann = SignIn(0, "Ann"), bob = SignIn(1, "Bob");
    ASSERT_NO_FATAL_FAILURE(Match(ann, bob));

    Pexa::ChatRequest chat;
    chat.RequestCode = 255;
    chat.Message = "xin chào";
    bob->Send(chat);
    ASSERT_REPLY(heard, ann->Expect<Pexa::ChatResponse>());
    EXPECT_EQ(heard->Message, "xin chào");
    EXPECT_EQ(heard->FromUserId, bob.userId);
    SendCode<Pexa::EmojiChatRequest>(ann, 3);
    ASSERT_REPLY(emoji, bob->Expect<Pexa::EmojiChatResponse>());
    EXPECT_EQ(emoji->ResponseCode, 3);

    // A win under the free rule, then one under the blocked rule.
    for (bool blocked : {false, true}) {
        auto [first, second] = Start(ann, bob, blocked);
        ASSERT_TRUE(first);
        PlayToWin(*first, *second);
        EXPECT_TRUE(
            WaitUntil([&, w = first->userId] { return GamesWonBy(database, w, "five") >= 1; }, 5000ms));
    }

    // Undo, a refused and an agreed draw, then a resignation.
    auto [first, second] = Start(ann, bob, false);
    ASSERT_TRUE(first);
    Move(*first, *second, 7, 7);
    SendCode<Pexa::UndoRequest>(*first, 8);
    ASSERT_TRUE((*second)->Expect<Pexa::UndoResponse>());
    SendCode<Pexa::UndoConfirmRequest>(*second, Pexa::UndoConfirmRequest::UNDO_AGREE);
    ASSERT_REPLY(undone, (*first)->Expect<Pexa::UndoConfirmResponse>());
    EXPECT_EQ(undone->UndoStep, 1);
    EXPECT_EQ(Move(*first, *second, 7, 7), Pexa::TurnResponse::TURN_NORMAL) << "the crossing is free again";
    SendCode<Pexa::DrawRequest>(*second, 7);
    ASSERT_TRUE((*first)->Expect<Pexa::DrawResponse>());
    SendCode<Pexa::DrawConfirmRequest>(*first, Pexa::DrawConfirmRequest::DRAW_DONTAGREE);
    ASSERT_REPLY(refused, (*second)->Expect<Pexa::DrawConfirmResponse>());
    EXPECT_EQ(refused->ResponseCode, Pexa::DrawConfirmResponse::DRAW_DONTAGREE);
    SendCode<Pexa::LoseRequest>(*second, 7);
    ASSERT_REPLY(resigned, (*first)->Expect<Pexa::LoseResponse>());
    EXPECT_EQ(resigned->LoseUserId, second->userId);
    EXPECT_TRUE(WaitUntil([&] { return GamesWonBy(database, first->userId, "resign") == 1; }, 5000ms));

    auto [opener, other] = Start(ann, bob, false);
    ASSERT_TRUE(opener);
    SendCode<Pexa::DrawRequest>(*opener, 7);
    ASSERT_TRUE((*other)->Expect<Pexa::DrawResponse>());
    SendCode<Pexa::DrawConfirmRequest>(*other, Pexa::DrawConfirmRequest::DRAW_AGREE);
    ASSERT_REPLY(agreed, (*opener)->Expect<Pexa::DrawConfirmResponse>());
    EXPECT_EQ(agreed->ResponseCode, Pexa::DrawConfirmResponse::DRAW_AGREE);

    // Leaving the room over there brings Bob home: he is matched afresh from his own process.
    SendCode<Pexa::LeaveRoomRequest>(bob, 1);
    ASSERT_TRUE(bob->Expect<Pexa::LeaveRoomResponse>());
    ASSERT_REPLY(left, ann->Expect<Pexa::LeaveRoomResponse>());
    EXPECT_EQ(left->UserUd, bob.userId);
    Player cat = SignIn(2, "Cat");
    SendCode<Pexa::MatchRoomRequest>(cat, 1991);
    ASSERT_REPLY(catMatched, cat->Expect<Pexa::MatchRoomResponse>());
    EXPECT_EQ(catMatched->OpponentId, ann.userId) << "Ann waits in her room for the next opponent";
    SendCode<Pexa::MatchRoomRequest>(bob, 1991);
    ASSERT_REPLY(bobWaits, bob->Expect<Pexa::MatchRoomResponse>());
    EXPECT_EQ(bobWaits->ResponseCode, Pexa::MatchRoomResponse::WAIT_TO_MATCH);
}

TEST_F(ClusterTest, PlayersAskingAtTheSameMomentOnTwoProcessesMeet) {
    for (int round = 0; round < 3; ++round) {
        Player a = SignIn(0, "Ada" + std::to_string(round)), b = SignIn(1, "Ben" + std::to_string(round));
        SendCode<Pexa::MatchRoomRequest>(a, 1991);
        SendCode<Pexa::MatchRoomRequest>(b, 1991);
        // Each may first be told to wait; within a few beats the newer joins the older.
        for (const Player* p : {&a, &b}) {
            const std::string other = p == &a ? b.userId : a.userId;
            std::unique_ptr<Pexa::MatchRoomResponse> r;
            do r = (*p)->Expect<Pexa::MatchRoomResponse>(3000ms);
            while (r && r->ResponseCode == Pexa::MatchRoomResponse::WAIT_TO_MATCH);
            ASSERT_TRUE(r) << "round " << round << ": never matched";
            EXPECT_EQ(r->OpponentId, other);
        }
        SendCode<Pexa::LeaveRoomRequest>(a, 1);
        SendCode<Pexa::LeaveRoomRequest>(b, 1);
        ASSERT_TRUE(a->Expect<Pexa::LeaveRoomResponse>());
    }
}

TEST_F(ClusterTest, AWaitingRoomLostFromTheQueueIsPutBack) {
    if (access("/usr/bin/redis-cli", X_OK) != 0) GTEST_SKIP() << "/usr/bin/redis-cli not found";
    Player ann = SignIn(0, "Ann"), bob = SignIn(1, "Bob");
    SendCode<Pexa::MatchRoomRequest>(ann, 1991);
    ASSERT_TRUE(ann->Expect<Pexa::MatchRoomResponse>());
    // As if a process had taken Ann's entry and then died before answering.
    const std::string drop =
        "/usr/bin/redis-cli -p " + std::to_string(redisPort) + " DEL gomoku:waiting >/dev/null";
    ASSERT_EQ(std::system(drop.c_str()), 0);
    std::this_thread::sleep_for(5500ms);  // the waiting room's process looks every 5 s
    SendCode<Pexa::MatchRoomRequest>(bob, 1991);
    ASSERT_REPLY(matched, bob->Expect<Pexa::MatchRoomResponse>());
    EXPECT_EQ(matched->OpponentId, ann.userId);
}

TEST_F(ClusterTest, InvitationsAndSignInsCrossProcesses) {
    Player ivy = SignIn(0, "Ivy"), carl = SignIn(2, "Carl"), dan = SignIn(1, "Dan");
    SendCode<Pexa::MatchRoomRequest>(ivy, 1991);
    ASSERT_TRUE(ivy->Expect<Pexa::MatchRoomResponse>());
    SendCode<Pexa::InviteJoinRoomRequest>(ivy, 6969);
    ASSERT_REPLY(toCarl, carl->Expect<Pexa::InviteJoinRoomResponse>());
    EXPECT_EQ(toCarl->InviterName, "Ivy");
    ASSERT_TRUE(dan->Expect<Pexa::InviteJoinRoomResponse>());
    SendCode<Pexa::AnswerJoinRoomRequest>(carl, Pexa::AnswerJoinRoomRequest::AGREE);
    ASSERT_REPLY(carlIn, carl->Expect<Pexa::MatchRoomResponse>());
    ASSERT_REPLY(ivyIn, ivy->Expect<Pexa::MatchRoomResponse>());
    EXPECT_EQ(carlIn->ResponseCode, Pexa::MatchRoomResponse::INVITATION_COMPLETE);
    EXPECT_EQ(ivyIn->ResponseCode, Pexa::MatchRoomResponse::INVITATION_COMPLETE);
    EXPECT_EQ(carlIn->OpponentId, ivy.userId);
    SendCode<Pexa::AnswerJoinRoomRequest>(dan, Pexa::AnswerJoinRoomRequest::AGREE);
    ASSERT_REPLY(tooLate, dan->Expect<Pexa::AnswerJoinRoomResponse>());
    EXPECT_EQ(tooLate->ResponseCode, Pexa::AnswerJoinRoomResponse::FAIL);

    // The same account signing in on another process replaces the older session;
    // Carl's opponent hears of it as a drop.
    Player again = SignIn(1, "Carl");
    EXPECT_EQ(again.userId, carl.userId);
    EXPECT_TRUE(carl->WaitClosed(3000ms));
    ASSERT_REPLY(gone, ivy->Expect<Pexa::DisconnectMessage>());
    EXPECT_EQ(gone->userId, carl.userId);
}

TEST_F(ClusterTest, KilledProcessIsADisconnectForItsPlayersOpponents) {
    // Ann's room lives on process 0, Cat's on process 1; Bob and Dan sit in them from elsewhere.
    Player ann = SignIn(0, "Ann"), bob = SignIn(1, "Bob"), cat = SignIn(1, "Cat"), dan = SignIn(0, "Dan");
    ASSERT_NO_FATAL_FAILURE(Match(ann, bob));
    ASSERT_NO_FATAL_FAILURE(Match(cat, dan));
    for (auto [a, b] : {std::pair{&ann, &bob}, std::pair{&cat, &dan}}) {
        auto [first, second] = Start(*a, *b, false);
        ASSERT_TRUE(first);
        Move(*first, *second, 7, 7);
    }
    const auto killedAt = std::chrono::steady_clock::now();
    servers[0].Stop(SIGKILL);
    ASSERT_REPLY(bobHears, bob->Expect<Pexa::DisconnectMessage>(5000ms));
    EXPECT_EQ(bobHears->userId, ann.userId);
    ASSERT_REPLY(catHears, cat->Expect<Pexa::DisconnectMessage>(5000ms));
    EXPECT_EQ(catHears->userId, dan.userId);
    EXPECT_LT(std::chrono::steady_clock::now() - killedAt, 5s);
    // The usual result: the one who went loses the game in progress.
    EXPECT_TRUE(WaitUntil([&] { return GamesWonBy(database, bob.userId, "leave") == 1; }, 5000ms));
    EXPECT_TRUE(WaitUntil([&] { return GamesWonBy(database, cat.userId, "leave") == 1; }, 5000ms));

    // Bob waits at home now; a player on the third process finds him.
    Player eve = SignIn(2, "Eve");
    SendCode<Pexa::MatchRoomRequest>(eve, 1991);
    ASSERT_REPLY(eveMatched, eve->Expect<Pexa::MatchRoomResponse>());
    EXPECT_EQ(eveMatched->ResponseCode, Pexa::MatchRoomResponse::MATCHED_OPPONENT);
    EXPECT_TRUE(eveMatched->OpponentId == bob.userId || eveMatched->OpponentId == cat.userId);
}

TEST_F(ClusterTest, StoppedProcessTellsItsPlayersOpponentsAtOnceAndCountsNoLoss) {
    // Ann's room is on process 0 with Bob from process 1; Cat's room is on process 1 with Dan from 2.
    Player ann = SignIn(0, "Ann"), bob = SignIn(1, "Bob"), cat = SignIn(1, "Cat"), dan = SignIn(2, "Dan");
    ASSERT_NO_FATAL_FAILURE(Match(ann, bob));
    ASSERT_NO_FATAL_FAILURE(Match(cat, dan));
    for (auto [a, b] : {std::pair{&ann, &bob}, std::pair{&cat, &dan}}) {
        auto [first, second] = Start(*a, *b, false);
        ASSERT_TRUE(first);
        Move(*first, *second, 7, 7);
    }
    servers[1].Stop(SIGTERM);
    ASSERT_REPLY(annHears, ann->Expect<Pexa::DisconnectMessage>(2000ms));
    EXPECT_EQ(annHears->userId, bob.userId);
    ASSERT_REPLY(danHears, dan->Expect<Pexa::DisconnectMessage>(2000ms));
    EXPECT_EQ(danHears->userId, cat.userId);
    // Games cut short by a shutdown are nobody's loss, on either side of it.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(GamesWonBy(database, ann.userId), 0);
    EXPECT_EQ(GamesWonBy(database, dan.userId), 0);
}

TEST_F(ClusterTest, RedisRestartKeepsLocalGamesAndMatchingResumes) {
    Player eve = SignIn(0, "Eve"), fay = SignIn(0, "Fay");
    ASSERT_NO_FATAL_FAILURE(Match(eve, fay));
    auto [first, second] = Start(eve, fay, false);
    ASSERT_TRUE(first);
    // A game across processes: Ivy's room is on process 0, Joe sits in it from process 2.
    Player ivy = SignIn(0, "Ivy"), joe = SignIn(2, "Joe");
    ASSERT_NO_FATAL_FAILURE(Match(ivy, joe));
    auto [opener, other] = Start(ivy, joe, false);
    ASSERT_TRUE(opener);
    Move(*opener, *other, 7, 7);
    redis.Stop(SIGTERM);

    // Redis away: the local game goes on to its result, and matching stays local.
    PlayToWin(*first, *second);
    // The game across processes cannot go on: after a few seconds both are told, the
    // room's process records it as for a drop, the other records nothing.
    ASSERT_REPLY(ivyHears, ivy->Expect<Pexa::DisconnectMessage>(10000ms));
    EXPECT_EQ(ivyHears->userId, joe.userId);
    ASSERT_REPLY(joeHears, joe->Expect<Pexa::DisconnectMessage>(3000ms));
    EXPECT_EQ(joeHears->userId, ivy.userId);
    SendCode<Pexa::LeaveRoomRequest>(ivy, 1);
    SendCode<Pexa::LeaveRoomRequest>(joe, 1);
    ASSERT_TRUE(ivy->Expect<Pexa::LeaveRoomResponse>());
    ASSERT_TRUE(joe->Expect<Pexa::LeaveRoomResponse>());
    Player gus = SignIn(1, "Gus");
    SendCode<Pexa::MatchRoomRequest>(gus, 1991);
    ASSERT_REPLY(gusWaits, gus->Expect<Pexa::MatchRoomResponse>());
    EXPECT_EQ(gusWaits->ResponseCode, Pexa::MatchRoomResponse::WAIT_TO_MATCH);

    ASSERT_TRUE(StartRedis());
    // Each process reconnects with back-off and puts its waiting rooms back in the queue.
    Player hal = SignIn(2, "Hal");
    std::unique_ptr<Pexa::MatchRoomResponse> halMatched;
    ASSERT_TRUE(WaitUntil(
        [&] {
            SendCode<Pexa::MatchRoomRequest>(hal, 1991);
            halMatched = hal->Expect<Pexa::MatchRoomResponse>();
            if (halMatched && halMatched->ResponseCode == Pexa::MatchRoomResponse::MATCHED_OPPONENT)
                return true;
            SendCode<Pexa::LeaveRoomRequest>(hal, 1);
            hal->Expect<Pexa::LeaveRoomResponse>();
            std::this_thread::sleep_for(300ms);
            return false;
        },
        15000ms));
    EXPECT_EQ(halMatched->OpponentId, gus.userId);
    EXPECT_TRUE(WaitUntil([&, w = first->userId] { return GamesWonBy(database, w, "five") == 1; }, 5000ms));
    EXPECT_TRUE(WaitUntil([&] { return GamesWonBy(database, ivy.userId, "leave") == 1; }, 5000ms));
    EXPECT_EQ(GamesWonBy(database, joe.userId), 0);
}

TEST_F(ClusterTest, ResultsWaitForAStoppedPostgresql) {
    Player ann = SignIn(0, "Ann"), bob = SignIn(1, "Bob"), cat = SignIn(2, "Cat"), dan = SignIn(2, "Dan");
    ASSERT_NO_FATAL_FAILURE(Match(ann, bob));
    ASSERT_NO_FATAL_FAILURE(Match(cat, dan));
    auto [first, second] = Start(ann, bob, false);
    auto [opener, other] = Start(cat, dan, true);
    ASSERT_TRUE(first && opener);
    const std::string winner = first->userId, resigner = other->userId, other2 = opener->userId;

    pg->Stop();
    PlayToWin(*first, *second);
    SendCode<Pexa::LoseRequest>(*other, 7);
    ASSERT_TRUE((*opener)->Expect<Pexa::LoseResponse>());
    std::this_thread::sleep_for(1500ms);  // at least one failed write and one retry
    // Ann and Bob's game was kept by process 0 (the room's): stopped now, it saves it
    // in its data folder and writes it once it runs again with the database back.
    servers[0].Stop(SIGTERM, 15000ms);

    ASSERT_TRUE(pg->StartAgain());
    ASSERT_TRUE(StartServer(0));
    EXPECT_TRUE(WaitUntil([&] { return GamesWonBy(database, winner, "five") == 1; }, 10000ms));
    EXPECT_TRUE(WaitUntil([&] { return GamesWonBy(database, other2, "resign") == 1; }, 10000ms));
    EXPECT_EQ(GamesWonBy(database, resigner), 0);
}

}  // namespace
}  // namespace GomokuServer
