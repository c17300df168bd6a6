// The judgement of one move from two analyses, without the engine.
#include <gtest/gtest.h>

#include "analysis/MoveMarks.h"

namespace {

using analysis::AfterMove;
using records::MoveMark;

gomoku::PositionAnalysis Before(double chance, int winIn = 0, int lossIn = 0) {
    gomoku::PositionAnalysis before;
    before.best = gomoku::MakePos(7, 7);
    before.line = {gomoku::MakePos(7, 7), gomoku::MakePos(8, 8)};
    before.winChance = chance;
    before.winInMoves = winIn;
    before.lossInMoves = lossIn;
    return before;
}

const records::Move ELSEWHERE{3, 4};
const records::Move ENGINE_CHOICE{7, 7};

TEST(MoveMarks, DropsAcrossEveryThreshold) {
    struct Case {
        double before, after;
        MoveMark mark;
    };
    const Case cases[] = {
        {0.50, 0.50, MoveMark::Best},       {0.50, 0.48, MoveMark::Best},    {0.50, 0.465, MoveMark::Good},
        {0.50, 0.40, MoveMark::Inaccuracy}, {0.50, 0.30, MoveMark::Mistake}, {0.50, 0.15, MoveMark::Blunder},
        {0.50, 0.70, MoveMark::Best},  // a gain is no drop (the searches disagree)
        {0.90, 0.55, MoveMark::Blunder},
    };
    for (const Case& c : cases) {
        AfterMove after{c.after, false, false};
        records::MoveReview review = analysis::ReviewMove(Before(c.before), after, ELSEWHERE, true);
        EXPECT_EQ(review.mark, c.mark) << c.before << " -> " << c.after;
        EXPECT_EQ(review.missedWinIn, 0);
    }
}

TEST(MoveMarks, EngineChoiceIsBestWhateverTheNextSearchSays) {
    AfterMove after{0.1, false, true};
    records::MoveReview review = analysis::ReviewMove(Before(0.6, 2), after, ENGINE_CHOICE, true);
    EXPECT_EQ(review.mark, MoveMark::Best);
    EXPECT_EQ(review.missedWinIn, 0);
}

TEST(MoveMarks, ProvenResultsSetFloorsAndTheMissedWin) {
    // Had five in 3, played elsewhere and still looks good: the forced win is gone.
    records::MoveReview missed = analysis::ReviewMove(Before(1.0, 3), {0.9, false, false}, ELSEWHERE, true);
    EXPECT_EQ(missed.missedWinIn, 3);
    EXPECT_EQ(missed.mark, MoveMark::Mistake);
    // A slower win that still wins is no miss.
    records::MoveReview slower = analysis::ReviewMove(Before(1.0, 2), {1.0, true, false}, ELSEWHERE, true);
    EXPECT_EQ(slower.missedWinIn, 0);
    EXPECT_EQ(slower.mark, MoveMark::Best);
    // A forced five handed over: a blunder even from a poor position, a mistake from a hopeless one.
    records::MoveReview intoLoss = analysis::ReviewMove(Before(0.2), {0.0, false, true}, ELSEWHERE, true);
    EXPECT_EQ(intoLoss.mark, MoveMark::Blunder);
    records::MoveReview hopeless = analysis::ReviewMove(Before(0.05), {0.0, false, true}, ELSEWHERE, true);
    EXPECT_EQ(hopeless.mark, MoveMark::Mistake);
    // Lost already: nothing this move does loses more.
    records::MoveReview lost = analysis::ReviewMove(Before(0.0, 0, 4), {0.0, false, true}, ELSEWHERE, true);
    EXPECT_EQ(lost.mark, MoveMark::Best);
}

TEST(MoveMarks, OpponentAnalysisTurnsToTheMoversSide) {
    gomoku::PositionAnalysis lost = Before(0.0, 0, 3);
    AfterMove won = analysis::AfterOpponentAnalysis(lost);
    EXPECT_DOUBLE_EQ(won.moverWinChance, 1.0);
    EXPECT_TRUE(won.moverHasProvenWin);
    EXPECT_FALSE(won.opponentHasProvenWin);

    AfterMove lostAfter = analysis::AfterOpponentAnalysis(Before(1.0, 2));
    EXPECT_DOUBLE_EQ(lostAfter.moverWinChance, 0.0);
    EXPECT_FALSE(lostAfter.moverHasProvenWin);
    EXPECT_TRUE(lostAfter.opponentHasProvenWin);

    EXPECT_DOUBLE_EQ(analysis::AfterOpponentAnalysis(Before(0.3)).moverWinChance, 0.7);
    AfterMove five = analysis::AfterFive();
    EXPECT_DOUBLE_EQ(five.moverWinChance, 1.0);
    EXPECT_TRUE(five.moverHasProvenWin);
}

TEST(MoveMarks, CurvePointAndLineFollowTheFirstMover) {
    AfterMove after{0.8, false, false};
    records::MoveReview first = analysis::ReviewMove(Before(0.8), after, ELSEWHERE, true);
    records::MoveReview second = analysis::ReviewMove(Before(0.8), after, ELSEWHERE, false);
    EXPECT_FLOAT_EQ(first.firstMoverWinChance, 0.8f);
    EXPECT_FLOAT_EQ(second.firstMoverWinChance, 0.2f);
    EXPECT_EQ(first.best, (records::Move{7, 7}));
    ASSERT_EQ(first.line.size(), 2u);
    EXPECT_EQ(first.line[1], (records::Move{8, 8}));

    gomoku::PositionAnalysis fullBoard;  // nothing to play: no best, no line
    records::MoveReview none = analysis::ReviewMove(fullBoard, after, ELSEWHERE, true);
    EXPECT_EQ(none.best, records::Move{});
    EXPECT_TRUE(none.line.empty());
}

}  // namespace
