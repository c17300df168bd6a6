// The game rules without sockets: a lobby, fake links that decode what they
// are sent, an in-memory account directory and a clock the test moves.
#include "server/game/Lobby.h"
#include "server/game/Protocol.h"

#include <gtest/gtest.h>

#include <map>

namespace GomokuServer {
// Binds the reply a test goes on with; a reply that never came ends the test as a
// failure instead of taking the whole suite down.
#define ASSERT_REPLY(name, expr) \
    auto name = (expr);          \
    ASSERT_TRUE(name) << #expr << ": no such reply"

namespace {

const std::string KEY = "TestKey-16-chars";

class FakeLink final : public PlayerLink {
public:
    void Send(Frame frame) override {
        auto decoded = Pexa::DecodeFrame(*frame, Pexa::ClientRegistry(), KEY);
        ASSERT_TRUE(decoded.message) << "the server sent an undecodable frame: " << decoded.dropReason;
        received.push_back(std::move(decoded.message));
    }
    void Close() override { closed = true; }

    std::vector<std::unique_ptr<Pexa::BaseMessage>> received;
    bool closed = false;
};

class FakeAccounts final : public AccountDirectory {
public:
    void FindOrCreateGuest(const GuestProfile& p, std::function<void(std::optional<Account>)> done) override {
        auto [it, created] = byDevice.try_emplace(
            p.deviceId, Account{std::to_string(byDevice.size() + 100), p.name, p.countryCode, 0});
        it->second.countryCode = p.countryCode;
        done(it->second);
    }
    std::map<std::string, Account> byDevice;
};

class FakeResults final : public ResultRecorder {
public:
    void RecordGame(const GameRecord& r) override { records.push_back(r); }
    std::vector<GameRecord> records;
};

struct Client {
    SessionId session = 0;
    std::shared_ptr<FakeLink> link;
    std::string userId;
    std::string name;

    template <class T>
    std::vector<const T*> All() const {
        std::vector<const T*> out;
        for (const auto& m : link->received)
            if (auto* t = As<T>(*m)) out.push_back(t);
        return out;
    }
    template <class T>
    const T* Last() const {
        auto all = All<T>();
        return all.empty() ? nullptr : all.back();
    }
    size_t Count() const { return link->received.size(); }
    void Clear() const { link->received.clear(); }
};

class LobbyTest : public ::testing::Test {
protected:
    explicit LobbyTest(GameSettings s = Settings())
        : lobby(
              s, accounts, results, [this] { return now; }, 7) {}

    static GameSettings Settings() {
        GameSettings s;
        s.payloadKey = KEY;
        return s;
    }

    Client Connect() {
        Client c;
        c.session = nextSession++;
        c.link = std::make_shared<FakeLink>();
        lobby.Connect(c.session, c.link);
        return c;
    }

    Client SignIn(const std::string& device, const std::string& name = "", int version = 16777217) {
        Client c = Connect();
        Pexa::SignInRequest r;
        r.RequestCode = 1;
        r.Version = version;
        r.OS = 1;
        r.DeviceId = device;
        r.DeviceName = "test";
        r.Name = name.empty() ? "Guest" + device : name;
        r.CountryCode = "vn";
        Send(c, r);
        if (auto* s = c.Last<Pexa::SignInResponse>(); s && s->ResponseCode == Pexa::SignInResponse::SUCCESS) {
            c.userId = s->UserId;
            c.name = s->UserName;
        }
        return c;
    }

    void Send(const Client& c, const Pexa::BaseMessage& m) { lobby.HandleMessage(c.session, m); }

    template <class T>
    void SendCode(const Client& c, int32_t code) {
        T m;
        m.RequestCode = code;
        Send(c, m);
    }
    void Match(const Client& c) { SendCode<Pexa::MatchRoomRequest>(c, 1991); }
    void Ready(const Client& c, bool blocked = false) {
        Pexa::ReadyRequest r;
        r.RequestCode = 1;
        r.BlockedRule = blocked ? 1 : 0;
        Send(c, r);
    }
    void Turn(const Client& c, int x, int y) {
        Pexa::TurnRequest t;
        t.TurnX = uint8_t(x);
        t.TurnY = uint8_t(y);
        Send(c, t);
    }

    // Two players matched and both ready; returns {first mover, other}.
    // Call through ASSERT_NO_FATAL_FAILURE: without the ready reply there is no game.
    void StartGame(Client& first, Client& second, bool blocked = false) {
        Client a = SignIn("a" + std::to_string(nextSession));
        Client b = SignIn("b" + std::to_string(nextSession));
        Match(a);
        Match(b);
        Ready(a, blocked);
        Ready(b, blocked);
        auto* r = b.Last<Pexa::ReadyResponse>();
        ASSERT_TRUE(r && r->IsReadyToPlay == 1);
        const bool aFirst = r->UserIdTurnFirst == a.userId;
        a.Clear();
        b.Clear();
        first = aFirst ? a : b;
        second = aFirst ? b : a;
    }

    // Five in a row for `first` along row 0 while `second` plays row 5.
    void PlayFive(const Client& first, const Client& second) {
        for (int i = 0; i < 4; ++i) {
            Turn(first, i, 0);
            Turn(second, i, 5);
        }
        Turn(first, 4, 0);
    }

    FakeAccounts accounts;
    FakeResults results;
    GameClock::time_point now = GameClock::time_point() + std::chrono::hours(1);
    Lobby lobby;
    SessionId nextSession = 1;
};

TEST_F(LobbyTest, SignInCreatesAGuestThatKeepsItsName) {
    Client c = SignIn("dev-1", "Guest42");
    auto* r = c.Last<Pexa::SignInResponse>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ResponseCode, Pexa::SignInResponse::SUCCESS);
    EXPECT_EQ(r->UserName, "Guest42");
    EXPECT_EQ(r->FbId, 0);
    EXPECT_FALSE(r->UserId.empty());
    lobby.Disconnect(c.session);
    Client again = SignIn("dev-1", "Guest77");
    EXPECT_EQ(again.userId, c.userId);
    EXPECT_EQ(again.name, "Guest42");
}

TEST_F(LobbyTest, SignInRefusals) {
    Client old = SignIn("dev-old", "x", 16777216);
    ASSERT_REPLY(reply1, old.Last<Pexa::SignInResponse>());
    EXPECT_EQ(reply1->ResponseCode, Pexa::SignInResponse::NEED_UPDATE_VERSION);
    Client noDevice = SignIn("", "x");
    ASSERT_REPLY(reply2, noDevice.Last<Pexa::SignInResponse>());
    EXPECT_EQ(reply2->ResponseCode, Pexa::SignInResponse::FAIL);
    // Nothing but a sign-in is served before one succeeds.
    Match(old);
    EXPECT_EQ(old.Count(), 1u);
}

class MaintenanceLobbyTest : public LobbyTest {
protected:
    MaintenanceLobbyTest()
        : LobbyTest([] {
              auto s = Settings();
              s.maintenance = true;
              return s;
          }()) {}
};

TEST_F(MaintenanceLobbyTest, RefusesSignInDuringMaintenance) {
    EXPECT_EQ(SignIn("dev").Last<Pexa::SignInResponse>()->ResponseCode,
              Pexa::SignInResponse::SERVER_MAINTAINING);
    // An old client hears about its version first.
    EXPECT_EQ(SignIn("dev2", "", 1).Last<Pexa::SignInResponse>()->ResponseCode,
              Pexa::SignInResponse::NEED_UPDATE_VERSION);
}

TEST_F(LobbyTest, SecondSessionOfAnAccountReplacesTheFirst) {
    Client first = SignIn("same");
    Match(first);
    Client second = SignIn("same");
    EXPECT_TRUE(first.link->closed);
    EXPECT_EQ(second.userId, first.userId);
    EXPECT_EQ(lobby.RoomCount(), 0u);
}

TEST_F(LobbyTest, MatchingPairsTheWaitingPlayer) {
    Client a = SignIn("a", "Ann");
    Client b = SignIn("b", "Bob");
    Match(a);
    auto* wait = a.Last<Pexa::MatchRoomResponse>();
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->ResponseCode, Pexa::MatchRoomResponse::WAIT_TO_MATCH);
    EXPECT_EQ(wait->MeChess, 1);
    Match(b);
    auto* ma = a.Last<Pexa::MatchRoomResponse>();
    auto* mb = b.Last<Pexa::MatchRoomResponse>();
    ASSERT_TRUE(ma && mb);
    EXPECT_EQ(ma->ResponseCode, Pexa::MatchRoomResponse::MATCHED_OPPONENT);
    EXPECT_EQ(mb->ResponseCode, Pexa::MatchRoomResponse::MATCHED_OPPONENT);
    EXPECT_EQ(ma->MeChess, 1);
    EXPECT_EQ(mb->MeChess, 2);
    EXPECT_EQ(ma->OpponentName, "Bob");
    EXPECT_EQ(ma->OpponentId, b.userId);
    EXPECT_EQ(mb->OpponentId, a.userId);
    EXPECT_EQ(mb->OpponentCountryCode, "VN");
    EXPECT_EQ(mb->OpponentReady, 0);
    // A third player waits in a room of its own.
    Client c = SignIn("c");
    Match(c);
    ASSERT_REPLY(reply3, c.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(reply3->ResponseCode, Pexa::MatchRoomResponse::WAIT_TO_MATCH);
}

TEST_F(LobbyTest, ReadyIsToldToBothAndTheFirstReadySetsTheRule) {
    Client a = SignIn("a");
    Client b = SignIn("b");
    Match(a);
    Ready(a, true);  // alone: ignored
    EXPECT_FALSE(a.Last<Pexa::ReadyResponse>());
    Match(b);
    Ready(b, true);
    auto* first = a.Last<Pexa::ReadyResponse>();
    ASSERT_TRUE(first && b.Last<Pexa::ReadyResponse>());
    EXPECT_EQ(first->UserId, b.userId);
    EXPECT_EQ(first->IsReadyToPlay, 0);
    EXPECT_EQ(first->BlockedRule, 1);
    EXPECT_EQ(first->UserIdTurnFirst, "");
    Ready(b, true);  // twice: ignored
    EXPECT_EQ(a.All<Pexa::ReadyResponse>().size(), 1u);
    Ready(a, false);
    auto* both = b.Last<Pexa::ReadyResponse>();
    EXPECT_EQ(both->UserId, a.userId);
    EXPECT_EQ(both->IsReadyToPlay, 1);
    EXPECT_EQ(both->BlockedRule, 1);  // the first ready chose it
    EXPECT_TRUE(both->UserIdTurnFirst == a.userId || both->UserIdTurnFirst == b.userId);
}

TEST_F(LobbyTest, MovesAreJudgedAndBadMovesIgnored) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    Turn(second, 7, 7);  // out of turn
    Turn(first, 15, 3);  // off the board
    EXPECT_EQ(first.Count() + second.Count(), 0u);
    Turn(first, 7, 7);
    auto* t = second.Last<Pexa::TurnResponse>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ResponseCode, Pexa::TurnResponse::TURN_NORMAL);
    EXPECT_EQ(t->UserId, first.userId);
    ASSERT_REPLY(reply4, first.Last<Pexa::TurnResponse>());
    EXPECT_EQ(reply4->TurnX, 7);
    Turn(second, 7, 7);  // occupied
    Turn(first, 8, 8);   // not first's turn any more
    EXPECT_EQ(first.All<Pexa::TurnResponse>().size(), 1u);
}

TEST_F(LobbyTest, FiveWinsAndTheLoserOpensTheNextGame) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    PlayFive(first, second);
    auto* win = first.Last<Pexa::TurnResponse>();
    auto* lose = second.Last<Pexa::TurnResponse>();
    EXPECT_EQ(win->ResponseCode, Pexa::TurnResponse::WIN);
    EXPECT_EQ(lose->ResponseCode, Pexa::TurnResponse::LOSE);
    EXPECT_EQ(lose->UserId, first.userId);
    ASSERT_EQ(results.records.size(), 1u);
    EXPECT_EQ(results.records[0].winnerId, first.userId);
    EXPECT_EQ(results.records[0].moves, 9);
    Turn(second, 9, 9);  // the game is over
    EXPECT_EQ(second.All<Pexa::TurnResponse>().size(), 9u);
    Ready(first);
    Ready(second);
    ASSERT_REPLY(reply5, first.Last<Pexa::ReadyResponse>());
    EXPECT_EQ(reply5->UserIdTurnFirst, second.userId);
}

TEST_F(LobbyTest, BlockedRuleNeedsExactlyFiveNotBlockedAtBothEnds) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second, true));
    // second's stones at (0,3) and (6,3) block both ends of first's row 1..5.
    const int firstMoves[][2] = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}};
    const int secondMoves[][2] = {{0, 3}, {6, 3}, {0, 10}, {1, 10}};
    for (int i = 0; i < 4; ++i) {
        Turn(first, firstMoves[i][0], firstMoves[i][1]);
        Turn(second, secondMoves[i][0], secondMoves[i][1]);
    }
    Turn(first, 5, 3);
    ASSERT_REPLY(reply6, first.Last<Pexa::TurnResponse>());
    EXPECT_EQ(reply6->ResponseCode, Pexa::TurnResponse::TURN_NORMAL) << "both ends blocked";
    // Overline: second fills (2,10)..(4,10) towards six at (0..5,10).
    Turn(second, 2, 10);
    Turn(first, 10, 0);
    Turn(second, 4, 10);
    Turn(first, 11, 0);
    Turn(second, 5, 10);
    Turn(first, 12, 0);
    Turn(second, 3, 10);  // (0..5, 10): six in a row
    ASSERT_REPLY(reply7, second.Last<Pexa::TurnResponse>());
    EXPECT_EQ(reply7->ResponseCode, Pexa::TurnResponse::TURN_NORMAL) << "six is no win";
    // A five that touches the board edge on one side and a stone on the other wins.
    Turn(first, 13, 0);
    Turn(second, 9, 0);
    Turn(first, 14, 0);  // (10..14, 0): edge at the right, second's stone at (9,0)
    ASSERT_REPLY(reply8, first.Last<Pexa::TurnResponse>());
    EXPECT_EQ(reply8->ResponseCode, Pexa::TurnResponse::WIN);
}

TEST_F(LobbyTest, RunningOutOfTimeLoses) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    Turn(first, 7, 7);
    now += std::chrono::seconds(44);
    lobby.Tick();
    EXPECT_FALSE(first.Last<Pexa::LoseResponse>());
    now += std::chrono::seconds(1);
    lobby.Tick();
    auto* lost = first.Last<Pexa::LoseResponse>();
    ASSERT_TRUE(lost && second.Last<Pexa::LoseResponse>());
    EXPECT_EQ(lost->LoseUserId, second.userId);
    ASSERT_EQ(results.records.size(), 1u);
    EXPECT_EQ(results.records[0].reason, "time");
    EXPECT_EQ(results.records[0].winnerId, first.userId);
}

TEST_F(LobbyTest, DrawOfferIsRelayedAndTheAnswerGoesToBoth) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    Turn(first, 7, 7);
    SendCode<Pexa::DrawConfirmRequest>(second, 1);  // nothing asked yet
    EXPECT_FALSE(first.Last<Pexa::DrawConfirmResponse>());
    SendCode<Pexa::DrawRequest>(first, 7);
    EXPECT_TRUE(second.Last<Pexa::DrawResponse>());
    EXPECT_FALSE(first.Last<Pexa::DrawResponse>());
    SendCode<Pexa::DrawRequest>(second, 7);  // one question at a time
    EXPECT_FALSE(first.Last<Pexa::DrawResponse>());
    SendCode<Pexa::DrawConfirmRequest>(first, 1);  // the asker cannot answer
    EXPECT_FALSE(first.Last<Pexa::DrawConfirmResponse>());
    SendCode<Pexa::DrawConfirmRequest>(second, 2);
    ASSERT_REPLY(reply9, first.Last<Pexa::DrawConfirmResponse>());
    EXPECT_EQ(reply9->ResponseCode, Pexa::DrawConfirmResponse::DRAW_DONTAGREE);
    EXPECT_TRUE(results.records.empty());
    Turn(second, 8, 8);  // play goes on
    SendCode<Pexa::DrawRequest>(second, 7);
    SendCode<Pexa::DrawConfirmRequest>(first, 1);
    for (const Client* c : {&first, &second}) {
        auto* r = c->Last<Pexa::DrawConfirmResponse>();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ResponseCode, Pexa::DrawConfirmResponse::DRAW_AGREE);
        EXPECT_EQ(r->ConfirmUserId, first.userId);
    }
    ASSERT_EQ(results.records.size(), 1u);
    EXPECT_TRUE(results.records[0].draw);
    // After a draw the other player than last time opens.
    Ready(first);
    Ready(second);
    ASSERT_REPLY(reply10, first.Last<Pexa::ReadyResponse>());
    EXPECT_EQ(reply10->UserIdTurnFirst, second.userId);
}

TEST_F(LobbyTest, FullBoardIsADrawNamingTheOther) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    // A filling with no five anywhere: colour by (x + 2y) mod 4; the opener has 113 crossings.
    std::vector<std::pair<int, int>> mine, theirs;
    for (int y = 0; y < BOARD_SIZE; ++y)
        for (int x = 0; x < BOARD_SIZE; ++x) ((x + 2 * y) % 4 < 2 ? mine : theirs).push_back({x, y});
    ASSERT_EQ(mine.size(), 113u);
    for (size_t i = 0; i < mine.size(); ++i) {
        Turn(first, mine[i].first, mine[i].second);
        if (i < theirs.size()) Turn(second, theirs[i].first, theirs[i].second);
    }
    EXPECT_EQ(first.All<Pexa::TurnResponse>().size(), 225u);
    ASSERT_REPLY(reply11, first.Last<Pexa::TurnResponse>());
    EXPECT_EQ(reply11->ResponseCode, Pexa::TurnResponse::TURN_NORMAL);
    ASSERT_REPLY(reply12, first.Last<Pexa::DrawConfirmResponse>());
    EXPECT_EQ(reply12->ConfirmUserId, second.userId);
    ASSERT_REPLY(reply13, second.Last<Pexa::DrawConfirmResponse>());
    EXPECT_EQ(reply13->ConfirmUserId, first.userId);
    ASSERT_REPLY(reply14, second.Last<Pexa::DrawConfirmResponse>());
    EXPECT_EQ(reply14->ResponseCode, Pexa::DrawConfirmResponse::DRAW_AGREE);
    ASSERT_EQ(results.records.size(), 1u);
    EXPECT_EQ(results.records[0].reason, "full");
}

TEST_F(LobbyTest, UndoTakesBackOneOrTwoStonesAndReturnsTheTurn) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    SendCode<Pexa::UndoRequest>(first, 8);  // no stone of first's yet
    EXPECT_FALSE(second.Last<Pexa::UndoResponse>());
    Turn(first, 7, 7);
    SendCode<Pexa::UndoConfirmRequest>(second, 1);  // nothing asked
    EXPECT_FALSE(first.Last<Pexa::UndoConfirmResponse>());
    SendCode<Pexa::UndoRequest>(first, 8);
    ASSERT_REPLY(reply15, second.Last<Pexa::UndoResponse>());
    EXPECT_EQ(reply15->UserIdNeedUndo, first.userId);
    Turn(second, 8, 8);  // no moves while a question is open
    EXPECT_EQ(first.All<Pexa::TurnResponse>().size(), 1u);
    SendCode<Pexa::UndoConfirmRequest>(second, 1);
    for (const Client* c : {&first, &second}) {
        auto* r = c->Last<Pexa::UndoConfirmResponse>();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ResponseCode, Pexa::UndoConfirmResponse::UNDO_AGREE);
        EXPECT_EQ(r->UndoStep, 1);
        EXPECT_EQ(r->UserIdNeedUndo, first.userId);
    }
    Turn(first, 7, 7);  // the crossing is free again and first moves again
    Turn(second, 8, 8);
    EXPECT_EQ(first.All<Pexa::TurnResponse>().size(), 3u);
    SendCode<Pexa::UndoRequest>(first, 8);  // second already replied: two steps
    SendCode<Pexa::UndoConfirmRequest>(second, 1);
    ASSERT_REPLY(reply16, first.Last<Pexa::UndoConfirmResponse>());
    EXPECT_EQ(reply16->UndoStep, 2);
    Turn(first, 7, 7);
    ASSERT_REPLY(reply17, first.Last<Pexa::TurnResponse>());
    EXPECT_EQ(reply17->UserId, first.userId);
    SendCode<Pexa::UndoRequest>(first, 8);
    SendCode<Pexa::UndoConfirmRequest>(second, 2);
    ASSERT_REPLY(reply18, first.Last<Pexa::UndoConfirmResponse>());
    EXPECT_EQ(reply18->ResponseCode, Pexa::UndoConfirmResponse::UNDO_DONTAGREE);
    ASSERT_REPLY(reply19, first.Last<Pexa::UndoConfirmResponse>());
    EXPECT_EQ(reply19->UndoStep, 0);
}

// A refused question hands the clock back with the time the mover had left,
// not a fresh 45 seconds: asking and being refused cannot stall a game.
TEST_F(LobbyTest, ARefusedQuestionDoesNotResetTheMoversClock) {
    struct Case {
        const char* kind;
        bool undo;
    };
    for (const Case& c : {Case{"draw", false}, Case{"undo", true}}) {
        SCOPED_TRACE(c.kind);
        Client first, second;
        ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
        Turn(first, 7, 7);
        Turn(second, 8, 8);
        now += std::chrono::seconds(30);  // first has 15 s left
        if (c.undo)
            SendCode<Pexa::UndoRequest>(first, 8);
        else
            SendCode<Pexa::DrawRequest>(first, 7);
        now += std::chrono::seconds(40);  // second takes its time to answer
        lobby.Tick();
        EXPECT_FALSE(first.Last<Pexa::LoseResponse>()) << "the question waits on the answerer";
        if (c.undo)
            SendCode<Pexa::UndoConfirmRequest>(second, Pexa::UndoConfirmRequest::UNDO_DONTAGREE);
        else
            SendCode<Pexa::DrawConfirmRequest>(second, Pexa::DrawConfirmRequest::DRAW_DONTAGREE);
        now += std::chrono::seconds(14);
        lobby.Tick();
        EXPECT_FALSE(first.Last<Pexa::LoseResponse>());
        now += std::chrono::seconds(1);
        lobby.Tick();
        ASSERT_REPLY(lost, first.Last<Pexa::LoseResponse>());
        EXPECT_EQ(lost->LoseUserId, first.userId) << "the 15 s left ran out";
        SendCode<Pexa::LeaveRoomRequest>(first, 6969);
        SendCode<Pexa::LeaveRoomRequest>(second, 6969);
    }
}

// Three questions of each kind per player and game; a fourth is refused at
// once, to the asker only, and leaves the clock running on.
TEST_F(LobbyTest, DrawAndUndoRequestsAreLimitedPerGame) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    Turn(first, 7, 7);
    Turn(second, 8, 8);
    auto askDraw = [&] { SendCode<Pexa::DrawRequest>(first, 7); };
    auto refuseDraw = [&] {
        SendCode<Pexa::DrawConfirmRequest>(second, Pexa::DrawConfirmRequest::DRAW_DONTAGREE);
    };
    auto askUndo = [&] { SendCode<Pexa::UndoRequest>(first, 8); };
    auto refuseUndo = [&] {
        SendCode<Pexa::UndoConfirmRequest>(second, Pexa::UndoConfirmRequest::UNDO_DONTAGREE);
    };
    for (int i = 0; i < 3; ++i) {
        askDraw();
        refuseDraw();
        askUndo();
        refuseUndo();
    }
    EXPECT_EQ(second.All<Pexa::DrawResponse>().size(), 3u);
    EXPECT_EQ(second.All<Pexa::UndoResponse>().size(), 3u);
    const size_t drawAnswers = second.All<Pexa::DrawConfirmResponse>().size();
    const size_t undoAnswers = second.All<Pexa::UndoConfirmResponse>().size();
    now += std::chrono::seconds(30);
    askDraw();
    ASSERT_REPLY(draw, first.Last<Pexa::DrawConfirmResponse>());
    EXPECT_EQ(draw->ResponseCode, Pexa::DrawConfirmResponse::DRAW_DONTAGREE);
    EXPECT_EQ(draw->ConfirmUserId, second.userId) << "read by the asker's client as the opponent's refusal";
    askUndo();
    ASSERT_REPLY(undo, first.Last<Pexa::UndoConfirmResponse>());
    EXPECT_EQ(undo->ResponseCode, Pexa::UndoConfirmResponse::UNDO_DONTAGREE);
    EXPECT_EQ(undo->UndoStep, 0);
    EXPECT_EQ(undo->UserIdNeedUndo, first.userId);
    EXPECT_EQ(second.All<Pexa::DrawResponse>().size(), 3u) << "the opponent is not asked a fourth time";
    EXPECT_EQ(second.All<Pexa::UndoResponse>().size(), 3u);
    EXPECT_EQ(second.All<Pexa::DrawConfirmResponse>().size(), drawAnswers);
    EXPECT_EQ(second.All<Pexa::UndoConfirmResponse>().size(), undoAnswers);
    Turn(first, 9, 9);  // no question was opened: first may move
    EXPECT_EQ(second.Last<Pexa::TurnResponse>()->TurnX, 9);
    // The opponent has questions of its own, and the next game starts afresh.
    SendCode<Pexa::DrawRequest>(second, 7);
    EXPECT_EQ(first.All<Pexa::DrawResponse>().size(), 1u);
    SendCode<Pexa::DrawConfirmRequest>(first, Pexa::DrawConfirmRequest::DRAW_AGREE);
    ASSERT_EQ(results.records.size(), 1u);
    Ready(first);
    Ready(second);
    SendCode<Pexa::DrawRequest>(first, 7);
    EXPECT_EQ(second.All<Pexa::DrawResponse>().size(), 4u);
}

TEST_F(LobbyTest, ResignationEndsTheGameForBoth) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    SendCode<Pexa::LoseRequest>(second, 7);
    ASSERT_REPLY(reply20, first.Last<Pexa::LoseResponse>());
    EXPECT_EQ(reply20->LoseUserId, second.userId);
    ASSERT_REPLY(reply21, second.Last<Pexa::LoseResponse>());
    EXPECT_EQ(reply21->LoseUserId, second.userId);
    ASSERT_EQ(results.records.size(), 1u);
    EXPECT_EQ(results.records[0].loserId, second.userId);
    SendCode<Pexa::LoseRequest>(second, 7);  // no game any more
    EXPECT_EQ(first.All<Pexa::LoseResponse>().size(), 1u);
}

TEST_F(LobbyTest, ChatIsRelayedCutAndLimited) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    Pexa::ChatRequest chat;
    chat.RequestCode = 255;
    chat.Message = std::string(254, 'a') + "\xC3\xA9";  // 256 bytes, the last character two bytes
    Send(first, chat);
    auto* got = second.Last<Pexa::ChatResponse>();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->FromUserId, first.userId);
    EXPECT_EQ(got->ResponseCode, 255);
    EXPECT_EQ(got->Message, std::string(254, 'a'));
    EXPECT_FALSE(first.Last<Pexa::ChatResponse>()) << "not echoed to the sender";
    chat.Message = "hi";
    for (int i = 0; i < 3; ++i) Send(first, chat);
    SendCode<Pexa::EmojiChatRequest>(first, 4);  // the fifth send
    SendCode<Pexa::EmojiChatRequest>(first, 5);  // the sixth: dropped
    Send(first, chat);                           // dropped
    EXPECT_EQ(second.All<Pexa::ChatResponse>().size(), 4u);
    ASSERT_EQ(second.All<Pexa::EmojiChatResponse>().size(), 1u);
    ASSERT_REPLY(reply22, second.Last<Pexa::EmojiChatResponse>());
    EXPECT_EQ(reply22->ResponseCode, 4);
    ASSERT_REPLY(reply23, second.Last<Pexa::EmojiChatResponse>());
    EXPECT_EQ(reply23->FromUserId, first.userId);
    now += std::chrono::seconds(5);
    Send(first, chat);
    EXPECT_EQ(second.All<Pexa::ChatResponse>().size(), 5u);
    Send(second, chat);  // each sender has a limit of its own
    EXPECT_EQ(first.All<Pexa::ChatResponse>().size(), 1u);
}

TEST_F(LobbyTest, InvitationAcceptedDeclinedAndTooLate) {
    Client inviter = SignIn("inv", "Ivy");
    Client idle = SignIn("idle");
    Client busy = SignIn("busy");
    Match(busy);     // in a room: not invited
    Match(inviter);  // joins busy's room
    SendCode<Pexa::InviteJoinRoomRequest>(inviter, 6969);
    EXPECT_FALSE(idle.Last<Pexa::InviteJoinRoomResponse>()) << "only a player waiting alone invites";
    SendCode<Pexa::LeaveRoomRequest>(busy, 6969);
    SendCode<Pexa::InviteJoinRoomRequest>(inviter, 6969);
    ASSERT_TRUE(idle.Last<Pexa::InviteJoinRoomResponse>());
    ASSERT_REPLY(reply24, idle.Last<Pexa::InviteJoinRoomResponse>());
    EXPECT_EQ(reply24->InviterName, "Ivy");

    Pexa::AnswerJoinRoomRequest no;
    no.RequestCode = Pexa::AnswerJoinRoomRequest::DONT_AGREE;
    Send(idle, no);
    EXPECT_FALSE(idle.Last<Pexa::MatchRoomResponse>());
    Send(idle, no);  // no invitation left: ignored
    EXPECT_FALSE(idle.Last<Pexa::AnswerJoinRoomResponse>());

    SendCode<Pexa::InviteJoinRoomRequest>(inviter, 6969);  // within 10 s: not sent again
    EXPECT_EQ(idle.All<Pexa::InviteJoinRoomResponse>().size(), 1u);
    now += std::chrono::seconds(10);
    SendCode<Pexa::InviteJoinRoomRequest>(inviter, 6969);
    EXPECT_EQ(busy.All<Pexa::InviteJoinRoomResponse>().size(), 2u);
    ASSERT_EQ(idle.All<Pexa::InviteJoinRoomResponse>().size(), 2u);

    Pexa::AnswerJoinRoomRequest yes;
    yes.RequestCode = Pexa::AnswerJoinRoomRequest::AGREE;
    Send(idle, yes);
    auto* joined = idle.Last<Pexa::MatchRoomResponse>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->ResponseCode, Pexa::MatchRoomResponse::INVITATION_COMPLETE);
    EXPECT_EQ(joined->OpponentId, inviter.userId);
    ASSERT_REPLY(reply25, inviter.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(reply25->ResponseCode, Pexa::MatchRoomResponse::INVITATION_COMPLETE);
    ASSERT_REPLY(reply26, inviter.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(reply26->OpponentId, idle.userId);

    Send(busy, yes);  // the inviter no longer waits alone
    ASSERT_REPLY(reply27, busy.Last<Pexa::AnswerJoinRoomResponse>());
    EXPECT_EQ(reply27->ResponseCode, Pexa::AnswerJoinRoomResponse::FAIL);
    EXPECT_FALSE(busy.Last<Pexa::MatchRoomResponse>() && busy.Last<Pexa::MatchRoomResponse>()->ResponseCode ==
                                                             Pexa::MatchRoomResponse::INVITATION_COMPLETE);
}

TEST_F(LobbyTest, LeavingMidGameLosesAndTheOtherWaitsForTheNext) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    Turn(first, 7, 7);
    SendCode<Pexa::LeaveRoomRequest>(first, 6969);
    ASSERT_REPLY(reply28, first.Last<Pexa::LeaveRoomResponse>());
    EXPECT_EQ(reply28->UserUd, first.userId);
    ASSERT_REPLY(reply29, second.Last<Pexa::LeaveRoomResponse>());
    EXPECT_EQ(reply29->UserUd, first.userId);
    ASSERT_EQ(results.records.size(), 1u);
    EXPECT_EQ(results.records[0].loserId, first.userId);
    EXPECT_EQ(results.records[0].reason, "leave");
    Client next = SignIn("next");
    Match(next);
    ASSERT_REPLY(reply30, next.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(reply30->OpponentId, second.userId);
    ASSERT_REPLY(reply31, second.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(reply31->OpponentId, next.userId);
    // A drop tells the opponent with a DisconnectMessage and counts as a loss too.
    Ready(next);
    Ready(second);
    lobby.Disconnect(next.session);
    ASSERT_REPLY(reply32, second.Last<Pexa::DisconnectMessage>());
    EXPECT_EQ(reply32->userId, next.userId);
    EXPECT_EQ(results.records.size(), 2u);
    EXPECT_EQ(lobby.RoomCount(), 1u);
}

TEST_F(LobbyTest, SwitchingLeavesTheOpponentAndMatchesAnew) {
    Client a = SignIn("a");
    Client b = SignIn("b");
    Client c = SignIn("c");
    Match(a);
    Match(b);
    Match(c);  // waits alone
    SendCode<Pexa::SwitchOpponentRequest>(b, 1);
    ASSERT_REPLY(reply33, a.Last<Pexa::LeaveRoomResponse>());
    EXPECT_EQ(reply33->UserUd, b.userId);
    EXPECT_FALSE(b.Last<Pexa::LeaveRoomResponse>()) << "the switcher stays in the game screen";
    ASSERT_REPLY(reply34, b.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(reply34->OpponentId, c.userId);
    SendCode<Pexa::SwitchOpponentRequest>(c, 1);  // a waits in the old room: c meets a, not b again
    ASSERT_REPLY(reply35, c.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(reply35->OpponentId, a.userId);
    Ready(a);
    Ready(c);
    SendCode<Pexa::SwitchOpponentRequest>(a, 1);  // not during a game
    EXPECT_FALSE(c.Last<Pexa::LeaveRoomResponse>());
}

// The lobby as one of several processes: what it asks of and tells the others.
class FakePeers final : public PeerLobbies {
public:
    bool FindOpponent(Player& p, RoomId) override {
        asked.push_back(p.session);
        return lookElsewhere;
    }
    void RoomWaiting(const Room& room) override { waiting.push_back(room.Id()); }
    void RoomNotWaiting(RoomId room) override { notWaiting.push_back(room); }
    void Invited(const Player& p, RoomId) override { invitedBy.push_back(p.session); }
    void AnswerInvitation(Player& p, const Invitation&) override { answered.push_back(p.session); }
    void SignedIn(const Player& p) override { signedIn.push_back(p.account.userId); }
    void Forward(Player& p, const Pexa::BaseMessage&) override { forwarded.push_back(p.session); }
    void Disconnected(const Player& p) override { gone.push_back(p.session); }
    void GameChanged(const Room& room) override { games.push_back(room.IsRunning()); }

    bool lookElsewhere = true;
    std::vector<SessionId> asked, invitedBy, answered, forwarded, gone;
    std::vector<RoomId> waiting, notWaiting;
    std::vector<std::string> signedIn;
    std::vector<bool> games;
};

class PeeredLobbyTest : public LobbyTest {
protected:
    PeeredLobbyTest() { lobby.SetPeers(&peers); }
    FakePeers peers;
};

TEST_F(PeeredLobbyTest, PeersAreAskedOnlyWhenNobodyWaitsHereAndHearOfWaitingRooms) {
    Client a = SignIn("a"), b = SignIn("b");
    EXPECT_EQ(peers.signedIn, (std::vector<std::string>{a.userId, b.userId}));
    Match(a);
    EXPECT_EQ(peers.asked, std::vector<SessionId>{a.session});
    EXPECT_FALSE(a.Last<Pexa::MatchRoomResponse>()) << "the answer comes from the peers";
    Match(a);                   // asked again while the peers look: nothing new here
    lobby.WaitHere(a.session);  // nobody anywhere
    ASSERT_REPLY(waits, a.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(waits->ResponseCode, Pexa::MatchRoomResponse::WAIT_TO_MATCH);
    ASSERT_EQ(peers.waiting.size(), 1u);
    const RoomId room = lobby.FindPlayer(a.session)->room;
    EXPECT_EQ(peers.waiting[0], room);

    Match(b);  // a waits here: matched at once, the peers not asked
    EXPECT_EQ(peers.asked.size(), 2u);
    ASSERT_REPLY(matched, b.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(matched->OpponentId, a.userId);
    EXPECT_EQ(peers.notWaiting, std::vector<RoomId>{room});
    Ready(a);
    Ready(b);
    EXPECT_EQ(peers.games, std::vector<bool>{true});
    SendCode<Pexa::LoseRequest>(a, 7);
    EXPECT_EQ(peers.games, (std::vector<bool>{true, false}));
}

TEST_F(PeeredLobbyTest, APlayerSeatedElsewhereHasItsMessagesForwardedAndNoInvitations) {
    Client away = SignIn("away"), idle = SignIn("idle"), host = SignIn("host");
    lobby.MovedElsewhere(away.session);
    Turn(away, 7, 7);
    Match(away);
    EXPECT_EQ(peers.forwarded, (std::vector<SessionId>{away.session, away.session}));
    EXPECT_EQ(away.Count(), 1u) << "only its sign-in reply came from here";

    peers.lookElsewhere = false;
    Match(host);
    SendCode<Pexa::InviteJoinRoomRequest>(host, 6969);
    EXPECT_TRUE(idle.Last<Pexa::InviteJoinRoomResponse>());
    EXPECT_FALSE(away.Last<Pexa::InviteJoinRoomResponse>()) << "it sits in a room, over there";
    EXPECT_EQ(peers.invitedBy, std::vector<SessionId>{host.session});

    // An invitation from another process, agreed: the peers take it from there.
    Client late = SignIn("late");
    lobby.RemoteInvitation({77, 5, "other-process"}, "Far");
    ASSERT_REPLY(far, late.Last<Pexa::InviteJoinRoomResponse>());
    EXPECT_EQ(far->InviterName, "Far");
    EXPECT_EQ(idle.All<Pexa::InviteJoinRoomResponse>().size(), 2u);
    EXPECT_EQ(away.All<Pexa::InviteJoinRoomResponse>().size(), 0u);
    SendCode<Pexa::AnswerJoinRoomRequest>(late, Pexa::AnswerJoinRoomRequest::AGREE);
    EXPECT_EQ(peers.answered, std::vector<SessionId>{late.session});
    lobby.InvitationFailed(late.session);
    ASSERT_REPLY(failed, late.Last<Pexa::AnswerJoinRoomResponse>());
    EXPECT_EQ(failed->ResponseCode, Pexa::AnswerJoinRoomResponse::FAIL);

    lobby.Disconnect(away.session);
    EXPECT_EQ(peers.gone, std::vector<SessionId>{away.session});
}

TEST_F(PeeredLobbyTest, ARoomLostWithItsProcessLeavesThePlayerWaitingHere) {
    peers.lookElsewhere = false;
    Client away = SignIn("away"), next = SignIn("next");
    lobby.MovedElsewhere(away.session);
    lobby.RemoteRoomLost(away.session, "777");
    ASSERT_REPLY(told, away.Last<Pexa::DisconnectMessage>());
    EXPECT_EQ(told->userId, "777");
    Match(next);
    ASSERT_REPLY(matched, next.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(matched->OpponentId, away.userId) << "it waits in a room of this process now";
}

TEST_F(PeeredLobbyTest, AStandInIsSeatedOnlyWhereSomeoneStillWaitsAlone) {
    peers.lookElsewhere = false;
    Client host = SignIn("host"), local = SignIn("local");
    Match(host);
    const RoomId room = lobby.FindPlayer(host.session)->room;
    auto farLink = std::make_shared<FakeLink>();
    const SessionId far = SessionId(1) << 62;
    lobby.AdoptRemote(far, farLink, Account{"900", "Far", "JP", 0});
    bool told = false;
    EXPECT_FALSE(lobby.JoinWaiting(far, room, Pexa::MatchRoomResponse::INVITATION_COMPLETE, local.session,
                                   [&] { told = true; }))
        << "the room's waiter is not the inviter";
    EXPECT_TRUE(
        lobby.JoinWaiting(far, room, Pexa::MatchRoomResponse::MATCHED_OPPONENT, 0, [&] { told = true; }));
    EXPECT_TRUE(told);
    ASSERT_REPLY(hostSees, host.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(hostSees->OpponentId, "900");
    ASSERT_FALSE(farLink->received.empty());
    Match(local);  // the room is full now
    lobby.AdoptRemote(far + 1, std::make_shared<FakeLink>(), Account{"901", "Late", "JP", 0});
    EXPECT_FALSE(lobby.JoinWaiting(far + 1, room, Pexa::MatchRoomResponse::MATCHED_OPPONENT, 0, [] {}));
    // A dropped stand-in is a drop for the room.
    lobby.Disconnect(far);
    ASSERT_REPLY(drop, host.Last<Pexa::DisconnectMessage>());
    EXPECT_EQ(drop->userId, "900");
}

TEST_F(PeeredLobbyTest, AComputerSeatedBesideALoneWaiterTakesItsRoomOutOfTheSharedQueue) {
    peers.lookElsewhere = false;
    Client a = SignIn("a");
    Match(a);
    const RoomId room = lobby.FindPlayer(a.session)->room;
    ASSERT_EQ(peers.waiting, std::vector<RoomId>{room});
    ASSERT_TRUE(lobby.SeatComputer(a.session, SessionId(1) << 61,
                                   Account{"bot-1", "Bot \xC2\xB7 Easy", "XB", 0},
                                   std::make_shared<FakeLink>()));
    EXPECT_EQ(peers.notWaiting, std::vector<RoomId>{room}) << "no other process may seat a player there";
}

TEST_F(LobbyTest, ALoneWaitBringsAComputerThatIsNeverRecordedAndLeavesWithItsHuman) {
    std::vector<SessionId> due;
    lobby.WatchLoneWaits(std::chrono::seconds(5), [&](SessionId s) { due.push_back(s); });
    Client a = SignIn("a");
    Match(a);
    now += std::chrono::seconds(4);
    lobby.Tick();
    EXPECT_TRUE(due.empty());
    now += std::chrono::seconds(1);
    lobby.Tick();
    ASSERT_EQ(due, std::vector<SessionId>{a.session});

    const SessionId botSession = SessionId(1) << 62;
    auto botLink = std::make_shared<FakeLink>();
    Account bot{"bot-1", "Bot \xC2\xB7 Easy", "XB", 0};
    ASSERT_TRUE(lobby.SeatComputer(a.session, botSession, bot, botLink));
    EXPECT_FALSE(lobby.SeatComputer(a.session, botSession + 1, bot, std::make_shared<FakeLink>()))
        << "the player no longer waits alone";
    ASSERT_REPLY(match, a.Last<Pexa::MatchRoomResponse>());
    EXPECT_EQ(match->ResponseCode, Pexa::MatchRoomResponse::MATCHED_OPPONENT);
    EXPECT_EQ(match->OpponentName, bot.userName);
    EXPECT_EQ(match->OpponentCountryCode, "XB");
    due.clear();
    now += std::chrono::seconds(10);
    lobby.Tick();
    EXPECT_TRUE(due.empty()) << "a player with a computer opponent is not waiting";

    // Others never meet the computer; a game against it is played but not recorded.
    Client b = SignIn("b");
    Match(b);
    EXPECT_EQ(b.Last<Pexa::MatchRoomResponse>()->ResponseCode, Pexa::MatchRoomResponse::WAIT_TO_MATCH);
    Ready(a);
    Pexa::ReadyRequest ready;
    ready.RequestCode = 1;
    lobby.HandleMessage(botSession, ready);
    ASSERT_REPLY(start, a.Last<Pexa::ReadyResponse>());
    EXPECT_EQ(start->IsReadyToPlay, 1);
    lobby.HandleMessage(botSession, Pexa::LoseRequest{});
    ASSERT_REPLY(lost, a.Last<Pexa::LoseResponse>());
    EXPECT_EQ(lost->LoseUserId, "bot-1");
    EXPECT_TRUE(results.records.empty());

    // Its human goes: so does the computer, and its room.
    const size_t rooms = lobby.RoomCount();
    SendCode<Pexa::LeaveRoomRequest>(a, 1);
    EXPECT_TRUE(botLink->closed);
    EXPECT_EQ(lobby.FindPlayer(botSession), nullptr);
    EXPECT_EQ(lobby.RoomCount(), rooms - 1);
    Match(a);  // and a meets b, who waits
    EXPECT_EQ(a.Last<Pexa::MatchRoomResponse>()->OpponentId, b.userId);
}

TEST_F(LobbyTest, ResultsKeepThePlayersRecordCurrent) {
    Client first, second;
    ASSERT_NO_FATAL_FAILURE(StartGame(first, second));
    PlayFive(first, second);
    ASSERT_EQ(results.records.size(), 1u);
    EXPECT_EQ(lobby.FindPlayer(first.session)->account.wins, 1);
    EXPECT_EQ(lobby.FindPlayer(first.session)->account.games, 1);
    EXPECT_EQ(lobby.FindPlayer(second.session)->account.wins, 0);
    EXPECT_EQ(lobby.FindPlayer(second.session)->account.games, 1);
}

}  // namespace
}  // namespace GomokuServer
