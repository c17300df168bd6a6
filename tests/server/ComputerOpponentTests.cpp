// Computer opponents through the real server: a lone player meets one after the
// configured wait, plays it to a result on the same clock, and the game never
// reaches the rankings.
#include "server/log/Log.h"
#include "server/net/GameServer.h"
#include "tests/server/RunningServer.h"
#include "tests/server/TempFolder.h"
#include "tests/server/TestClient.h"

#include "online/messages/Messages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <array>
#include <thread>

namespace GomokuServer {
namespace {

using namespace Testing;
using Clock = std::chrono::steady_clock;
// Passed to the server through BotConfig and to each TestClient; both ends need the same key,
// because a frame enciphered with another one does not decipher.
const std::string KEY = "Computer-Key-16!";

// Baseline for the tests below, which override single fields before starting the server. A
// waitSeconds of 0 means that no computer ever comes.
ServerConfig BotConfig(const std::string& dataDir, int waitSeconds) {
    ServerConfig c;
    // Port 0 lets the system pick a free port, so the tests ask the running server for the real
    // one.
    c.port = 0;
    c.threads = 2;
    c.payloadKey = KEY;
    c.dataDir = dataDir;
    // PlayOut takes the clock as an argument of its own, so a test must pass the same number of
    // seconds it configures here.
    c.moveSeconds = 3;
    // With no refresh interval a ranking request sees the latest results, so an empty list cannot
    // be a stale one.
    c.rankingRefreshSeconds = 0;
    c.botWaitSeconds = waitSeconds;
    c.botLevel = 2;  // fast
    c.botMinDelayMs = 100;
    c.botMaxDelayMs = 200;
    return c;
}

class ComputerOpponentTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogLevel(LogLevel::Warn); }

    // Uses EXPECT because a function that returns a value cannot use ASSERT. After a failed
    // sign-in the client still comes back and userId keeps its old value.
    std::unique_ptr<TestClient> SignIn(int port, const std::string& device, std::string& userId) {
        auto c = std::make_unique<TestClient>(KEY);
        EXPECT_TRUE(c->Connect(port));
        Pexa::SignInRequest r;
        r.RequestCode = 1;
        // The lowest version the tests see accepted: one less, 16777216, is answered with
        // NEED_UPDATE_VERSION.
        r.Version = 16777217;
        r.OS = 1;
        r.DeviceId = device;
        r.DeviceName = "test phone";
        r.Name = "Lone " + device;
        r.CountryCode = "VN";
        c->Send(r);
        auto s = c->Expect<Pexa::SignInResponse>();
        EXPECT_TRUE(s && s->ResponseCode == Pexa::SignInResponse::SUCCESS);
        if (s) userId = s->UserId;
        return c;
    }

    // Only sends the request. Callers read two replies in order: first the one that says to wait,
    // then the one that names the opponent.
    static void Match(TestClient& c) {
        Pexa::MatchRoomRequest m;
        m.RequestCode = 1991;
        c.Send(m);
    }
    static void Ready(TestClient& c) {
        Pexa::ReadyRequest r;
        r.RequestCode = 1;
        r.BlockedRule = 0;
        c.Send(r);
    }

    // Readies against the computer, which readies in answer; true when the human opens.
    static bool StartGame(TestClient& human, const std::string& humanId) {
        Ready(human);
        // The first reply echoes the human's own readiness, with IsReadyToPlay still 0. The
        // second, with 1, starts the game and names who opens.
        auto own = human.Expect<Pexa::ReadyResponse>();
        EXPECT_TRUE(own && own->UserId == humanId && own->IsReadyToPlay == 0);
        auto both = human.Expect<Pexa::ReadyResponse>(3000ms);
        EXPECT_TRUE(both && both->IsReadyToPlay == 1) << "the computer did not ready after its human";
        // A missing reply also gives false, which a caller would read as the computer opening; the
        // EXPECT above has already recorded the failure by then.
        return both && both->UserIdTurnFirst == humanId;
    }

    // With no timed answer, slowest stays 0 and quickest stays at the maximum, so both limits
    // would pass unmeasured. That is why the tests also demand a minimum of computerMoves.
    struct GameResult {
        bool ended = false;
        bool computerWon = false;
        int computerMoves = 0;
        Clock::duration slowest{}, quickest = Clock::duration::max();
    };

    // The human plays scattered crossings (every other one, never five in a row)
    // and times each of the computer's answers from the echo of its own move.
    static GameResult PlayOut(TestClient& human, const std::string& botId, bool humanFirst, int moveSeconds,
                              int maxHumanMoves) {
        // Each pass of the loop below reads exactly one TurnResponse, either the echo of the
        // human's move or the computer's move. The result stays "not ended" when a reply is
        // missing, no crossing is left or the move limit is reached.
        GameResult result;
        // One flag per crossing of the 15 x 15 board, indexed y * 15 + x; x = 2, y = 2 is cell 32.
        std::array<bool, 225> taken{};
        bool humanToMove = humanFirst;
        // One second beyond the clock, 4000 ms for a 3 s clock, so a slightly late answer is still
        // received and measured.
        auto answerWait = std::chrono::milliseconds(moveSeconds * 1000 + 1000);
        // The <= lets the computer answer the last human move. With a limit of 5, the fifth move
        // raises the count to 5, the answer is read in one more pass, and the next human turn
        // breaks out.
        for (int humanMoves = 0; humanMoves <= maxHumanMoves;) {
            if (humanToMove) {
                // Finds the first free crossing with even column and even row. There are 8 x 8 =
                // 64 of them, no two adjacent; cell 225 means none is left.
                int cell = 0;
                while (cell < 225 && (taken[size_t(cell)] || (cell % 15) % 2 || (cell / 15) % 2)) ++cell;
                if (cell == 225 || humanMoves == maxHumanMoves) break;
                Pexa::TurnRequest t;
                t.TurnX = uint8_t(cell % 15);
                t.TurnY = uint8_t(cell / 15);
                human.Send(t);
                ++humanMoves;
            }
            // On the computer's turn this is just after the echo was read, so the measured time
            // covers only its answer.
            const auto asked = Clock::now();
            auto r = human.Expect<Pexa::TurnResponse>(answerWait);
            if (!r) {
                ADD_FAILURE() << (humanToMove ? "own move not echoed" : "the computer did not move in time");
                return result;
            }
            // Marks the crossing from the reply, so the same line records the stones of both
            // sides.
            taken[size_t(r->TurnY * 15 + r->TurnX)] = true;
            if (!humanToMove) {
                EXPECT_EQ(r->UserId, botId);
                if (humanMoves > 0) {  // an opening move began thinking before this loop
                    const auto took = Clock::now() - asked;
                    result.slowest = std::max(result.slowest, took);
                    result.quickest = std::min(result.quickest, took);
                }
                ++result.computerMoves;
            }
            // The code is written from the receiver's side: LOSE sent to the human means that the
            // computer made the winning move.
            if (r->ResponseCode != Pexa::TurnResponse::TURN_NORMAL) {
                result.ended = true;
                result.computerWon = r->ResponseCode == Pexa::TurnResponse::LOSE;
                return result;
            }
            humanToMove = !humanToMove;
        }
        return result;
    }

    // Returns -1 when the database cannot be opened or queried, so a check for 0 fails instead of
    // passing by accident. Opening it read-only also avoids creating a missing file.
    static int64_t StoredGames(const std::string& dataDir) {
        sqlite3* db = nullptr;
        int64_t n = -1;
        if (sqlite3_open_v2((dataDir + "/gomoku-server.sqlite").c_str(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM games", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        // SQLite needs the handle closed even after a failed open; closing or finalizing a null
        // pointer does nothing.
        sqlite3_close(db);
        return n;
    }
};

TEST_F(ComputerOpponentTest, ALonePlayerPlaysTheComputerToAResultThatIsNeverRanked) {
    // Declared before the server, so it is destroyed after it and the folder outlives the server
    // that writes there.
    TempFolder data;
    RunningServer server(BotConfig(data.Path(), 1));
    ASSERT_TRUE(server.Started());
    std::string humanId;
    auto human = SignIn(server.Port(), "lone-1", humanId);
    Match(*human);
    auto wait = human->Expect<Pexa::MatchRoomResponse>();
    ASSERT_TRUE(wait && wait->ResponseCode == Pexa::MatchRoomResponse::WAIT_TO_MATCH);
    // Started when the reply arrives, a little after the server began to wait, so the check allows
    // 900 ms for a 1 s wait.
    const auto waitBegan = Clock::now();
    auto matched = human->Expect<Pexa::MatchRoomResponse>(3000ms);
    ASSERT_TRUE(matched) << "no computer opponent after the 1 s wait";
    EXPECT_GE(Clock::now() - waitBegan, 900ms) << "the computer came before the wait was over";
    EXPECT_EQ(matched->ResponseCode, Pexa::MatchRoomResponse::MATCHED_OPPONENT);
    EXPECT_EQ(matched->OpponentName, "Bot \xC2\xB7 Easy");
    EXPECT_EQ(matched->OpponentCountryCode, "XB");  // the client shows the robot flag for it
    EXPECT_EQ(matched->OpponentFbId, 0);
    // rfind with position 0 looks only at the start of the string, which makes this a prefix test.
    EXPECT_EQ(matched->OpponentId.rfind("bot-", 0), 0u) << matched->OpponentId;
    const std::string botId = matched->OpponentId;
    EXPECT_TRUE(human->ExpectNone<Pexa::ReadyResponse>(400ms)) << "the computer readies only after its human";
    auto flag = HttpGet(server.Port(), "/hollowmere/getCountryFlag.php?countryCode=XB");
    EXPECT_EQ(flag.status, 200);
    EXPECT_EQ(flag.contentType, "image/png");

    const bool humanFirst = StartGame(*human, humanId);
    // Chat and emoji are never answered.
    Pexa::ChatRequest chat;
    chat.RequestCode = 255;
    chat.Message = "hello bot";
    human->Send(chat);
    Pexa::EmojiChatRequest emoji;
    emoji.RequestCode = 3;
    human->Send(emoji);

    GameResult game = PlayOut(*human, botId, humanFirst, 3, 60);
    ASSERT_TRUE(game.ended) << "no result";
    EXPECT_TRUE(game.computerWon) << "scattered stones cannot make five; the computer should";
    EXPECT_GE(game.computerMoves, 5);
    EXPECT_GE(game.quickest, 90ms) << "the computer answers after a human-like pause";
    EXPECT_LT(game.slowest, 3000ms) << "the computer keeps to the clock";
    // A loss on time or by resignation would arrive as a LoseResponse, so silence here shows that
    // the game ended on the board.
    EXPECT_TRUE(human->ExpectNone<Pexa::LoseResponse>(100ms));
    EXPECT_TRUE(human->ExpectNone<Pexa::ChatResponse>(100ms));
    EXPECT_TRUE(human->ExpectNone<Pexa::EmojiChatResponse>(100ms));

    // Not in the rankings, not even stored.
    human->SendText("leaderboard?type=7");
    auto reply = human->ExpectText();
    ASSERT_TRUE(reply);
    EXPECT_EQ(nlohmann::json::parse(*reply), nlohmann::json::array()) << *reply;
    EXPECT_EQ(StoredGames(data.Path()), 0);

    // An easy computer grants an undo (its answer and the human's stone go).
    const bool opensAgain = StartGame(*human, humanId);
    // When the computer opens, its stone must be read first, or it would be taken for the echo of
    // the human's move below.
    if (!opensAgain) ASSERT_TRUE(human->Expect<Pexa::TurnResponse>(4000ms));
    Pexa::TurnRequest t;
    t.TurnX = 0;
    t.TurnY = 14;
    human->Send(t);
    ASSERT_TRUE(human->Expect<Pexa::TurnResponse>());         // own stone
    auto reply2 = human->Expect<Pexa::TurnResponse>(4000ms);  // the computer's
    ASSERT_TRUE(reply2 && reply2->UserId == botId);
    Pexa::UndoRequest undo;
    undo.RequestCode = 1;
    human->Send(undo);
    auto undone = human->Expect<Pexa::UndoConfirmResponse>(3000ms);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->ResponseCode, Pexa::UndoConfirmResponse::UNDO_AGREE);
    EXPECT_EQ(undone->UndoStep, 2);
    // A draw offer is answered one way or the other, inside the clock.
    Pexa::DrawRequest draw;
    draw.RequestCode = 1;
    human->Send(draw);
    EXPECT_TRUE(human->Expect<Pexa::DrawConfirmResponse>(3000ms));

    // Leaving takes the computer away: the next lone player waits for a person (then a new computer).
    Pexa::LeaveRoomRequest leave;
    leave.RequestCode = 1;
    human->Send(leave);
    // Waiting for this reply ensures the leave has been handled before the next player asks for a
    // match.
    ASSERT_TRUE(human->Expect<Pexa::LeaveRoomResponse>());
    std::string otherId;
    auto other = SignIn(server.Port(), "lone-2", otherId);
    Match(*other);
    auto otherWait = other->Expect<Pexa::MatchRoomResponse>();
    ASSERT_TRUE(otherWait);
    // A computer still sitting in the room would be matched with the newcomer at once, instead of
    // this reply.
    EXPECT_EQ(otherWait->ResponseCode, Pexa::MatchRoomResponse::WAIT_TO_MATCH);
    EXPECT_EQ(StoredGames(data.Path()), 0);
}

TEST_F(ComputerOpponentTest, ZeroWaitSwitchesComputerOpponentsOff) {
    TempFolder data;
    RunningServer server(BotConfig(data.Path(), 0));
    ASSERT_TRUE(server.Started());
    std::string id;
    auto human = SignIn(server.Port(), "alone", id);
    Match(*human);
    auto wait = human->Expect<Pexa::MatchRoomResponse>();
    ASSERT_TRUE(wait && wait->ResponseCode == Pexa::MatchRoomResponse::WAIT_TO_MATCH);
    // 2.5 s is well past the 1 s after which the other tests get their computer.
    EXPECT_TRUE(human->ExpectNone<Pexa::MatchRoomResponse>(2500ms))
        << "a computer came although switched off";
}

TEST_F(ComputerOpponentTest, AStrongComputerKeepsToAShortClock) {
    TempFolder data;
    ServerConfig c = BotConfig(data.Path(), 1);
    c.moveSeconds = 2;
    c.botLevel = 10;         // 2.4 s of search per move on its own
    c.botMinDelayMs = 4000;  // and pauses beyond the clock: both are cut to fit inside it
    c.botMaxDelayMs = 5000;
    RunningServer server(c);
    ASSERT_TRUE(server.Started());
    std::string humanId;
    auto human = SignIn(server.Port(), "hurry", humanId);
    Match(*human);
    ASSERT_TRUE(human->Expect<Pexa::MatchRoomResponse>());
    auto matched = human->Expect<Pexa::MatchRoomResponse>(3000ms);
    ASSERT_TRUE(matched);
    const bool humanFirst = StartGame(*human, humanId);
    // The game need not finish: five human moves give enough answers to time, and the 2 repeats
    // moveSeconds.
    GameResult game = PlayOut(*human, matched->OpponentId, humanFirst, 2, 5);
    EXPECT_GE(game.computerMoves, 4);
    EXPECT_GE(game.quickest, 450ms) << "the pause is cut to a quarter of the clock, not dropped";
    EXPECT_LT(game.slowest, 2000ms) << "the computer ran over its 2 s";
    EXPECT_TRUE(human->ExpectNone<Pexa::LoseResponse>(100ms)) << "somebody lost on time";
}

TEST_F(ComputerOpponentTest, AHardComputerRefusesAnUndoAndStillMakesTheMoveItHeld) {
    TempFolder data;
    ServerConfig c = BotConfig(data.Path(), 1);
    c.botLevel = 4;         // Hard: refuses undos
    c.botMinDelayMs = 800;  // its move is due 800 ms after its turn began, an answer 400 ms after a question
    // Equal bounds leave nothing to chance, so the timeline below is fixed.
    c.botMaxDelayMs = 800;
    RunningServer server(c);
    ASSERT_TRUE(server.Started());
    std::string humanId;
    auto human = SignIn(server.Port(), "asker", humanId);
    Match(*human);
    ASSERT_TRUE(human->Expect<Pexa::MatchRoomResponse>());
    auto matched = human->Expect<Pexa::MatchRoomResponse>(3000ms);
    ASSERT_TRUE(matched);
    EXPECT_EQ(matched->OpponentName, "Bot \xC2\xB7 Hard");
    if (!StartGame(*human, humanId)) ASSERT_TRUE(human->Expect<Pexa::TurnResponse>(4000ms));
    Pexa::TurnRequest t;
    t.TurnX = 2;
    t.TurnY = 2;
    human->Send(t);
    // The echo marks the start of the computer's turn, from which the 500 ms below are counted.
    ASSERT_TRUE(human->Expect<Pexa::TurnResponse>());
    // Asked 500 ms into the computer's turn: its move falls due (800 ms) while the question
    // is open (answered at about 900 ms), so it is held and sent after the refusal.
    std::this_thread::sleep_for(500ms);
    Pexa::UndoRequest undo;
    undo.RequestCode = 1;
    human->Send(undo);
    auto refused = human->Expect<Pexa::UndoConfirmResponse>(3000ms);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->ResponseCode, Pexa::UndoConfirmResponse::UNDO_DONTAGREE);
    // Read after the refusal: the question came at 500 ms, its answer is due at 500 + 400 = 900
    // ms, and the move due at 800 ms has to follow it.
    auto move = human->Expect<Pexa::TurnResponse>(3000ms);
    ASSERT_TRUE(move) << "the move found before the question was lost";
    EXPECT_EQ(move->UserId, matched->OpponentId);
    EXPECT_EQ(move->ResponseCode, Pexa::TurnResponse::TURN_NORMAL);
}

}  // namespace
}  // namespace GomokuServer
