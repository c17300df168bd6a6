// The analyser's life cycle over real engine searches: small budgets keep the suite quick.
#include <gtest/gtest.h>

#include "tests/analysis/Matches.h"

namespace {

using namespace analysis_test;
using analysis::MatchAnalyser;
using records::Move;
using records::MoveMark;

TEST(MatchAnalyser, ProgressRisesToOne) {
    MatchAnalyser analyser;
    records::MatchRecord match = IgnoredFour();
    analyser.Start(match, QUICK);
    EXPECT_TRUE(analyser.Running() || analyser.Done());
    float last = 0;
    bool rose = true;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!analyser.Done() && Clock::now() < deadline) {
        float now = analyser.Progress();
        rose = rose && now >= last && now <= 1;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(analyser.Done());
    EXPECT_TRUE(rose);
    EXPECT_FLOAT_EQ(analyser.Progress(), 1.0f);
    EXPECT_FALSE(analyser.Running());
    EXPECT_TRUE(analyser.Error().empty());
    const records::MatchRecord& result = analyser.Result();
    EXPECT_EQ(result.id, match.id);
    EXPECT_EQ(result.moves, match.moves);
    ASSERT_EQ(result.review.size(), match.moves.size());
    for (const records::MoveReview& review : result.review) {
        EXPECT_GE(review.firstMoverWinChance, 0.0f);
        EXPECT_LE(review.firstMoverWinChance, 1.0f);
        EXPECT_NE(review.mark, MoveMark::None);
    }
}

TEST(MatchAnalyser, StopEndsALongSearchUnfinished) {
    MatchAnalyser analyser;
    analyser.Start(IgnoredFour(), ENDLESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(analyser.Running());
    analyser.Stop();
    ASSERT_TRUE(WaitDone(analyser, std::chrono::seconds(5)));
    EXPECT_FALSE(analyser.Finished());
    EXPECT_FALSE(analyser.Running());
    EXPECT_LT(analyser.Progress(), 1.0f);
    EXPECT_TRUE(analyser.Result().review.empty());
}

TEST(MatchAnalyser, StartWhileRunningRestartsWithTheNewRecord) {
    MatchAnalyser analyser;
    analyser.Start(IgnoredFour(), ENDLESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    records::MatchRecord second = MissedWin();
    second.id = "second";
    analyser.Start(second, QUICK);
    ASSERT_TRUE(WaitDone(analyser));
    ASSERT_TRUE(analyser.Finished());
    EXPECT_EQ(analyser.Result().id, "second");
    EXPECT_EQ(analyser.Result().review.size(), second.moves.size());
}

TEST(MatchAnalyser, DestructorStopsTheWorker) {
    auto start = Clock::now();
    {
        MatchAnalyser analyser;
        analyser.Start(IgnoredFour(), ENDLESS);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A worker left searching would hold this for ten minutes.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST(MatchAnalyser, EmptyRecordFinishesAtOnce) {
    MatchAnalyser analyser;
    EXPECT_FALSE(analyser.Done());
    analyser.Start(Match({}), ENDLESS);
    EXPECT_TRUE(analyser.Done());
    EXPECT_TRUE(analyser.Finished());
    EXPECT_FALSE(analyser.Running());
    EXPECT_FLOAT_EQ(analyser.Progress(), 1.0f);
    EXPECT_TRUE(analyser.Result().review.empty());
}

TEST(MatchAnalyser, RefusesRecordsTheBoardCannotHold) {
    struct Case {
        std::vector<Move> moves;
        const char* error;
    };
    const Case cases[] = {
        {{{7, 7}, {15, 3}}, "move 2 at (15, 3) is off the board"},
        {{{7, 7}, {7, -1}}, "move 2 at (7, -1) is off the board"},
        {{{7, 7}, {8, 8}, {7, 7}}, "move 3 at (7, 7) is on a taken crossing"},
        {{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}},
         "move 10 at (4, 1) follows a five"},
    };
    for (const Case& c : cases) {
        MatchAnalyser analyser;
        records::MatchRecord record = Match(c.moves);
        record.review.resize(1);  // an earlier review is left as it was
        analyser.Start(record, QUICK);
        ASSERT_TRUE(WaitDone(analyser));
        EXPECT_FALSE(analyser.Finished());
        EXPECT_EQ(analyser.Error(), c.error);
        EXPECT_EQ(analyser.Result().review.size(), 1u);
    }
}

}  // namespace
