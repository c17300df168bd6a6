// Online results land in the record list once per game: the deciding stone, a resignation and
// an agreed draw; the opponent leaving during the result pause adds nothing.
#include <gtest/gtest.h>

#include "online/GameReceiver.h"
#include "online/GameScreen.h"
#include "online/GomokuOnline.h"
#include "online/messages/Messages.h"
#include "platform/scene/GameObject.h"
#include "records/RecordStore.h"
#include "records/ReviewSession.h"
#include "tests/board/GameSceneFixture.h"

namespace {

using records::Outcome;
const std::string ME = "u-me", OPP = "u-opp";

class OnlineRecordsTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        records::ReviewSession::Clear();
        GomokuOnline::Me = OnlinePlayer{ME, "Alice", 0, "VN", false};
        GomokuOnline::Opponent = OnlinePlayer{};
        StartScene(ChessMode::Online);
        receiver = platform::FindObjectOfType<GameReceiver>();
        ASSERT_NE(receiver, nullptr);
        room = receiver->game;
    }
    void TearDown() override {
        GomokuOnline::Opponent = OnlinePlayer{};
        records::ReviewSession::Clear();
        GameSceneTest::TearDown();
    }
    template <class M>
    void Deliver(M message) {
        receiver->OnHandleMessage(message);
        RunFrames(1);
    }
    void Ready(const std::string& who, bool both, const std::string& first = "") {
        Pexa::ReadyResponse r;
        r.ResponseCode = 1;
        r.UserId = who;
        r.IsReadyToPlay = both ? 1 : 0;
        r.UserIdTurnFirst = first;
        Deliver(r);
    }
    void StartGame(const std::string& first) {
        if (GomokuOnline::Opponent.Id.empty()) {
            Pexa::MatchRoomResponse m;
            m.ResponseCode = Pexa::MatchRoomResponse::MATCHED_OPPONENT;
            m.MeChess = 1;
            m.OpponentId = OPP;
            m.OpponentName = "Bob";
            m.OpponentCountryCode = "US";
            Deliver(m);
        }
        room->OnUserReadyButton();
        Ready(ME, false);
        Ready(OPP, true, first);
        ASSERT_EQ(room->State(), GameScreen::RoomState::Playing);
        RunSeconds(1.1);
    }
    void Turn(const std::string& who, int x, int y, int code = Pexa::TurnResponse::TURN_NORMAL) {
        Pexa::TurnResponse t;
        t.ResponseCode = code;
        t.UserId = who;
        t.TurnX = static_cast<std::uint8_t>(x);
        t.TurnY = static_cast<std::uint8_t>(y);
        Deliver(t);
    }
    // Eight stones from `first`, none making five.
    void PlayEight(const std::string& first) {
        const std::string second = first == ME ? OPP : ME;
        for (int i = 0; i < 4; ++i) {
            Turn(first, i, 3);
            Turn(second, i, 9);
        }
    }
    GameReceiver* receiver = nullptr;
    GameScreen* room = nullptr;
};

TEST_F(OnlineRecordsTest, EachDecidedGameIsKeptOnce) {
    // The opponent's winning stone: the record ends with it.
    StartGame(OPP);
    PlayEight(OPP);
    Turn(OPP, 4, 3, Pexa::TurnResponse::WIN);
    std::vector<records::MatchRecord> list = records::RecordStore::List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].mode, records::Mode::Online);
    EXPECT_EQ(list[0].moves.size(), 9u);
    EXPECT_EQ(list[0].moves.back(), (records::Move{4, 3}));
    EXPECT_EQ(list[0].outcome, Outcome::FirstMoverWins);
    EXPECT_FALSE(list[0].playerMovedFirst);
    EXPECT_EQ(list[0].firstMoverName, "Bob");
    EXPECT_EQ(list[0].secondMoverName, Ui()->me.name->GetText());
    EXPECT_EQ(records::ReviewSession::Current()->id, list[0].id);

    // The opponent leaving during the result pause is no second result.
    Pexa::LeaveRoomResponse left;
    left.UserUd = OPP;
    Deliver(left);
    EXPECT_EQ(records::RecordStore::List().size(), 1u);
}

TEST_F(OnlineRecordsTest, ResignationAndAgreedDrawAreKept) {
    StartGame(ME);
    PlayEight(ME);
    room->OnUserRequestLose(OPP);
    std::vector<records::MatchRecord> list = records::RecordStore::List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].outcome, Outcome::FirstMoverWins);  // I moved first and the opponent resigned
    EXPECT_TRUE(list[0].playerMovedFirst);
    EXPECT_EQ(list[0].moves.size(), 8u);
    RunSeconds(5);

    StartGame(OPP);
    PlayEight(OPP);
    room->OnOpponentDraw(true);
    list = records::RecordStore::List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].outcome, Outcome::Draw);
    EXPECT_FALSE(list[0].playerMovedFirst);
}

}  // namespace
