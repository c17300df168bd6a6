// Clocks and result effects: the clock format, the running clock and the hold, the win
// bookkeeping, the two-player labels, the fades and what follows them.
#include "board/UIMatchReviewBar.h"
#include "data/GameData.h"
#include "data/OptionsDialog.h"
#include "match/ClockFormat.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Settings.h"
#include "shell/MsgDialog.h"
#include "shell/RateDialog.h"
#include "tests/board/GameSceneFixture.h"

namespace {

TEST(ClockFormat, MinutesStopAtFiftyNine) {
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{0, "00:00"},    {9, "00:09"},    {61, "01:01"},   {599, "09:59"}, {3539, "58:59"},
                 {3540, "59:00"}, {3600, "59:00"}, {3661, "59:01"}, {7199, "59:59"}};
    for (auto& c : cases) EXPECT_EQ(FormatClock(c.seconds), c.text) << c.seconds;
}

using ResultTest = GameSceneTest;

// Two-player: Red plays row 0, Blue row 5; `redWins` chooses who completes five first.
void PlayFive(GameSceneTest& t, BoardManager* board, bool redWins) {
    for (int x = 0; x < 4; ++x) {
        board->CreateChess(board->chessToAction, x, 0, true);
        board->CreateChess(board->chessToAction, x, 5, true);
    }
    if (!redWins) board->CreateChess(board->chessToAction, 10, 10, true);
    board->CreateChess(board->chessToAction, 4, redWins ? 0 : 5, true);
}

TEST_F(ResultTest, ClockRunsForTheSideToMoveAndStopsWhileHeld) {
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(0.9);
    EXPECT_EQ(Ui()->meTime, 0);
    RunSeconds(1.5);
    int mine = Ui()->meTime;
    RunSeconds(2);
    EXPECT_EQ(Ui()->meTime, mine + 2);
    EXPECT_EQ(Ui()->me.time->GetText(), FormatClock(mine + 2));
    Tap(7, 7);
    RunSeconds(2);
    EXPECT_EQ(Ui()->oppTime, 2);
    EXPECT_EQ(Ui()->meTime, mine + 2);
    Ui()->OnSettingButton();
    EXPECT_TRUE(Board()->isPause);
    RunSeconds(3);
    EXPECT_EQ(Ui()->oppTime, 2) << "the settings dialog stops the clock";
}

TEST_F(ResultTest, LevelEightWinCountsAndScores) {
    StartSinglePlayer(4);
    Ui()->me.score->SetText(" 2 ");
    GameData::GetData().totalScore = 5;
    Ui()->StartWinEffect();
    EXPECT_EQ(Ui()->me.score->GetText(), "3");
    EXPECT_EQ(GameData::GetData().totalScore, 5 + 8 * 3);
    GameData::Unload();
    EXPECT_EQ(GameData::GetData().totalScore, 29) << "saved";
}

TEST_F(ResultTest, SecondPlayerWinShowsBothLabelsAcrossTheDevice) {
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    PlayFive(*this, Board(), false);
    ASSERT_TRUE(Board()->isLost);
    EXPECT_EQ(Ui()->opponent.score->GetText(), "1");
    EXPECT_EQ(Ui()->me.score->GetText(), "0");
    platform::Transform* lost = Ui()->lostText->GetTransform();
    platform::Transform* win = Ui()->winText->GetTransform();
    EXPECT_FLOAT_EQ(lost->localPosition.y, -175);
    EXPECT_FLOAT_EQ(lost->localEulerAngles.z, 0);
    EXPECT_FLOAT_EQ(win->localPosition.y, 120);
    EXPECT_FLOAT_EQ(win->localEulerAngles.z, 180);
    RunFrames(2);
    EXPECT_TRUE(IsShown("HUD/Results/LostText"));
    EXPECT_TRUE(IsShown("HUD/Results/WinText"));
    EXPECT_EQ(GameData::GetData().totalScore, 0);

    // The next result, a first-player win, turns the labels the other way.
    GameData::GetData().whoMoveFirst = 2;  // Red opens it
    Ui()->NewGame();
    PlayFive(*this, Board(), true);
    EXPECT_EQ(Ui()->me.score->GetText(), "1");
    EXPECT_FLOAT_EQ(win->localPosition.y, -175);
    EXPECT_FLOAT_EQ(win->localEulerAngles.z, 0);
    EXPECT_FLOAT_EQ(lost->localPosition.y, 120);
    EXPECT_FLOAT_EQ(lost->localEulerAngles.z, 180);
    EXPECT_EQ(GameData::GetData().totalScore, 0);
}

TEST_F(ResultTest, FadeTimingThenTheReviewBar) {
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    PlayFive(*this, Board(), true);
    platform::Text* label = Ui()->winText;
    // 26 steps of 0.04 in (one per frame), 3 s hold, 17 steps of 0.06 out.
    RunFrames(13);
    EXPECT_NEAR(label->color.a, 0.52f, 0.05f);
    RunFrames(14);
    EXPECT_FLOAT_EQ(label->color.a, 1);
    RunSeconds(3);
    EXPECT_TRUE(label->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(IsShown("HUD/Bottom/ReviewBar"));
    RunFrames(20);
    EXPECT_FALSE(label->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar")) << "neverRating is set: the bar follows at once";
}

// The dialogs that hold and release the board leave a finished match finished: restart answered
// no keeps it closed to stones, and the options dialog does not set a clock going again.
TEST_F(ResultTest, DialogsAfterAResultKeepTheMatchOver) {
    enum class Moment { RestartNo, OptionsClosed };
    for (Moment moment : {Moment::RestartNo, Moment::OptionsClosed}) {
        SCOPED_TRACE(moment == Moment::RestartNo ? "restart answered no" : "options opened and closed");
        TearDown();
        SetUp();
        StartScene(ChessMode::TwoPlayer);
        RunSeconds(1.1);
        PlayFive(*this, Board(), true);
        ASSERT_TRUE(Board()->isLost);
        if (moment == Moment::RestartNo) {
            Ui()->OnRestartButton();
            Ui()->msgDialog->OnNo();
        } else {
            Ui()->OnSettingButton();
            ASSERT_TRUE(Ui()->optionDialog->GetGameObject()->ActiveSelf());
            Ui()->optionDialog->OnOKButton();
        }
        RunSeconds(1.5);
        EXPECT_TRUE(Board()->isLost);
        int me = Ui()->meTime, opp = Ui()->oppTime;
        RunSeconds(3);
        EXPECT_EQ(Ui()->meTime, me) << "no clock runs after the result";
        EXPECT_EQ(Ui()->oppTime, opp) << "no clock runs after the result";
        Tap(10, 10);
        EXPECT_EQ(StoneAt(10, 10), 0) << "a finished match takes no stone";
        EXPECT_EQ(Board()->State.size(), 9u);
    }
}

TEST_F(ResultTest, RatingPromptComesFirstThenTheBar) {
    platform::Settings::SetInt("neverRating", 0);
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    PlayFive(*this, Board(), false);
    RunSeconds(5);
    ASSERT_TRUE(Ui()->rateDialog->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(IsShown("HUD/Bottom/ReviewBar"));
    Ui()->rateDialog->OnNo();
    RunFrames(1);
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar"));
}

}  // namespace
