// What the review says about moves whose worth is known: a blunder, a missed forced win,
// the five that ends the match.
#include <gtest/gtest.h>

#include "tests/analysis/Matches.h"

namespace {

using namespace analysis_test;
using analysis::MatchAnalyser;
using records::Move;
using records::MoveMark;

TEST(MoveReview, MarksMovesThatHandTheOpponentAWin) {
    struct Case {
        const char* name;
        records::MatchRecord match;
        size_t blunder;
        Move defence;
    };
    const Case cases[] = {
        {"ignored four", IgnoredFour(), 7, {10, 7}},
        {"ignored open three", MissedWin(), 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchAnalyser analyser;
        analyser.Start(c.match, QUICK);
        ASSERT_TRUE(WaitDone(analyser));
        ASSERT_TRUE(analyser.Finished());
        const records::MatchRecord& result = analyser.Result();
        ASSERT_EQ(result.review.size(), c.match.moves.size());
        const records::MoveReview& blunder = result.review[c.blunder];
        EXPECT_EQ(blunder.mark, MoveMark::Blunder);
        if (c.defence.x >= 0) {
            EXPECT_EQ(blunder.best, c.defence);
        }
        ASSERT_FALSE(blunder.line.empty());
        EXPECT_EQ(blunder.line.front(), blunder.best);
        // White moved: the first mover's chance after it is high.
        EXPECT_GT(blunder.firstMoverWinChance, 0.9f);
    }
}

TEST(MoveReview, FiveEndsTheCurveAtCertainty) {
    MatchAnalyser analyser;
    analyser.Start(IgnoredFour(), QUICK);
    ASSERT_TRUE(WaitDone(analyser));
    ASSERT_TRUE(analyser.Finished());
    const records::MoveReview& five = analyser.Result().review.back();
    EXPECT_EQ(five.mark, MoveMark::Best);
    EXPECT_EQ(five.best, (Move{10, 7}));
    EXPECT_FLOAT_EQ(five.firstMoverWinChance, 1.0f);
    EXPECT_EQ(five.missedWinIn, 0);
}

TEST(MoveReview, ReportsTheForcedWinLetGo) {
    MatchAnalyser analyser;
    analyser.Start(MissedWin(), QUICK);
    ASSERT_TRUE(WaitDone(analyser));
    ASSERT_TRUE(analyser.Finished());
    const std::vector<records::MoveReview>& review = analyser.Result().review;
    const records::MoveReview& missed = review[6];
    EXPECT_EQ(missed.missedWinIn, 2);
    EXPECT_GE(static_cast<int>(missed.mark), static_cast<int>(MoveMark::Mistake));
    // The win was to extend the three to an open four.
    EXPECT_TRUE(missed.best == (Move{6, 7}) || missed.best == (Move{10, 7}));
    for (size_t i = 0; i < review.size(); ++i)
        if (i != 6) {
            EXPECT_EQ(review[i].missedWinIn, 0) << "move " << i;
        }
}

}  // namespace
