// The analysis review's parts in the real game scene, headless: the record made from the
// board, the curve's picture and picks, stepping, a stored analysis opened from the record
// list (marks, the missed five, the numbered line), a real analysis stopped and finished,
// and the single player's hint.
#include <chrono>
#include <thread>

#include "board/HintAdvisor.h"
#include "board/RecordMoves.h"
#include "board/ReviewController.h"
#include "board/WinChanceCurve.h"
#include "data/LanguageManager.h"
#include "data/LanguageType.h"
#include "match/RecordKeeper.h"
#include "match/SelectOpponentDialog.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "records/ReviewSession.h"
#include "scenes/game/GameSceneParts.h"
#include "services/AdManager.h"
#include "services/AdService.h"
#include "tests/board/GameSceneFixture.h"

namespace {

using records::MoveMark;

// Builds the expected packed form with PackMove. The loop in the first test takes it apart again
// with the column in the low 16 bits and the row above them, so {0, 5} is 5 << 16 = 327680.
std::vector<std::int32_t> Packed(std::initializer_list<std::pair<int, int>> moves) {
    std::vector<std::int32_t> packed;
    for (auto [x, y] : moves) packed.push_back(PackMove(x, y));
    return packed;
}

// The review's own record of a match, when the record list holds another: the stones decide
// the outcome, the sides follow who moved first.
TEST(ReviewRecord, OutcomeAndSidesFollowTheStones) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> moves;
        bool playerFirst;
        records::Outcome outcome;
    };
    // In the first case the first mover holds (0,0) to (4,0) after the ninth move, while the other
    // side has four on row 5. In the second the tenth move completes the diagonal (0,0) to (4,4),
    // and the first mover's five scattered stones make no line.
    const Case cases[] = {
        {"first mover's five",
         Packed({{0, 0}, {0, 5}, {1, 0}, {1, 5}, {2, 0}, {2, 5}, {3, 0}, {3, 5}, {4, 0}}), true,
         records::Outcome::FirstMoverWins},
        {"second mover's five",
         Packed({{9, 9}, {0, 0}, {9, 11}, {1, 1}, {9, 13}, {2, 2}, {12, 9}, {3, 3}, {14, 14}, {4, 4}}), false,
         records::Outcome::SecondMoverWins},
        {"no five: a draw", Packed({{7, 7}, {7, 8}}), true, records::Outcome::Draw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndedMatch match;
        match.mode = records::Mode::SinglePlayer;
        // Undoes the packing: 327680 & 0xFFFF gives column 0, and 327680 >> 16 gives row 5.
        for (std::int32_t packed : c.moves) match.moves.push_back({packed & 0xFFFF, packed >> 16});
        match.localMovedFirst = c.playerFirst;
        match.level = 6;
        match.localName = "Ann";
        match.otherName = "Bot";
        match.hintsUsed = 2;
        match.unixTime = 1700000000;
        // The result is read off the stones, so the moves must be filled in before this call, and
        // BuildRecord comes after it.
        match.result = RecordKeeper::ResultOnBoard(match);
        records::MatchRecord record = RecordKeeper::BuildRecord(match);
        EXPECT_EQ(record.outcome, c.outcome);
        // Packing the record's moves again must give the input back, which checks both their order
        // and their coordinates.
        EXPECT_EQ(PackedMovesOf(record), c.moves);
        // Ann is the local player, so she is the first mover only when localMovedFirst is set. In
        // the second case the names swap.
        EXPECT_EQ(record.firstMoverName, c.playerFirst ? "Ann" : "Bot");
        EXPECT_EQ(record.secondMoverName, c.playerFirst ? "Bot" : "Ann");
        EXPECT_EQ(record.level, 6);
        EXPECT_EQ(record.hintsUsed, 2);
        EXPECT_TRUE(record.review.empty());
    }
    // The level is set on purpose although no computer plays, to prove that BuildRecord drops it
    // for this mode.
    EndedMatch twoPlayer;
    twoPlayer.mode = records::Mode::TwoPlayer;
    twoPlayer.moves = {{7, 7}};
    twoPlayer.level = 6;
    EXPECT_EQ(RecordKeeper::BuildRecord(twoPlayer).level, 0) << "a level belongs to the computer only";
}

TEST(WinChanceCurve, PicksTheNearestPointAndDrawsThePlayersSideUp) {
    // A fraction of the width times the move count is rounded to the nearest position: 0.04 * 10 =
    // 0.4 gives 0, 0.06 * 10 = 0.6 gives 1, and 0.96 * 10 = 9.6 gives 10. Ten moves have eleven
    // positions, as the empty board counts too.
    const std::pair<float, int> picks[] = {{0.0f, 0}, {0.04f, 0},  {0.06f, 1},
                                           {0.5f, 5}, {0.96f, 10}, {1.0f, 10}};
    for (auto [fraction, expected] : picks)
        EXPECT_EQ(WinChanceCurve::MovesAt(fraction, 10), expected) << fraction;
    EXPECT_EQ(WinChanceCurve::MovesAt(0.7f, 0), 0) << "no moves: the empty board";

    // Two moves: the player wins outright after the second. Its point sits at the top right,
    // and the rule after the first move is the lightest column.
    WinChanceCurve::Points points{{0.5f, 1.0f}, {MoveMark::Best, MoveMark::Blunder}};
    // With 101 columns the three positions (the start and one after each move) fall on columns 0,
    // 50 and 100, so the rule after the first move can be looked for at exactly column 50.
    const int w = 101, h = 40;
    std::vector<std::uint8_t> rgba = WinChanceCurve::Render(points, 1, w, h);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(w * h * 4));
    // Sums red, green and blue of one pixel, four bytes each in row order. Alpha is left out.
    auto brightness = [&](int x, int y) {
        const std::uint8_t* p = &rgba[(y * w + x) * 4];
        return p[0] + p[1] + p[2];
    };
    // Scans the column from the top row down and gives the first amber row, so a smaller result
    // means a better chance for the player.
    auto lineRow = [&](int x) {  // the amber line: red well above blue
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* p = &rgba[(y * w + x) * 4];
            if (p[0] > 200 && p[2] < 120) return y;
        }
        return -1;
    };
    // Column 98 is almost at the last point, whose chance is 1.0, so the line must be in the top
    // quarter, above row 10.
    EXPECT_LT(lineRow(w - 3), h / 4) << "a won position is drawn near the top";
    EXPECT_NEAR(lineRow(10), h / 2, 3) << "even chances on the middle line";
    // Both samples are taken at row 2, far above the curve's middle line near row 20, so the
    // difference in brightness comes from the rule and not from the curve.
    EXPECT_GT(brightness(50, 2), brightness(30, 2)) << "the rule stands after the first move";
}

class AnalysisReviewTest : public GameSceneTest {
protected:
    // The review session and msPerPosition are static and outlive a test. Without this reset an
    // opened record, or a budget of 5000 or 30 set by one test, would carry over into the next.
    void TearDown() override {
        records::ReviewSession::Clear();
        ReviewController::msPerPosition = analysis::AnalysisBudget{}.msPerPosition;
        GameSceneTest::TearDown();
    }
    // Looks the controller up afresh on each call. After a scene reload a pointer kept from before
    // belongs to the old scene, so call this again.
    ReviewController* Review() { return platform::FindObjectOfType<ReviewController>(); }
    // A finished two-player match of nine stones (Red, the player, wins on row 0), bar shown.
    void FinishNineStoneMatch() {
        // Starts its own scene, so whatever a caller set up on an earlier scene's board is gone
        // afterwards. The screen size must be chosen before the call.
        StartScene(ChessMode::TwoPlayer);
        RunSeconds(1.1);
        // The comma puts both taps in the loop body, so the sides alternate: (0,0), (0,6), (1,0),
        // (1,6) and so on. State index 2x is therefore the stone at (x,0), index 2x + 1 the one at
        // (x,6), and the ninth stone at (4,0) completes the five.
        for (int x = 0; x < 4; ++x) Tap(x, 0), Tap(x, 6);
        Tap(4, 0);
        ASSERT_TRUE(Board()->isLost);
        RunSeconds(5);
        ASSERT_TRUE(IsShown("HUD/Bottom/ReviewBar"));
    }
    // Stepping hides stones but leaves them in State, so the position on show is the count of
    // active stone objects, not State.size().
    int VisibleStones() {
        int n = 0;
        for (Chess* c : Board()->State) n += c->GetGameObject()->ActiveSelf() ? 1 : 0;
        return n;
    }
    static std::string Text(const char* key) { return LanguageManager::instance()->GetStringByKey(key); }
    // A missing object or label gives a marker string with the path in it, so a wrong path shows
    // up in the failed comparison instead of crashing on a null pointer.
    static std::string TextOf(const char* path) {
        platform::GameObject* o = platform::SceneManager::FindByPath(path);
        auto* t = o ? o->GetComponent<platform::Text>() : nullptr;
        return t ? t->GetText() : "<missing " + std::string(path) + ">";
    }
    // A review of every move: Best, except the marks given, each with a best move and line.
    static void FillReview(records::MatchRecord& record,
                           std::vector<std::pair<int, records::MoveReview>> special) {
        // Makes one entry per move, as the review is indexed by move. The default chance climbs by
        // 0.04 a move, which stays within 1.0 for up to 13 moves (0.5 + 0.04 * 12 = 0.98).
        record.review.assign(record.moves.size(), records::MoveReview{});
        for (size_t i = 0; i < record.moves.size(); ++i) {
            record.review[i].mark = MoveMark::Best;
            record.review[i].best = record.moves[i];
            record.review[i].line = {record.moves[i]};
            record.review[i].firstMoverWinChance = 0.5f + 0.04f * static_cast<float>(i);
        }
        // Replaces the whole entry, so a special review that sets no line or chance keeps the
        // defaults of MoveReview and not the values filled in above. The index counts from 0 and
        // must be below the number of moves.
        for (auto& [index, review] : special) record.review[index] = review;
    }
};

TEST_F(AnalysisReviewTest, TheFinishedMatchBecomesTheRecordAndTheStepsShowItsPositions) {
    FinishNineStoneMatch();
    records::MatchRecord* record = records::ReviewSession::Current();
    ASSERT_NE(record, nullptr) << "the review makes the record from the board";
    EXPECT_EQ(record->moves.size(), 9u);
    // The extra parentheses keep the macro from splitting the braced move at its comma.
    EXPECT_EQ(record->moves.front(), (records::Move{0, 0}));
    EXPECT_EQ(record->outcome, records::Outcome::FirstMoverWins);
    EXPECT_EQ(record->mode, records::Mode::TwoPlayer);
    EXPECT_TRUE(record->playerMovedFirst);
    EXPECT_EQ(record->secondMoverName, "Friend");
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar/AnalyseButton"));
    EXPECT_FALSE(IsShown("HUD/Bottom/ReviewBar/Curve")) << "nothing to draw before an analysis";

    ReviewController* review = Review();
    // Stepping is checked as a count of stones: 0 after OnFirst, three forward and one back give
    // 2, and three more back stop at 0 instead of reaching -1.
    review->OnFirst();
    EXPECT_EQ(VisibleStones(), 0);
    EXPECT_EQ(TextOf("HUD/Bottom/ReviewBar/MoveText"), Text("analysis_start"));
    review->OnForward();
    review->OnForward();
    review->OnForward();
    review->OnBack();
    EXPECT_EQ(VisibleStones(), 2);
    EXPECT_TRUE(Board()->State[1]->GetGameObject()->ActiveSelf()) << "in play order";
    // The second stone in play order was tapped at (0,6), so the last-move mark has to follow the
    // step back to it from the third stone.
    EXPECT_EQ(Board()->LastMoveMark->GetTransform()->localPosition, BoardManager::CrossingPosition(0, 6));
    review->OnBack();
    review->OnBack();
    review->OnBack();
    EXPECT_EQ(review->CurrentCount(), 0) << "no step before the empty board";
    review->OnLast();
    review->OnForward();
    EXPECT_EQ(VisibleStones(), 9) << "no step past the end";

    // The replay runs on from the bar; a step stops it where it is.
    Ui()->matchReviewBar->OnPreviewMatch();
    // OnLast left nine stones on show, yet the replay begins again from the start: after 3.5
    // seconds and one step back just two are visible.
    RunSeconds(3.5);
    review->OnBack();
    EXPECT_FALSE(Board()->isReviewing);
    EXPECT_EQ(VisibleStones(), 2);
    EXPECT_EQ(Ui()->matchReviewBar->reviewText->GetText(), Text("match_review"));
    // Runs long enough for a replay that was still going to put down further stones, which would
    // change the count of two.
    RunSeconds(3);
    EXPECT_EQ(VisibleStones(), 2) << "the stopped replay shows nothing more";

    // The next game clears the review's position and its record's board.
    Ui()->matchReviewBar->OnNextMatch();
    RunSeconds(1.1);
    Tap(7, 7);
    EXPECT_EQ(Board()->State.size(), 1u);
    EXPECT_EQ(VisibleStones(), 1);
}

TEST_F(AnalysisReviewTest, AnOpenedRecordShowsItsStoredAnalysisMarksMissedFiveAndLine) {
    records::MatchRecord record;
    record.mode = records::Mode::SinglePlayer;
    record.firstMoverName = "Ann";
    record.secondMoverName = "Master";
    record.playerMovedFirst = true;
    record.outcome = records::Outcome::SecondMoverWins;
    // The first mover has (7,7), (7,8), (7,9), (0,0) and (1,1). The second mover's stones run from
    // (8,8) to (12,12), and the tenth move completes that five, which agrees with the outcome set
    // above.
    for (auto [x, y] :
         {std::pair{7, 7}, {8, 8}, {7, 8}, {9, 9}, {7, 9}, {10, 10}, {0, 0}, {11, 11}, {1, 1}, {12, 12}})
        record.moves.push_back({x, y});
    // Belongs to the seventh move, played at (0,0) with three stones standing at (7,7) to (7,9).
    // The better (7,10) makes four, and after the reply at (6,6) the stone at (7,6) completes
    // five: two moves of the mover's own, hence missedWinIn = 2.
    records::MoveReview missed;
    missed.mark = MoveMark::Blunder;
    missed.best = {7, 10};
    missed.line = {{7, 10}, {6, 6}, {7, 6}};
    missed.missedWinIn = 2;
    missed.firstMoverWinChance = 0.2f;
    records::MoveReview slip;
    slip.mark = MoveMark::Inaccuracy;
    slip.best = {6, 6};
    // Indices count from 0: entry 6 is the seventh move and entry 2 the third, both by the first
    // mover.
    FillReview(record, {{6, missed}, {2, slip}});
    // The record has to be handed over before the scene starts, because the scene takes it up
    // while it loads.
    records::ReviewSession::OpenNext(record);

    StartScene(ChessMode::SinglePlayer);  // the menu's mode; the opened record takes over
    RunFrames(3);
    EXPECT_FALSE(Ui()->selectOpponentDialog->GetGameObject()->ActiveSelf()) << "no opponent to pick";
    EXPECT_EQ(Board()->State.size(), 10u);
    EXPECT_TRUE(Board()->isLost);
    EXPECT_TRUE(Board()->isPause);
    EXPECT_EQ(StoneAt(7, 7), static_cast<int>(Board()->meChess)) << "the player moved first";
    EXPECT_EQ(StoneAt(8, 8), static_cast<int>(OtherColour(Board()->meChess)));
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar"));
    // The player moved first, so the opponent's panel takes the second mover's name from the
    // record.
    EXPECT_EQ(TextOf("HUD/TopPanel/Name"), "Master");
    ReviewController* review = Review();
    // The state is Done without any call of OnAnalyse: the review stored in the record is enough.
    EXPECT_EQ(review->State(), ReviewController::AnalysisState::Done);
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar/Curve"));
    EXPECT_FALSE(IsShown("HUD/Bottom/ReviewBar/AnalyseButton")) << "already analysed";
    Tap(3, 3);
    EXPECT_EQ(Board()->State.size(), 10u) << "an opened match takes no stones";

    // JumpTo takes the number of stones on the board, so position 3 shows the review of the move
    // just made, entry 2.
    review->JumpTo(3);
    EXPECT_EQ(review->CurrentMark(), MoveMark::Inaccuracy);
    // Searches within the text, as the label holds more than the name of the mark.
    EXPECT_NE(TextOf("HUD/Bottom/ReviewBar/MoveText").find(Text("analysis_mark_inaccuracy")),
              std::string::npos);
    ASSERT_EQ(review->ghosts->Shown().size(), 1u) << "the engine's move as a ghost";
    EXPECT_EQ(review->ghosts->Shown()[0].x, 6);
    EXPECT_EQ(review->ghosts->Shown()[0].colour, Board()->meChess) << "in the mover's colour";

    review->JumpTo(7);
    EXPECT_EQ(review->CurrentMark(), MoveMark::Blunder);
    EXPECT_NE(TextOf("HUD/Bottom/ReviewBar/DetailText").find('2'), std::string::npos) << "five in 2 moves";
    ASSERT_TRUE(IsShown("HUD/Bottom/ReviewBar/LineButton"));
    // Swaps the single ghost for the three moves of the stored line, numbered from 1. The odd
    // numbers have the mover's colour and number 2 the opponent's.
    review->OnToggleLine();
    ASSERT_EQ(review->ghosts->Shown().size(), 3u);
    EXPECT_EQ(review->ghosts->Shown()[0].number, 1);
    EXPECT_EQ(review->ghosts->Shown()[1].colour, OtherColour(Board()->meChess)) << "sides alternate";
    EXPECT_EQ(review->ghosts->Shown()[2].number, 3);
    // The line replaces the seventh move, so that stone (State index 6) is hidden and the six
    // before it are the position the line starts from. The last-move mark goes with it, and
    // toggling again brings both back.
    EXPECT_FALSE(Board()->State[6]->GetGameObject()->ActiveSelf()) << "the line starts before the move";
    EXPECT_FALSE(Board()->LastMoveMark->ActiveSelf());
    EXPECT_TRUE(IsShown("HUD/Review/GhostNumber2"));
    review->OnToggleLine();
    EXPECT_TRUE(Board()->State[6]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Board()->LastMoveMark->ActiveSelf());

    // Entry 7 was filled with the played move as its best move, so there is nothing different to
    // show and no missed win to report.
    review->JumpTo(8);
    EXPECT_EQ(review->ghosts->Shown().size(), 0u) << "the engine's own move: no ghost";
    EXPECT_EQ(TextOf("HUD/Bottom/ReviewBar/DetailText"), "");

    // A real touch on the curve's left quarter picks the move under it.
    platform::Rect rect = review->curve->image->GetRect()->ScreenRect();
    // With ten moves, 0.3 of the width is 0.3 * 10 = 3, so the touch must pick position 3. The
    // review stood at 8 before, so the change can come only from the touch.
    platform::Vector2 point{rect.x + rect.width * 0.3f, rect.y + rect.height / 2};
    // The press and the release are fed in two separate input steps.
    for (platform::TouchPhase phase : {platform::TouchPhase::Began, platform::TouchPhase::Ended}) {
        // One input step of a frame, as the loop runs it: new input, then the UI's routing.
        platform::Input::BeginFrame();
        platform::Input::FeedTouch(0, phase, point);
        // The frame counter is moved on by hand, as the scene's own loop does not run between
        // these two steps.
        ++platform::Time::frameCount;
        platform::EventSystem::Process();
    }
    EXPECT_EQ(review->CurrentCount(), 3);

    // Restart reloads the scene: the same match comes back, with its analysis.
    platform::SceneManager::LoadSceneNow("game");
    RunFrames(3);
    EXPECT_EQ(Board()->State.size(), 10u);
    // Asks for the controller again, since the one held in the local variable went with the scene
    // that was reloaded.
    EXPECT_EQ(Review()->State(), ReviewController::AnalysisState::Done);
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar"));

    // Next leads back to the menu it was opened from.
    Ui()->matchReviewBar->OnNextMatch();
    RunSeconds(3);
    EXPECT_NE(platform::SceneManager::FindByPath("Canvas/Main/TwoPlayersButton"), nullptr);
}

TEST_F(AnalysisReviewTest, AnAnalysisStopsOnRequestAndOtherwiseFillsTheRecord) {
    FinishNineStoneMatch();
    ReviewController* review = Review();
    // Nine positions at 5000 ms each keep the worker busy far longer than the two frames below, so
    // the stop meets a running analysis.
    ReviewController::msPerPosition = 5000;
    review->OnAnalyse();
    EXPECT_EQ(review->State(), ReviewController::AnalysisState::Running);
    RunFrames(2);
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar/Progress"));
    EXPECT_FALSE(IsShown("HUD/Bottom/ReviewBar/AnalyseButton"));
    review->OnStop();
    ASSERT_TRUE(review->WaitForAnalyser(10)) << "a stop ends the worker within its position";
    // The end of the worker reaches the controller on a frame, so one must run before the state is
    // read.
    RunFrames(1);
    EXPECT_EQ(review->State(), ReviewController::AnalysisState::Stopped);
    // A stopped analysis leaves no partial review in the record.
    EXPECT_TRUE(records::ReviewSession::Current()->review.empty());
    EXPECT_EQ(TextOf("HUD/Bottom/ReviewBar/DetailText"), Text("analysis_stopped"));
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar/AnalyseButton"));

    // A short budget lets the same match be analysed to the end, about 9 * 30 = 270 ms of
    // thinking. It also shows that a new run can start from the stopped state.
    ReviewController::msPerPosition = 30;
    review->OnAnalyse();
    ASSERT_TRUE(review->WaitForAnalyser(60));
    RunFrames(1);
    ASSERT_EQ(review->State(), ReviewController::AnalysisState::Done);
    const records::MatchRecord* record = records::ReviewSession::Current();
    // One review for each move. The last belongs to the stone at (4,0) that completes the first
    // mover's five, so its chance for the first mover is exactly 1.
    ASSERT_EQ(record->review.size(), 9u);
    EXPECT_EQ(record->review.back().mark, MoveMark::Best) << "the five is the engine's choice";
    EXPECT_FLOAT_EQ(record->review.back().firstMoverWinChance, 1.0f);
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar/Curve"));
    EXPECT_FALSE(IsShown("HUD/Bottom/ReviewBar/Progress"));
    EXPECT_EQ(review->curve->Moves(), 9);
}

// The scene shows the stones without judging the match, and the refusal comes only when the
// analysis is asked for. A refusal ends in Failed, leaves the review empty and does not touch the
// board.
TEST_F(AnalysisReviewTest, ARecordTheAnalyserRefusesSaysSoAndKeepsItsStones) {
    records::MatchRecord record;  // a move after the first mover's five: no match goes on after it
    for (auto [x, y] :
         {std::pair{0, 0}, {0, 5}, {1, 0}, {1, 5}, {2, 0}, {2, 5}, {3, 0}, {3, 5}, {4, 0}, {9, 9}})
        record.moves.push_back({x, y});
    records::ReviewSession::OpenNext(record);
    StartScene(ChessMode::TwoPlayer);
    RunFrames(3);
    ASSERT_EQ(Board()->State.size(), 10u);
    ReviewController* review = Review();
    review->OnAnalyse();
    ASSERT_TRUE(review->WaitForAnalyser(10));
    RunFrames(1);
    EXPECT_EQ(review->State(), ReviewController::AnalysisState::Failed);
    EXPECT_EQ(TextOf("HUD/Bottom/ReviewBar/DetailText"), Text("analysis_failed"));
    EXPECT_TRUE(records::ReviewSession::Current()->review.empty());
    EXPECT_TRUE(IsShown("HUD/Bottom/ReviewBar/AnalyseButton")) << "it may be tried again";
    EXPECT_EQ(Board()->State.size(), 10u);
}

TEST_F(AnalysisReviewTest, TheHintShowsTheEnginesMoveUntilTheNextStoneAndIsCounted) {
    StartSinglePlayer(0);
    RunSeconds(1.1);
    HintAdvisor* hint = platform::FindObjectOfType<HintAdvisor>();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(IsShown("HUD/Bottom/BottomBar/HintButton"));
    Tap(7, 7);
    RunSeconds(1.2);  // the computer's weak-level answer
    // The hint is asked for on the player's turn, so the computer's reply must be on the board
    // first.
    ASSERT_EQ(Board()->State.size(), 2u);
    ASSERT_EQ(Board()->chessToAction, Board()->meChess);

    hint->OnHint();
    // The request is counted at once, before the answer has come.
    EXPECT_EQ(Board()->hintsUsed, 1);
    ASSERT_TRUE(hint->WaitForAnswer(30));
    RunFrames(2);
    ASSERT_NE(hint->Shown(), "none");
    int x = -1, y = -1;
    // Shown gives either "none" or the column and row as two numbers, here read back to check the
    // crossing.
    ASSERT_EQ(std::sscanf(hint->Shown().c_str(), "%d %d", &x, &y), 2);
    EXPECT_TRUE(BoardManager::IsOnBoard(x, y));
    EXPECT_EQ(StoneAt(x, y), 0) << "a free crossing";
    hint->OnHint();
    EXPECT_EQ(Board()->hintsUsed, 1) << "the hint already on the board is not asked again";

    // Plays in a different column from the hint: column 14 when the hint is in column 0, and
    // column 0 otherwise. So the hint has to vanish because a stone was played, not because its
    // own crossing was filled.
    Tap(x == 0 ? 14 : 0, 14);
    EXPECT_EQ(hint->Shown(), "none") << "the next stone takes the hint away";
    EXPECT_EQ(Board()->hintsUsed, 1);

    Board()->OnNewNextGame(1, 1);
    EXPECT_EQ(Board()->hintsUsed, 0) << "counted per match";
}

TEST_F(AnalysisReviewTest, OnlyTheSinglePlayerHasAHint) {
    StartScene(ChessMode::TwoPlayer);
    EXPECT_EQ(platform::SceneManager::FindByPath("HUD/Bottom/BottomBar/HintButton"), nullptr);
    EXPECT_EQ(platform::FindObjectOfType<HintAdvisor>(), nullptr);
}

// The bar keeps clear of both player panels and the bottom bar on every screen shape, the
// panels stay shown, and the board moves (and on short screens widens its view) so that
// every stone stays clear of them too; the next game puts the board back.
TEST_F(AnalysisReviewTest, TheBarAndTheStonesKeepClearOfThePanels) {
    // Covers tall and wide screens, from 1080x2340 to 2560x1080, with the squarer 768x1024 and
    // 1200x900 between them.
    struct Shape {
        int width, height;
    } shapes[] = {{750, 1334},  {768, 1024},  {1080, 2340}, {1334, 750},
                  {2340, 1080}, {2560, 1080}, {1200, 900}};
    // Uses EXPECT because an ASSERT cannot stand in a lambda that returns a value. A missing
    // object is reported with its path and gives an empty rectangle.
    auto screenRect = [](const char* path) {
        platform::GameObject* o = platform::SceneManager::FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<platform::RectTransform>()->ScreenRect() : platform::Rect{};
    };
    // The comparisons are strict, so rectangles that just touch do not overlap: one ending at 10
    // and one starting at 10 are clear of each other.
    auto overlap = [](platform::Rect a, platform::Rect b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        UseScreen(shape.width, shape.height);
        // This first start serves to read the camera's size before any review.
        // FinishNineStoneMatch then starts the scene again on the same screen.
        StartScene(ChessMode::TwoPlayer);
        const float sizeAtRest = Board()->gameCamera->orthographicSize;
        FinishNineStoneMatch();
        RunSeconds(1);  // the slide has settled

        EXPECT_TRUE(IsShown("HUD/TopPanel"));
        EXPECT_TRUE(IsShown("HUD/Bottom/BottomPanel"));
        const platform::Rect bar = screenRect("HUD/Bottom/ReviewBar");
        const platform::Rect kept[] = {screenRect("HUD/TopPanel"), screenRect("HUD/Bottom/BottomPanel"),
                                       screenRect("HUD/Bottom/BottomBar")};
        // Half a pixel of slack allows for rounding in the layout.
        EXPECT_GE(bar.x, -0.5f);
        EXPECT_GE(bar.y, -0.5f);
        EXPECT_LE(bar.x + bar.width, shape.width + 0.5f);
        EXPECT_LE(bar.y + bar.height, shape.height + 0.5f);
        for (const platform::Rect& panel : kept) EXPECT_FALSE(overlap(bar, panel)) << "the bar over a panel";

        // Each corner stone, a crossing wide, inside the screen and off the bar and the panels.
        const float stone = game_scene::CrossingScreenPoint(*Board(), 1, 0).x -
                            game_scene::CrossingScreenPoint(*Board(), 0, 0).x;
        // The distance between two neighbouring crossings is the width of a stone. On a screen 750
        // high it must be more than 12.5 pixels, so the board cannot be kept clear by shrinking it
        // to nothing.
        EXPECT_GT(stone, shape.height / 60.0f) << "the board stays a useful size";
        for (auto [x, y] : {std::pair{0, 0}, {14, 0}, {0, 14}, {14, 14}}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            platform::Vector2 p = game_scene::CrossingScreenPoint(*Board(), x, y);
            // The square around the stone, centred on its crossing, stands in for the round stone.
            platform::Rect disc{p.x - stone / 2, p.y - stone / 2, stone, stone};
            EXPECT_GE(disc.x, 0);
            EXPECT_GE(disc.y, 0);
            EXPECT_LE(disc.x + disc.width, shape.width);
            EXPECT_LE(disc.y + disc.height, shape.height);
            EXPECT_FALSE(overlap(disc, bar)) << "a stone under the bar";
            for (const platform::Rect& panel : kept)
                EXPECT_FALSE(overlap(disc, panel)) << "a stone under a panel";
        }

        // The checks follow with no frame in between, so the board and the camera must be back at
        // rest as soon as the call returns.
        Ui()->matchReviewBar->OnNextMatch();
        platform::Transform* board = Board()->GetTransform();
        EXPECT_EQ(board->localPosition, platform::Vector3(0, 0, 0)) << "the next game puts the board back";
        EXPECT_EQ(board->localScale, platform::Vector3(1, 1, 1));
        EXPECT_NEAR(Board()->gameCamera->orthographicSize, sizeAtRest, 1e-4);
    }
}

// A banner that loads only when told: the moment it comes is the test's.
class LateBanner : public Pexa::AdService {
public:
    explicit LateBanner(int pixels) : pixels(pixels) {}
    // Reports success within the call, so the ad manager's start does not wait for anything.
    void Initialize(std::function<void()> done) override { done(); }
    void SetTestDevices(const std::vector<std::string>&) override {}
    void SetEvents(Events e) override { events = std::move(e); }
    void CreateBanner(const std::string&) override {}
    // Does nothing, so no loaded event comes until Arrive sends it.
    void LoadBanner() override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    void CreateInterstitial(const std::string&) override {}
    void LoadInterstitial() override {}
    void ShowInterstitial() override {}
    int BannerHeightPixels() override { return pixels; }
    // Calls the callback kept by SetEvents, so the manager must have registered its events first.
    void Arrive() { events.bannerLoaded(); }

private:
    int pixels;
    Events events;
};

// A banner that comes while the review shows lifts the bar: the board fits the band left
// above it, and the next game finds the board where that banner alone puts it.
TEST_F(AnalysisReviewTest, ABannerDuringTheReviewRefitsTheBoardAndTheNextGameRestsForIt) {
    // Plays the same match with the banner arriving either before it or during its review, checks
    // the fit, and returns where two opposite corners lie once the next game has begun.
    auto bannerAt = [this](bool duringReview) {
        UseScreen(768, 1024);
        auto service = std::make_unique<LateBanner>(90);
        // The plain pointer is taken before ownership moves to the ad manager. It is used again
        // after FinishNineStoneMatch has restarted the scene, so the service must live through
        // that restart.
        LateBanner* banner = service.get();
        Pexa::AdManager::UseServiceForNextStart(std::move(service));
        StartScene(ChessMode::TwoPlayer);
        RunFrames(2);
        if (!duringReview) banner->Arrive(), RunFrames(3);
        FinishNineStoneMatch();
        if (duringReview) banner->Arrive(), RunSeconds(1);
        EXPECT_GT(platform::SceneManager::FindByPath("HUD/Bottom")
                      ->GetComponent<platform::RectTransform>()
                      ->GetAnchoredPosition()
                      .y,
                  10)
            << "the banner is up";
        const platform::Rect bar = platform::SceneManager::FindByPath("HUD/Bottom/ReviewBar")
                                       ->GetComponent<platform::RectTransform>()
                                       ->ScreenRect();
        const platform::Rect top = platform::SceneManager::FindByPath("HUD/TopPanel")
                                       ->GetComponent<platform::RectTransform>()
                                       ->ScreenRect();
        const float stone = game_scene::CrossingScreenPoint(*Board(), 1, 0).x -
                            game_scene::CrossingScreenPoint(*Board(), 0, 0).x;
        // Screen y grows upwards here and a rectangle's y is its lower edge, so row 0 is the
        // lowest. Its stones must start above the bar's upper edge, and row 14 must end below the
        // panel's lower edge.
        EXPECT_GE(game_scene::CrossingScreenPoint(*Board(), 0, 0).y - stone / 2, bar.y + bar.height)
            << "the lowest row above the bar";
        EXPECT_LE(game_scene::CrossingScreenPoint(*Board(), 0, 14).y + stone / 2, top.y)
            << "the highest row below the opponent's panel";
        Ui()->matchReviewBar->OnNextMatch();
        RunFrames(2);
        // Where the next game shows the board: two corner crossings on the screen.
        return std::pair{game_scene::CrossingScreenPoint(*Board(), 0, 0),
                         game_scene::CrossingScreenPoint(*Board(), 14, 14)};
    };
    // The run with the banner there from the start is the reference. The late one must bring the
    // next game to the same place within half a pixel, with no trace of the review's own shift.
    const auto before = bannerAt(false);
    const auto during = bannerAt(true);
    EXPECT_NEAR(during.first.x, before.first.x, 0.5f);
    EXPECT_NEAR(during.first.y, before.first.y, 0.5f);
    EXPECT_NEAR(during.second.x, before.second.x, 0.5f);
    EXPECT_NEAR(during.second.y, before.second.y, 0.5f);
}

// Every analysis text in every language fits its control, in portrait and in landscape: the
// longest mark after the longest move number, the longest detail lines, both line-toggle
// labels and the Analyse label.
TEST_F(AnalysisReviewTest, EveryAnalysisTextFitsItsControlInBothLayouts) {
    const LanguageType languages[] = {LanguageType::en, LanguageType::vi, LanguageType::cn, LanguageType::tw,
                                      LanguageType::jp, LanguageType::kr, LanguageType::ru};
    const char* marks[] = {"analysis_mark_best", "analysis_mark_good", "analysis_mark_inaccuracy",
                           "analysis_mark_mistake", "analysis_mark_blunder"};
    for (auto [width, height] : {std::pair{750, 1334}, std::pair{1334, 750}}) {
        UseScreen(width, height);
        // The bar must be on show before its labels are measured, and the match is played after
        // UseScreen so that the layout is the one for this shape.
        FinishNineStoneMatch();
        for (LanguageType language : languages) {
            LanguageManager::instance()->OnLanguageChanged(language);
            const std::string where =
                LanguageCode(language) + " at " + std::to_string(width) + "x" + std::to_string(height) + ": ";
            // Puts the text into the real label and compares the size it wants with the size of
            // its control. The lambda returns nothing, so the ASSERT may stand in it, and a
            // missing path ends just that one check.
            auto fits = [&](const char* path, const std::string& text) {
                platform::GameObject* o = platform::SceneManager::FindByPath(path);
                ASSERT_NE(o, nullptr) << path;
                auto* label = o->GetComponent<platform::Text>();
                label->SetText(text);
                platform::Vector2 size = label->GetRect()->GetSize();
                // A label that wraps keeps its width and grows downwards, so its height decides.
                // One that does not wrap can only run over sideways.
                if (label->wrap)
                    EXPECT_LE(label->PreferredHeight(), size.y + 0.5f) << where << path << ": " << text;
                else
                    EXPECT_LE(label->PreferredWidth(), size.x + 0.5f) << where << path << ": " << text;
            };
            // 225 is the highest move number there can be, as the board has 15 * 15 crossings.
            for (const char* mark : marks)
                fits("HUD/Bottom/ReviewBar/MoveText",
                     Text("analysis_move|225") + "  <color=#FF0000>" + Text(mark) + "</color>");
            fits("HUD/Bottom/ReviewBar/MoveText", Text("analysis_start"));
            // The part after the bar is the number put into the text. 12 tests the line with two
            // digits, and the form for a single move has a key of its own.
            for (const char* detail : {"analysis_missed_win|12", "analysis_missed_win_one",
                                       "analysis_running", "analysis_stopped", "analysis_failed"})
                fits("HUD/Bottom/ReviewBar/DetailText", Text(detail));
            fits("HUD/Bottom/ReviewBar/LineButton/Label", Text("analysis_show_line"));
            fits("HUD/Bottom/ReviewBar/LineButton/Label", Text("analysis_hide_line"));
            fits("HUD/Bottom/ReviewBar/AnalyseButton/Label", Text("analysis_analyse"));
            fits("HUD/Bottom/ReviewBar/Caption", Text("match_review"));
            fits("HUD/Bottom/ReviewBar/Caption", Text("in_review"));
        }
        // The language manager is one shared instance, so English is put back before the next
        // layout or test reads its texts.
        LanguageManager::instance()->OnLanguageChanged(LanguageType::en);
    }
}

}  // namespace
