// Every finished match lands in the record list: built from the board and the panels, stored,
// and made the review's current match.
#include "board/AIEngine.h"
#include "match/RecordKeeper.h"
#include "records/RecordStore.h"
#include "records/ReviewSession.h"
#include "tests/board/GameSceneFixture.h"

namespace {

using records::Outcome;

class KeptMatchesTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        records::ReviewSession::Clear();
    }
    void TearDown() override {
        records::ReviewSession::Clear();
        GameSceneTest::TearDown();
    }
    static std::vector<records::Move> MovesOf(std::initializer_list<std::pair<int, int>> list) {
        std::vector<records::Move> moves;
        for (auto [x, y] : list) moves.push_back({x, y});
        return moves;
    }
};

TEST_F(KeptMatchesTest, RecordTellsTheResultFromTheFirstMoversSide) {
    struct Case {
        LocalResult result;
        bool localFirst;
        Outcome outcome;
    } cases[] = {
        {LocalResult::Won, true, Outcome::FirstMoverWins},
        {LocalResult::Won, false, Outcome::SecondMoverWins},
        {LocalResult::Lost, true, Outcome::SecondMoverWins},
        {LocalResult::Lost, false, Outcome::FirstMoverWins},
        {LocalResult::Draw, true, Outcome::Draw},
        {LocalResult::Draw, false, Outcome::Draw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.result)) + (c.localFirst ? " first" : " second"));
        EndedMatch match;
        match.mode = records::Mode::SinglePlayer;
        match.result = c.result;
        match.localMovedFirst = c.localFirst;
        match.localName = "Me";
        match.otherName = "Bot";
        match.level = 4;
        match.unixTime = 1'700'000'000;
        records::MatchRecord r = RecordKeeper::BuildRecord(match);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.firstMoverName, c.localFirst ? "Me" : "Bot");
        EXPECT_EQ(r.secondMoverName, c.localFirst ? "Bot" : "Me");
        EXPECT_EQ(r.playerMovedFirst, c.localFirst);
        EXPECT_EQ(r.level, 4);
        EXPECT_EQ(r.unixTime, 1'700'000'000);
        EXPECT_EQ(r.hintsUsed, 0);
    }
    EndedMatch online;
    online.mode = records::Mode::Online;
    online.level = 7;  // a level means nothing against a person
    EXPECT_EQ(RecordKeeper::BuildRecord(online).level, 0);
    EXPECT_GT(RecordKeeper::BuildRecord(online).unixTime, 1'700'000'000) << "no time given: now";
}

TEST_F(KeptMatchesTest, NothingIsKeptWithoutAMove) {
    EndedMatch empty;
    EXPECT_EQ(RecordKeeper::Keep(empty), "");
    EXPECT_TRUE(records::RecordStore::List().empty());
    EXPECT_EQ(records::ReviewSession::Current(), nullptr);
}

TEST_F(KeptMatchesTest, TwoPlayersWinIsKeptInPlayOrder) {
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    ASSERT_EQ(Board()->whoMoveFirst, Board()->meChess);
    auto moves = MovesOf({{3, 7}, {3, 0}, {4, 7}, {4, 0}, {5, 7}, {5, 0}, {6, 7}, {6, 0}, {7, 7}});
    for (const records::Move& m : moves) Tap(m.x, m.y);
    ASSERT_TRUE(Board()->isLost);

    std::vector<records::MatchRecord> list = records::RecordStore::List();
    ASSERT_EQ(list.size(), 1u);
    const records::MatchRecord& r = list[0];
    EXPECT_EQ(r.mode, records::Mode::TwoPlayer);
    EXPECT_EQ(r.moves, moves);
    EXPECT_EQ(r.outcome, Outcome::FirstMoverWins);
    EXPECT_TRUE(r.playerMovedFirst);
    EXPECT_EQ(r.firstMoverName, Ui()->me.name->GetText());
    EXPECT_EQ(r.secondMoverName, "Friend");
    EXPECT_EQ(r.level, 0);
    ASSERT_NE(records::ReviewSession::Current(), nullptr);
    EXPECT_EQ(records::ReviewSession::Current()->id, r.id);
    EXPECT_FALSE(r.id.empty());
}

TEST_F(KeptMatchesTest, SinglePlayerLossAndDrawAreKept) {
    StartSinglePlayer(1);  // level 3, the player moves first
    RunSeconds(1.1);
    const std::string computer = Ui()->opponent.name->GetText();
    fake_engine::Get().answers = {PackMove(0, 0), PackMove(1, 0), PackMove(2, 0), PackMove(3, 0),
                                  PackMove(4, 0)};
    for (auto [x, y] : {std::pair{7, 7}, {9, 9}, {11, 11}, {13, 13}, {5, 10}}) {
        Tap(x, y);
        RunSeconds(1.5);  // the computer's answer
    }
    ASSERT_TRUE(Board()->isLost);
    std::vector<records::MatchRecord> list = records::RecordStore::List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].mode, records::Mode::SinglePlayer);
    EXPECT_EQ(list[0].moves.size(), 10u);
    EXPECT_EQ(list[0].outcome, Outcome::SecondMoverWins);
    EXPECT_EQ(list[0].level, AIEngine::currentLevel);
    EXPECT_GT(list[0].level, 0);
    EXPECT_EQ(list[0].secondMoverName, computer);
    EXPECT_TRUE(list[0].playerMovedFirst);

    // A draw is kept as well; the newest record comes first.
    Ui()->StartDrawEffect();
    list = records::RecordStore::List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].outcome, Outcome::Draw);
    EXPECT_EQ(records::ReviewSession::Current()->id, list[0].id);
}

}  // namespace
