// The replay of a finished match and the review bar.
#include "board/UIMatchReviewBar.h"
#include "data/GameData.h"
#include "data/LanguageManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "tests/board/GameSceneFixture.h"

namespace {

class ReviewTest : public GameSceneTest {
protected:
    // A finished two-player match of nine stones (Red wins on row 0) with the bar shown.
    void FinishNineStoneMatch() {
        StartScene(ChessMode::TwoPlayer);
        RunSeconds(1.1);
        for (int x = 0; x < 4; ++x) Tap(x, 0), Tap(x, 6);
        Tap(4, 0);
        ASSERT_TRUE(Board()->isLost);
        ASSERT_EQ(Board()->State.size(), 9u);
        RunSeconds(5);
        ASSERT_TRUE(IsShown("HUD/Bottom/ReviewBar"));
    }
    int VisibleStones() {
        int n = 0;
        for (Chess* c : Board()->State) n += c->GetGameObject()->ActiveSelf() ? 1 : 0;
        return n;
    }
    std::string Text(const char* key) { return LanguageManager::instance()->GetStringByKey(key); }
};

TEST_F(ReviewTest, NineStonesReplayOnePerSecondInPlayOrder) {
    FinishNineStoneMatch();
    UIMatchReviewBar* bar = Ui()->matchReviewBar;
    bar->OnPreviewMatch();
    EXPECT_EQ(bar->reviewText->GetText(), Text("in_review"));
    EXPECT_EQ(VisibleStones(), 0);
    EXPECT_FALSE(Board()->LastMoveMark->ActiveSelf());
    for (int shown = 1; shown <= 9; ++shown) {
        RunSeconds(1);
        EXPECT_EQ(VisibleStones(), shown);
        EXPECT_TRUE(Board()->State[shown - 1]->GetGameObject()->ActiveSelf()) << "in play order";
        if (shown == 3) {
            bar->OnPreviewMatch();  // again while running: caption only
            EXPECT_EQ(VisibleStones(), 3);
        }
    }
    EXPECT_TRUE(Board()->isReviewing);
    RunSeconds(1);
    EXPECT_FALSE(Board()->isReviewing) << "n + 1 seconds";
    EXPECT_EQ(bar->reviewText->GetText(), Text("match_review"));
    EXPECT_TRUE(Board()->LastMoveMark->ActiveSelf());
    EXPECT_EQ(Board()->LastMoveMark->GetTransform()->localPosition, BoardManager::CrossingPosition(4, 0));
    EXPECT_TRUE(Board()->isLost) << "the board stays finished";
}

TEST_F(ReviewTest, NextGameDuringAReplayStopsItAndClearsTheBoard) {
    FinishNineStoneMatch();
    Ui()->matchReviewBar->OnPreviewMatch();
    RunSeconds(3.5);
    Ui()->matchReviewBar->OnNextMatch();
    EXPECT_FALSE(Board()->isReviewing);
    EXPECT_TRUE(Board()->State.empty());
    EXPECT_FALSE(Board()->isLost);
    RunSeconds(0.6);
    EXPECT_FALSE(IsShown("HUD/Bottom/ReviewBar")) << "hidden half a second after it slides away";
    Tap(7, 7);
    EXPECT_EQ(Board()->State.size(), 1u);
}

TEST_F(ReviewTest, LeavingDuringAReplayOrAFadeIsSafeAndSavesNothing) {
    FinishNineStoneMatch();
    Ui()->matchReviewBar->OnPreviewMatch();
    RunSeconds(2.5);
    platform::SceneManager::LoadSceneNow("game");
    RunFrames(3);
    EXPECT_TRUE(GameData::GetData().savedGame.lastSaveGame.empty());

    // A fresh two-player match left while its result fades.
    RunSeconds(1.1);
    for (int x = 0; x < 4; ++x) Tap(x, 0), Tap(x, 6);
    Tap(4, 0);
    RunFrames(10);
    ASSERT_TRUE(IsShown("HUD/Results/WinText"));
    platform::SceneManager::LoadSceneNow("menu");
    RunSeconds(5);
    EXPECT_TRUE(GameData::GetData().savedGame.lastSaveGame.empty());
}

TEST_F(ReviewTest, BarSlidesToItsRestAboveTheBottomBar) {
    FinishNineStoneMatch();
    platform::RectTransform* rect = Ui()->matchReviewBar->rect;
    RunSeconds(2);
    EXPECT_NEAR(rect->GetAnchoredPosition().y, Ui()->matchReviewBar->bottomBar->GetAnchoredPosition().y + 144,
                0.5);
    EXPECT_FLOAT_EQ(rect->GetAnchoredPosition().x, 0);
}

}  // namespace
