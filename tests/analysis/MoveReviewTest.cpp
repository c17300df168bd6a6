// What the review says about moves whose worth is known: a blunder, a missed forced win,
// the five that ends the match.
#include <gtest/gtest.h>

#include <algorithm>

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
    struct Case {
        const char* name;
        records::MatchRecord match;
        size_t missed;
        int winIn;
        std::vector<Move> wins;  // the moves that start the shortest win
    };
    const Case cases[] = {
        // The open three becomes an open four at either end.
        {"open three", MissedWin(), 6, 2, {{6, 7}, {10, 7}}},
        // (8, 7) makes a four on row 7 and an open three on column 8 at once.
        {"four-three", MissedFourThree(), 10, 3, {{8, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchAnalyser analyser;
        analyser.Start(c.match, QUICK);
        ASSERT_TRUE(WaitDone(analyser));
        ASSERT_TRUE(analyser.Finished());
        const records::MoveReview& missed = analyser.Result().review[c.missed];
        EXPECT_EQ(missed.missedWinIn, c.winIn);
        EXPECT_GE(static_cast<int>(missed.mark), static_cast<int>(MoveMark::Mistake));
        EXPECT_NE(std::find(c.wins.begin(), c.wins.end(), missed.best), c.wins.end());
        // The blocking reply lets nothing go.
        EXPECT_EQ(analyser.Result().review[c.missed + 1].missedWinIn, 0);
    }
}

TEST(MoveReview, NoWinToMissNoMiss) {
    // Only Black's move 7 let a forced five go; White never had one.
    MatchAnalyser analyser;
    analyser.Start(MissedWin(), QUICK);
    ASSERT_TRUE(WaitDone(analyser));
    ASSERT_TRUE(analyser.Finished());
    const std::vector<records::MoveReview>& review = analyser.Result().review;
    for (size_t i = 0; i < review.size(); ++i) {
        if (i == 6) continue;
        EXPECT_EQ(review[i].missedWinIn, 0) << "move " << i + 1;
    }
}

}  // namespace
