// The online room of the game scene in-process: the real scene in Online mode, the server's
// messages built here and handed to GameReceiver as the endpoint would hand them over, and
// the room's controls, board, balloons and transcript checked after each one.
#include <gtest/gtest.h>

#include <string>

#include "data/LanguageManager.h"
#include "online/BalloonMessage.h"
#include "online/ChatMessageArea.h"
#include "online/GameReceiver.h"
#include "online/GameScreen.h"
#include "online/GomokuOnline.h"
#include "online/messages/Messages.h"
#include "platform/app/Runtime.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/text/Utf8.h"
#include "platform/ui/RectTransform.h"
#include "shell/MsgDialog.h"
#include "tests/board/GameSceneFixture.h"

namespace {

using State = GameScreen::RoomState;
// Each test plays both ends of the connection: it presses the room's controls by calling their
// handlers, then answers as the server. Deliver hands a message to the receiver and runs a frame
// before the checks. The helpers build on each other: Match brings an opponent, Ready starts a
// game once both sides are ready, StartGame joins the two, and Turn and PlayStones add stones.
// Time passes through RunFrames and RunSeconds, so a delay is checked just before and just after
// it ends. The player records are static and outlive a scene.
const std::string ME = "u-me", OPP = "u-opp";

// Expected texts come from the language manager too, so the checks do not depend on which language
// is loaded.
std::string L(const char* key) {
    return LanguageManager::instance()->GetStringByKey(key);
}

// Opens the game scene in Online mode with a local player and no opponent. The receiver and room
// pointers belong to that one scene, so a test that loads another must look the objects up again.
class OnlineRoomTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // Set before StartScene because the room reads these records as the scene starts: an empty
        // opponent opens it in Waiting, a filled one in Matched.
        GomokuOnline::Me = OnlinePlayer{ME, "Alice", 0, "VN", false};
        GomokuOnline::Opponent = OnlinePlayer{};
        GomokuOnline::ClearChatHistory();
        StartScene(ChessMode::Online);
        receiver = platform::FindObjectOfType<GameReceiver>();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null receiver or room.
        ASSERT_NE(receiver, nullptr);
        room = receiver->game;
        ASSERT_NE(room, nullptr);
    }
    void TearDown() override {
        // The opponent and the chat history are static and would otherwise still be there for the
        // next test.
        GomokuOnline::Opponent = OnlinePlayer{};
        GomokuOnline::ClearChatHistory();
        GameSceneTest::TearDown();
    }

    // Runs one frame after the message so that changes made in the frame loop are visible to the
    // checks. A test that must act before that frame calls OnHandleMessage itself.
    template <class M>
    void Deliver(M message) {
        receiver->OnHandleMessage(message);
        RunFrames(1);
    }
    // The opponent's id is fixed to OPP. A meChess of 1 makes the local player Red and 2 makes him
    // Blue.
    void Match(std::uint8_t meChess = 1, std::string name = "Bob", std::string country = "US") {
        Pexa::MatchRoomResponse m;
        m.ResponseCode = Pexa::MatchRoomResponse::MATCHED_OPPONENT;
        m.MeChess = meChess;
        m.OpponentId = OPP;
        m.OpponentName = std::move(name);
        m.OpponentCountryCode = std::move(country);
        Deliver(m);
    }
    // The server answers each side's ready separately. The first answer of a pair has `both` false
    // and names no first mover; the second has it true, carries `first` and starts the game.
    void Ready(const std::string& who, bool both, const std::string& first = "") {
        Pexa::ReadyResponse r;
        r.ResponseCode = 1;
        r.UserId = who;
        r.IsReadyToPlay = both ? 1 : 0;
        r.UserIdTurnFirst = first;
        Deliver(r);
    }
    // Matched, both ready, the game running with `first` to move.
    void StartGame(const std::string& first, std::uint8_t meChess = 1) {
        // The order counts: readying needs an opponent, and only the second ready answer names who
        // moves first.
        Match(meChess);
        room->OnUserReadyButton();
        Ready(ME, false);
        Ready(OPP, true, first);
        // A failed ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_EQ(room->State(), State::Playing);
        RunSeconds(1.1);  // the first game's board opens one second after the start
    }
    // Coordinates travel as single bytes, so x and y must lie in 0 to 255. That still leaves room
    // for crossings off the board, such as x = 15.
    void Turn(const std::string& who, int x, int y, int code = Pexa::TurnResponse::TURN_NORMAL) {
        Pexa::TurnResponse t;
        t.ResponseCode = code;
        t.UserId = who;
        t.TurnX = static_cast<std::uint8_t>(x);
        t.TurnY = static_cast<std::uint8_t>(y);
        Deliver(t);
    }
    // Stones alternately from `first`, along two rows that never make five.
    void PlayStones(int count, const std::string& first) {
        for (int i = 0; i < count; ++i) {
            bool firstMover = i % 2 == 0;
            // Each side fills four crossings of its own row and skips the fifth: i = 0, 2, 4, 6
            // give x = 0 to 3, and i = 8 gives 0 + 5 = 5. The equality picks ME on even i when ME
            // opens and on odd i when OPP opens. The count must not exceed 24, since i = 24 would
            // give x = 15, off the board.
            Turn(firstMover == (first == ME) ? ME : OPP, (i / 2) % 4 + (i / 8) * 5, firstMover ? 3 : 9);
        }
    }
    // The six game buttons in SetGameButton's order: undo chat emoji draw lose find.
    std::string GameButtons() const {
        // One character per button lets a single comparison cover the whole row: "011110" means
        // undo and find are off and the four between them are on.
        std::string s;
        for (platform::Button* b : {room->undoButton, room->chatButton, room->emojiButton, room->drawButton,
                                    room->loseButton, room->findButton})
            s += b->IsInteractable() ? '1' : '0';
        return s;
    }
    // The same dialog serves the undo, draw and resignation questions and the connection notice,
    // so being open does not tell which one is asked; DialogText does.
    bool Dialog() const { return room->msgDialog->GetGameObject()->ActiveSelf(); }
    std::string DialogText() const { return room->msgDialog->content->GetText(); }

    GameReceiver* receiver = nullptr;
    GameScreen* room = nullptr;
};

// One continuous run through the room's states; each block relies on the state the block before it
// left behind.
TEST_F(OnlineRoomTest, ControlStatesFromWaitingThroughAGameToTheNextReadyPanel) {
    // Scene start without an opponent.
    EXPECT_EQ(room->State(), State::Waiting);
    EXPECT_EQ(GameButtons(), "000000");
    EXPECT_TRUE(room->findingOpponent->ActiveSelf());
    EXPECT_FALSE(room->readyField->ActiveSelf());
    EXPECT_TRUE(Board()->isPause);

    Pexa::MatchRoomResponse wait;
    wait.ResponseCode = Pexa::MatchRoomResponse::WAIT_TO_MATCH;
    // The waiting answer already assigns a colour. It is Blue here so that the match below, which
    // sends 1, is seen to replace it with Red.
    wait.MeChess = 2;
    Deliver(wait);
    EXPECT_EQ(GameButtons(), "000001") << "only the find button while waiting";
    EXPECT_EQ(Board()->meChess, ChessGroup::Blue);

    Match(1);
    EXPECT_EQ(room->State(), State::Matched);
    // Chat and emoji come with the opponent; draw and resignation wait for a running game, and
    // find goes off.
    EXPECT_EQ(GameButtons(), "011000");
    EXPECT_TRUE(room->readyField->ActiveSelf());
    EXPECT_FALSE(room->findingOpponent->ActiveSelf());
    EXPECT_TRUE(room->userReadyButton->IsInteractable());
    EXPECT_TRUE(room->switchButton->IsInteractable());
    EXPECT_TRUE(room->blockedRule->IsInteractable());
    EXPECT_EQ(room->opponentName->GetText(), "Bob");
    EXPECT_EQ(Board()->meChess, ChessGroup::Red);
    // The colour names of the board and the sprites differ: the Red side is drawn with the white
    // stone, and the opponent then gets the black one.
    EXPECT_EQ(room->meChess->sprite, room->whiteChessSprite);
    EXPECT_EQ(room->opponentChess->sprite, room->blackChessSprite);
    EXPECT_EQ(Ui()->me.time->GetText(), "00:45");

    room->OnUserReadyButton();
    // The press locks the button and the rule toggle before any answer, so a second press or a
    // late rule change cannot follow it.
    EXPECT_FALSE(room->userReadyButton->IsInteractable());
    EXPECT_FALSE(room->blockedRule->IsInteractable());
    EXPECT_FALSE(room->userOK->ActiveSelf()) << "nothing changes before the server answers";
    Ready(ME, false);
    EXPECT_EQ(room->State(), State::Ready);
    EXPECT_TRUE(room->userOK->ActiveSelf());

    Ready(OPP, true, ME);
    EXPECT_EQ(room->State(), State::Playing);
    EXPECT_FALSE(room->readyField->ActiveSelf());
    EXPECT_EQ(GameButtons(), "011110") << "undo waits for a stone of the player's own";
    EXPECT_EQ(room->Turn(), "me");
    EXPECT_TRUE(Board()->isPause) << "the first game opens one second after its start";
    RunSeconds(1.1);
    EXPECT_FALSE(Board()->isPause);

    Tap(7, 7);
    // A stone is placed only when the server's TurnResponse arrives, and that holds for the local
    // player's own move too.
    EXPECT_TRUE(Board()->State.empty()) << "a tap only sends the move";
    Turn(ME, 7, 7);
    EXPECT_EQ(StoneAt(7, 7), 1);
    EXPECT_EQ(room->Turn(), "opponent");
    // Undo is on although the opponent is to move: what it needs is a stone of the player's own,
    // not the turn.
    EXPECT_EQ(GameButtons(), "111110");

    Turn(OPP, 8, 8, Pexa::TurnResponse::WIN);
    EXPECT_EQ(room->State(), State::Result);
    EXPECT_EQ(StoneAt(8, 8), 2);
    // The finished game leaves the same buttons as a matched room: undo, draw and resignation go
    // off, chat and emoji stay.
    EXPECT_EQ(GameButtons(), "011000");
    EXPECT_TRUE(Board()->isLost);
    EXPECT_TRUE(IsShown("HUD/Results/LostText"));
    // The result is held for three seconds: at 2.9 the ready panel is still hidden, at 3.1 it is
    // back and the room is Matched again.
    RunSeconds(2.9);
    EXPECT_FALSE(room->readyField->ActiveSelf());
    RunSeconds(0.2);
    EXPECT_EQ(room->State(), State::Matched);
    EXPECT_TRUE(room->readyField->ActiveSelf());
    EXPECT_TRUE(room->userReadyButton->IsInteractable());
    EXPECT_FALSE(room->userOK->ActiveSelf());
    EXPECT_FALSE(room->blockedRule->IsInteractable()) << "the rule keeps its state from the last game";

    // The second game starts through OnNewNextGame: the board is cleared and open at once.
    room->OnUserReadyButton();
    // The ready answers come in the opposite order from the first game, and the opponent opens
    // this time.
    Ready(OPP, false);
    Ready(ME, true, OPP);
    EXPECT_EQ(room->State(), State::Playing);
    EXPECT_TRUE(Board()->State.empty());
    EXPECT_FALSE(Board()->isPause);
    EXPECT_EQ(room->Turn(), "opponent");
}

TEST_F(OnlineRoomTest, BothOrdersOfReadyAndEitherFirstMover) {
    struct Case {
        bool meFirst;       // whose ReadyResponse comes first
        std::string first;  // who moves first
        std::uint8_t meChess;
        // The first mover is kept as a colour, which depends on both fields before it: with
        // meChess 2, ME opening means Blue, and OPP opening means Red, the other side's colour.
        ChessGroup expectFirst;
    } cases[] = {
        {true, ME, 1, ChessGroup::Red},
        {true, OPP, 1, ChessGroup::Blue},
        {false, ME, 2, ChessGroup::Blue},
        {false, OPP, 2, ChessGroup::Red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.meFirst ? "me" : "opponent") + " ready first, " + c.first +
                     " moves first");
        // All cases share one scene, so from the second on this match reaches a room that already
        // has an opponent; it is sent again for the new colour.
        Match(c.meChess);
        room->OnUserReadyButton();
        const std::string second = c.meFirst ? OPP : ME;
        Ready(c.meFirst ? ME : OPP, false);
        // Only the answer to the local player's own ready moves the room to Ready. The opponent's
        // leaves it Matched, even though the local button has been pressed.
        EXPECT_EQ(room->State(), c.meFirst ? State::Ready : State::Matched);
        Ready(second, true, c.first);
        EXPECT_EQ(room->State(), State::Playing);
        EXPECT_EQ(Board()->whoMoveFirst, c.expectFirst);
        EXPECT_EQ(Board()->chessToAction, c.expectFirst);
        EXPECT_EQ(room->Turn(), c.first == ME ? "me" : "opponent");
        // The local clock counts only if the local player opens.
        EXPECT_EQ(Ui()->countMeTime, c.first == ME);
        // End it by resignation so the next case starts from the ready panel.
        Pexa::LoseResponse lose;
        lose.LoseUserId = OPP;
        Deliver(lose);
        // Outlasts the three-second result pause, after which the ready panel is open again.
        RunSeconds(3.1);
    }
}

TEST_F(OnlineRoomTest, SwitchAndARuleChangeThatHoldsTheReadyStepTwoSeconds) {
    Match();
    room->OnChangeOpponentButton();
    // Asking for another opponent locks both buttons at once, so the player cannot ready up
    // against the one being left.
    EXPECT_FALSE(room->switchButton->IsInteractable());
    EXPECT_FALSE(room->userReadyButton->IsInteractable());
    Pexa::MatchRoomResponse wait;
    wait.ResponseCode = Pexa::MatchRoomResponse::WAIT_TO_MATCH;
    wait.MeChess = 1;
    Deliver(wait);
    EXPECT_EQ(room->State(), State::Waiting) << "the switch answered with waiting: the old opponent is gone";
    EXPECT_EQ(room->opponentName->GetText(), "?");
    EXPECT_EQ(GameButtons(), "000001");

    // The new opponent readies first under the blocked rule: the toggle turns on at once, the
    // mark follows two seconds later.
    Match(1, "Dana");
    EXPECT_FALSE(room->blockedRule->IsOn());
    Pexa::ReadyResponse r;
    r.ResponseCode = 1;
    r.UserId = OPP;
    // The rule arrives inside the opponent's ready answer; the toggle then shows it and is locked,
    // so the local player cannot change it back.
    r.BlockedRule = 1;
    Deliver(r);
    EXPECT_TRUE(room->blockedRule->IsOn());
    EXPECT_FALSE(room->blockedRule->IsInteractable());
    // Frames the two-second delay: no mark after 1.9 seconds, a mark after 2.1.
    RunSeconds(1.9);
    EXPECT_FALSE(room->opponentOK->ActiveSelf());
    RunSeconds(0.2);
    EXPECT_TRUE(room->opponentOK->ActiveSelf());
    room->OnUserReadyButton();
    // The same object is sent again, so BlockedRule is still 1 in the answer that starts the game.
    r.UserId = ME;
    r.IsReadyToPlay = 1;
    r.UserIdTurnFirst = OPP;
    Deliver(r);
    EXPECT_EQ(room->State(), State::Playing);
    EXPECT_TRUE(room->blockedRuleObject->ActiveSelf()) << "the rule badge while the game runs";
}

// Tries both codes with both movers. LOSE with ME as the mover still shows the win, so either code
// says only that the game is over, and the mover decides who won.
TEST_F(OnlineRoomTest, ResultsFollowTheMoverNotTheCode) {
    struct Case {
        std::string mover;
        int code;
        const char* effect;
    } cases[] = {
        {ME, Pexa::TurnResponse::WIN, "HUD/Results/WinText"},
        {ME, Pexa::TurnResponse::LOSE, "HUD/Results/WinText"},
        {OPP, Pexa::TurnResponse::WIN, "HUD/Results/LostText"},
        {OPP, Pexa::TurnResponse::LOSE, "HUD/Results/LostText"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mover + " code " + std::to_string(c.code));
        if (first)
            StartGame(c.mover);
        else {
            // Later passes need no new match: the result pause has ended and the same opponent is
            // still in the room.
            room->OnUserReadyButton();
            Ready(ME, false);
            Ready(OPP, true, c.mover);
        }
        first = false;
        // The scores carry on from case to case, so they are compared with the values read just
        // before the turn.
        const int meScore = ReadScore(Ui()->me.score), oppScore = ReadScore(Ui()->opponent.score);
        Turn(c.mover, 7, 7, c.code);
        EXPECT_TRUE(IsShown(c.effect));
        EXPECT_EQ(room->State(), State::Result);
        // The comparison adds 1 or 0, so just the mover's score grows, and by one.
        EXPECT_EQ(ReadScore(Ui()->me.score), meScore + (c.mover == ME));
        EXPECT_EQ(ReadScore(Ui()->opponent.score), oppScore + (c.mover == OPP));
        RunSeconds(5);  // result pause and the fading label
    }
}

// Seven and eight stones are the two sides of the limit. Only the win label differs; the room
// returns to Waiting in the same way in both passes.
TEST_F(OnlineRoomTest, OpponentLeavingWinsOnlyFromEightStones) {
    for (int stones : {7, 8}) {
        SCOPED_TRACE(std::to_string(stones) + " stones");
        // The opponent left in the pass before, so the whole way from match to open board is
        // walked again.
        StartGame(ME);
        PlayStones(stones, ME);
        // Makes sure no stone was refused; one stone fewer would move the second case to the wrong
        // side of the limit.
        ASSERT_EQ(static_cast<int>(Board()->State.size()), stones);
        Pexa::LeaveRoomResponse left;
        left.UserUd = OPP;
        Deliver(left);
        EXPECT_EQ(IsShown("HUD/Results/WinText"), stones >= 8);
        EXPECT_EQ(room->State(), State::Waiting);
        EXPECT_EQ(GameButtons(), "000001");
        // The button was locked by the press in StartGame. It must be released here, although its
        // panel is hidden, or the next opponent would find it dead.
        EXPECT_TRUE(room->userReadyButton->IsInteractable());
        EXPECT_FALSE(room->readyField->ActiveSelf());
        EXPECT_TRUE(room->findingOpponent->ActiveSelf());
        EXPECT_EQ(room->opponentName->GetText(), "?");
        EXPECT_EQ(room->oppBalloon->Shown(), L("opponent_has_left"));
        EXPECT_TRUE(GomokuOnline::Opponent.Id.empty());
        EXPECT_TRUE(Board()->isPause);
        // Lets the win label and the balloon run out, so the next pass does not see leftovers of
        // this one.
        RunSeconds(5);
    }
}

TEST_F(OnlineRoomTest, FindButtonWaitsTenSecondsAndSpeaksOnlyWhenStillAlone) {
    Pexa::MatchRoomResponse wait;
    wait.ResponseCode = Pexa::MatchRoomResponse::WAIT_TO_MATCH;
    wait.MeChess = 1;
    Deliver(wait);
    room->OnFindOpponentButton();
    EXPECT_FALSE(room->findButton->IsInteractable());
    EXPECT_EQ(room->meBalloon->Shown(), L("you_are_inviting_someone"));
    // 9.9 and then 10.1 seconds stand on either side of the ten-second wait.
    RunSeconds(9.9);
    EXPECT_FALSE(room->findButton->IsInteractable());
    RunSeconds(0.2);
    EXPECT_TRUE(room->findButton->IsInteractable());
    EXPECT_NE(room->meBalloon->Shown().find(L("no_one_challenge")), std::string::npos);

    room->OnFindOpponentButton();
    RunSeconds(5);
    Match();
    // The match came five seconds into the wait and this makes eleven, so the wait has run out.
    // Its end must look at the room again instead of turning the button on and complaining.
    RunSeconds(6);
    EXPECT_FALSE(room->findButton->IsInteractable()) << "an opponent came: the button stays off";
    EXPECT_EQ(room->meBalloon->Shown().find(L("no_one_challenge")), std::string::npos);
}

TEST_F(OnlineRoomTest, DrawOfferedAndRefusedThenOfferedByTheOpponentAndAgreed) {
    StartGame(ME);
    PlayStones(4, ME);
    room->OnRequestDrawButton();
    EXPECT_FALSE(room->drawButton->IsInteractable());
    // The board is held from the moment the question opens, before anything is sent.
    EXPECT_TRUE(Board()->isPause);
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(DialogText(), L("do_you_want_to_request_draw"));
    room->msgDialog->OnYes();
    EXPECT_EQ(room->meBalloon->Shown(), L("we_are_draw"));
    EXPECT_FALSE(room->undoButton->IsInteractable()) << "one question at a time";

    Pexa::DrawConfirmResponse no;
    // The refusal names the opponent, so the refusing words appear in his balloon and not in the
    // local one.
    no.ResponseCode = Pexa::DrawConfirmResponse::DRAW_DONTAGREE;
    no.ConfirmUserId = OPP;
    Deliver(no);
    EXPECT_EQ(room->oppBalloon->Shown(), L("i_dont_agree"));
    EXPECT_FALSE(room->drawButton->IsInteractable()) << "a refused offer is not repeated this game";
    // The game resumes one second after the answer, not with it.
    RunSeconds(1.1);
    EXPECT_FALSE(Board()->isPause);
    EXPECT_EQ(room->State(), State::Playing);
    // The other questions return once this one is answered; only the draw button stays off.
    EXPECT_TRUE(room->undoButton->IsInteractable());

    // The refusal bars just the local player from offering again: the opponent's own offer is
    // still asked.
    Deliver(Pexa::DrawResponse{});
    EXPECT_TRUE(Board()->isPause);
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(DialogText(), L("opponent_request_draw"));
    room->msgDialog->OnYes();
    EXPECT_EQ(room->State(), State::Playing) << "the local agreement alone ends nothing";
    Pexa::DrawConfirmResponse yes;
    yes.ResponseCode = Pexa::DrawConfirmResponse::DRAW_AGREE;
    // This confirms the local yes given above. The message ends the game, while the click only
    // sent the agreement.
    yes.ConfirmUserId = ME;
    Deliver(yes);
    EXPECT_EQ(room->State(), State::Result);
    EXPECT_TRUE(IsShown("HUD/Results/DrawText"));
    EXPECT_EQ(GameButtons(), "011000");
}

TEST_F(OnlineRoomTest, UndoOfOneAndTwoStepsAndARefusal) {
    StartGame(ME);
    PlayStones(3, ME);  // me, opp, me: the opponent to move
    struct Case {
        bool localAsks;
        int answer;  // UNDO_AGREE or UNDO_DONTAGREE
        int step;
        // The stones carry over from row to row: 3 - 1 = 2, the refusal leaves 2, and 2 - 2 = 0.
        size_t stonesAfter;
        const char* meSays;
        // Null where the opponent's balloon is not checked, here after the local refusal.
        const char* oppSays;
    } cases[] = {
        {true, Pexa::UndoConfirmResponse::UNDO_AGREE, 1, 2, "ok_thanks", "i_agree"},
        {false, Pexa::UndoConfirmResponse::UNDO_DONTAGREE, 0, 2, "i_dont_agree", nullptr},
        {false, Pexa::UndoConfirmResponse::UNDO_AGREE, 2, 0, "i_agree", "ok_thanks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.localAsks ? "local" : "opponent") + " asks, step " +
                     std::to_string(c.step));
        if (c.localAsks) {
            room->OnRequestUndoButton();
            EXPECT_FALSE(room->undoButton->IsInteractable());
            ASSERT_TRUE(Dialog());
            room->msgDialog->OnYes();
            EXPECT_EQ(room->meBalloon->Shown(), L("undo_please"));
        } else {
            Deliver(Pexa::UndoResponse{});
            EXPECT_EQ(room->oppBalloon->Shown().find(L("i_want_an_undo")) != std::string::npos, true);
            ASSERT_TRUE(Dialog());
            if (c.answer == Pexa::UndoConfirmResponse::UNDO_AGREE)
                room->msgDialog->OnYes();
            else
                room->msgDialog->OnNo();
        }
        // The board stays held after the dialog is answered, until the server's confirmation has
        // come.
        EXPECT_TRUE(Board()->isPause);
        Pexa::UndoConfirmResponse answer;
        answer.ResponseCode = c.answer;
        answer.UndoStep = static_cast<std::uint8_t>(c.step);
        // Names the side that asked, not the one that answered. This decides which balloon thanks
        // and which one agrees.
        answer.UserIdNeedUndo = c.localAsks ? ME : OPP;
        Deliver(answer);
        EXPECT_EQ(Board()->State.size(), c.stonesAfter);
        // Searched for rather than compared, because the balloon can still hold the request from a
        // moment before.
        EXPECT_NE(room->meBalloon->Shown().find(L(c.meSays)), std::string::npos);
        if (c.oppSays) EXPECT_NE(room->oppBalloon->Shown().find(L(c.oppSays)), std::string::npos);
        RunSeconds(1.1);
        EXPECT_FALSE(Board()->isPause) << "both boards resume a second after any answer";
        RunSeconds(4);  // balloons empty
    }
    EXPECT_EQ(room->Turn(), "me") << "after taking back the opponent's stone and mine, it is my move again";
    EXPECT_FALSE(room->undoButton->IsInteractable()) << "no stone of mine left to take back";
}

TEST_F(OnlineRoomTest, ResignationOnBothSides) {
    StartGame(OPP);
    PlayStones(2, OPP);
    room->OnRequestLoseButton();
    EXPECT_FALSE(room->loseButton->IsInteractable());
    ASSERT_TRUE(Dialog());
    // Saying no sends nothing that needs an answer: the button and the board come back by
    // themselves after a second.
    room->msgDialog->OnNo();
    RunSeconds(1.1);
    EXPECT_TRUE(room->loseButton->IsInteractable());
    EXPECT_FALSE(Board()->isPause);

    room->OnRequestLoseButton();
    room->msgDialog->OnYes();
    EXPECT_EQ(room->meBalloon->Shown(), L("i_surrender"));
    // After the yes the button stays locked while the server's answer is awaited, so a second
    // resignation cannot be sent.
    EXPECT_FALSE(room->loseButton->IsInteractable());
    Pexa::LoseResponse lose;
    lose.LoseUserId = ME;
    Deliver(lose);
    EXPECT_TRUE(IsShown("HUD/Results/LostText"));
    EXPECT_EQ(room->State(), State::Result);
    RunSeconds(5);

    room->OnUserReadyButton();
    Ready(ME, false);
    Ready(OPP, true, ME);
    // The same message object with the other loser; now the win label shows and the surrender is
    // spoken from the opponent's balloon.
    lose.LoseUserId = OPP;
    Deliver(lose);
    EXPECT_TRUE(IsShown("HUD/Results/WinText"));
    EXPECT_EQ(room->oppBalloon->Shown(), L("i_surrender"));
}

TEST_F(OnlineRoomTest, LostConnectionEndsTheGameAndLeadsToTheMenu) {
    StartGame(ME);
    PlayStones(3, ME);
    room->OnRequestUndoButton();  // a question left open when the link goes
    // A close reaches the receiver through its own handler, not as a message, so a frame is run by
    // hand as Deliver would do.
    receiver->OnClose("network");
    RunFrames(1);
    EXPECT_EQ(room->State(), State::Disconnected);
    EXPECT_TRUE(Board()->isPause);
    EXPECT_TRUE(Board()->isLost);
    EXPECT_EQ(GameButtons(), "000000");
    EXPECT_TRUE(Dialog());
    // The open undo question used this same dialog; the notice takes its place, and its yes button
    // disappears.
    EXPECT_EQ(DialogText(), L("you_are_disconnected_from_server"));
    EXPECT_FALSE(room->msgDialog->yes->GetGameObject()->ActiveSelf()) << "a notice, not a question";
    EXPECT_TRUE(room->findingOpponent->ActiveSelf());
    EXPECT_EQ(room->statusText->GetText(), L("connection_lost_game_over"));
    EXPECT_EQ(GomokuOnline::instance()->GetChatHistory(), "");

    // This turn would be valid in a running game: after three stones it is the opponent's move and
    // the crossing is free. Only the closed connection can be the reason it is ignored.
    Turn(OPP, 10, 10);
    EXPECT_EQ(Board()->State.size(), 3u) << "nothing of the room is handled after the close";
    room->msgDialog->OnOK();
    RunSeconds(2);
    EXPECT_EQ(platform::SceneManager::GetActiveScene()->GetName(), "menu");
}

TEST_F(OnlineRoomTest, ChatLinesBothColoursLimitsAndInjectedTags) {
    Match();
    room->OnChatButton();
    EXPECT_TRUE(room->chatField->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(room->chatScrollview->ActiveSelf());
    EXPECT_EQ(room->chatButton->colors.normalColor, GameScreen::PANEL_OPEN_TINT);

    room->OnChatSend("   ");
    EXPECT_EQ(room->chatLimit, 0) << "blanks are neither sent nor counted";
    // The outer spaces are trimmed, but the tags must stay in the text as plain characters.
    room->OnChatSend("  hello <b>there</b>  ");
    Pexa::ChatResponse line;
    line.ResponseCode = 255;
    line.FromUserId = OPP;
    line.Message = "<color=red>red?</color> <sprite=3>";
    Deliver(line);
    line.FromUserId = "someone-else";
    line.Message = "not for us";
    Deliver(line);
    line.FromUserId = OPP;
    // The message still reads "not for us", so the one check below covers this refused code as
    // well as the stranger's line.
    line.ResponseCode = 254;
    Deliver(line);

    // The stored history holds the room's own colour tags, one colour for each side; these are
    // real markup and are looked for in the raw text.
    const std::string rich = GomokuOnline::instance()->GetChatHistory();
    EXPECT_NE(rich.find(std::string("<color=\"") + GomokuOnline::CHAT_COLOR_ME), std::string::npos);
    EXPECT_NE(rich.find(std::string("<color=\"") + GomokuOnline::CHAT_COLOR_OTHER), std::string::npos);
    // PlainText leaves out markup that took effect, so a player's tag found here was shown as
    // characters and not obeyed.
    const std::string shown = room->chatArea->text->PlainText();
    EXPECT_NE(shown.find("[Alice] hello <b>there</b>"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[Bob] <color=red>red?</color> <sprite=3>"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("not for us"), std::string::npos);
    EXPECT_EQ(room->meBalloon->Shown(), "hello <b>there</b>");
    EXPECT_EQ(room->oppBalloon->Shown(), "<color=red>red?</color> <sprite=3>");
    // The balloon takes the other way: it has rich text off for this line, so the tags need no
    // treatment to show as typed.
    EXPECT_FALSE(room->oppBalloon->text->richText);

    // 101 code units go out as their first 100; the sixth send in 5 seconds does nothing.
    room->OnChatSend(std::string(101, 'x'));
    // The bracket in front and the line break behind pin the length: 101 or 99 letters would not
    // match.
    EXPECT_NE(room->chatArea->text->PlainText().find("] " + std::string(100, 'x') + "\n"), std::string::npos);
    // The texts carry their send number: the greeting was the first and the row of x the second,
    // so "5" reaches the limit of five.
    room->OnChatSend("3");
    room->OnChatSend("4");
    EXPECT_TRUE(room->chatField->IsInteractable());
    room->OnChatSend("5");
    EXPECT_EQ(room->chatLimit, 5);
    EXPECT_FALSE(room->chatField->IsInteractable());
    // Emoji share the counter with chat lines, so they are locked together.
    EXPECT_FALSE(room->emojiButtons[0]->IsInteractable());
    room->OnChatSend("6");
    EXPECT_EQ(room->chatArea->text->PlainText().find("] 6"), std::string::npos);
    // The count goes back to zero after five seconds and the field opens again.
    RunSeconds(5.1);
    EXPECT_EQ(room->chatLimit, 0);
    EXPECT_TRUE(room->chatField->IsInteractable());

    // A line far over the server's limit is cut, and the balloon keeps its shape.
    line.ResponseCode = 255;
    line.Message = std::string(10000, 'y');
    Deliver(line);
    // The two searches together fix the cut at 255 characters: a run of 255 is found, a run of 256
    // is not.
    EXPECT_EQ(room->chatArea->text->PlainText().find(std::string(256, 'y')), std::string::npos);
    EXPECT_NE(room->chatArea->text->PlainText().find(std::string(255, 'y')), std::string::npos);
    // The bound is three lines of the greatest length plus the two line breaks between them.
    EXPECT_LE(platform::utf8::Utf16Length(room->oppBalloon->Shown()),
              BalloonMessage::MAX_SHOWN_UNITS * 3 + 2);
}

TEST_F(OnlineRoomTest, BalloonQueuesThreeLinesAndDropsTheOldestEveryThreeSeconds) {
    BalloonMessage* b = room->meBalloon;
    b->AddMessage("one");
    EXPECT_EQ(b->Shown(), "one");
    b->AddMessage("two");
    // Two lines end with a line break and three do not, so these comparisons are exact about the
    // last character.
    EXPECT_EQ(b->Shown(), "one\ntwo\n");
    b->AddMessage("three");
    b->AddMessage("four");
    // The fourth line is kept but not shown; it must wait for a place among the three.
    EXPECT_EQ(b->Shown(), "one\ntwo\nthree");
    RunSeconds(3.05);
    // The oldest line has gone, which lets "four" move into view.
    EXPECT_EQ(b->Shown(), "two\nthree\nfour");
    // 9.1 seconds in all cover the drops at 3, 6 and 9 seconds, which leaves only the last line.
    RunSeconds(6.05);
    EXPECT_EQ(b->Shown(), "four");
    RunSeconds(5);
    EXPECT_EQ(b->Shown(), "") << "the last line fades and the balloon hides";
}

// The ready panel with the chat open and both balloons at their tallest, on every screen
// shape: its buttons stay on the screen and nothing shown of the chat or the balloons covers
// them; the transcript keeps a few lines. Where it all does not fit (4:3 portrait), the open
// chat folds the balloons away, and they come back when it closes.
TEST_F(OnlineRoomTest, ReadyPanelStaysClearOfTheOpenChatAndTheBalloonsOnEveryShape) {
    Match();
    ASSERT_TRUE(room->readyField->ActiveSelf());
    room->OnChatButton();
    // Three long lines fill each balloon to the most it shows, which is the hardest case for the
    // layout.
    for (BalloonMessage* b : {room->meBalloon, room->oppBalloon})
        for (int i = 0; i < 3; ++i) b->AddMessage("One more game? This time I take black and you open.");
    auto rectOf = [](platform::Component* c) {
        return c->GetComponent<platform::RectTransform>()->ScreenRect();
    };
    // Width and height come out negative when the rectangles lie apart. An overlap counts only
    // beyond 1.5 pixels in both directions, so touching edges and rounding do not fail the test.
    auto overlap = [](platform::Rect a, platform::Rect b) {
        float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        return w > 1.5f && h > 1.5f;
    };
    const std::pair<int, int> shapes[] = {{750, 1334},  {1334, 750},  {768, 1024},  {1024, 768},
                                          {1536, 2048}, {2048, 1536}, {1080, 2340}, {2340, 1080}};
    for (auto [width, height] : shapes) {
        std::string error;
        // Fatal on failure, since every rectangle measured afterwards would still belong to the
        // previous size.
        ASSERT_TRUE(platform::Runtime::GetBackend()->Resize(width, height, error)) << error;
        RunFrames(2);
        ASSERT_EQ(platform::Screen::Width(), width);
        const std::string shape = std::to_string(width) + "x" + std::to_string(height);
        const std::pair<const char*, platform::Rect> panel[] = {
            {"the ready panel", room->readyField->GetComponent<platform::RectTransform>()->ScreenRect()},
            {"the ready button", rectOf(room->userReadyButton)},
            {"the new-opponent button", rectOf(room->switchButton)},
            {"the rule toggle", rectOf(room->blockedRule)}};
        const std::pair<const char*, platform::Rect> over[] = {
            {"the chat field", rectOf(room->chatField)},
            {"the send button", rectOf(room->chatSendButton)},
            {"the transcript", room->chatScrollview->GetComponent<platform::RectTransform>()->ScreenRect()},
            {"my balloon", room->meBalloon->balloon->ScreenRect()},
            {"the opponent's balloon", room->oppBalloon->balloon->ScreenRect()}};
        // In the same order as `over`, because index i is used for both. A folded balloon still
        // has a rectangle but covers nothing, so it is left out of the overlap check.
        const bool shown[] = {true, true, true,
                              room->meBalloon->balloon->GetGameObject()->ActiveInHierarchy(),
                              room->oppBalloon->balloon->GetGameObject()->ActiveInHierarchy()};
        for (const auto& [what, r] : panel) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height)
                << shape << ": " << what << " leaves the screen";
            for (size_t i = 0; i < std::size(over); ++i)
                EXPECT_FALSE(shown[i] && overlap(r, over[i].second))
                    << shape << ": " << over[i].first << " covers " << what;
        }
        // Portrait shapes only. The least height grows with the width: 160 at 750, and 160 * 1080
        // / 750 = 230.4 at 1080, less one pixel for rounding. Entry 2 of `over` is the transcript.
        if (width < height)
            EXPECT_GE(over[2].second.height, 160.0f * width / 750 - 1)
                << shape << ": the transcript is too short";
    }

    std::string error;
    // Back to the 4:3 portrait shape, where the open chat has to fold the balloons away.
    ASSERT_TRUE(platform::Runtime::GetBackend()->Resize(768, 1024, error)) << error;
    RunFrames(2);
    EXPECT_FALSE(room->meBalloon->balloon->GetGameObject()->ActiveInHierarchy());
    // The second press closes the chat. Only frames are run here, not seconds, because the
    // balloons would also hide once their lines ran out.
    room->OnChatButton();
    RunFrames(1);
    EXPECT_TRUE(room->meBalloon->balloon->GetGameObject()->ActiveInHierarchy());
    EXPECT_TRUE(room->oppBalloon->balloon->GetGameObject()->ActiveInHierarchy());
}

TEST_F(OnlineRoomTest, EmojiSentClosesThePanelReceivedLeavesIt) {
    Match();
    room->OnEmojiButton();
    EXPECT_TRUE(room->emojiContainer->ActiveSelf());
    EXPECT_EQ(room->emojiButton->colors.normalColor, GameScreen::PANEL_OPEN_TINT);
    // Fetched by its scene path and pressed through onClick, so the wiring of the real button is
    // checked along with the handler.
    platform::GameObject* seven = platform::SceneManager::FindByPath("HUD/Room/EmojiBoard/Emoji7");
    ASSERT_NE(seven, nullptr);
    seven->GetComponent<platform::Button>()->onClick.Invoke();
    EXPECT_FALSE(room->emojiContainer->ActiveSelf());
    EXPECT_EQ(room->meBalloon->Shown(), "<sprite=7>");
    // An emoji uses up one of the sends that chat lines are counted against.
    EXPECT_EQ(room->chatLimit, 1);
    EXPECT_EQ(GomokuOnline::instance()->GetChatHistory(), "") << "emoji stay out of the transcript";

    room->OnEmojiButton();
    Pexa::EmojiChatResponse e;
    // For a received emoji the response code is the number of the picture: 12 shows sprite 12.
    e.ResponseCode = 12;
    e.FromUserId = OPP;
    Deliver(e);
    EXPECT_EQ(room->oppBalloon->Shown(), "<sprite=12>");
    EXPECT_TRUE(room->emojiContainer->ActiveSelf());
    e.ResponseCode = 3;
    // A sender who is neither player is ignored, so the balloon keeps the emoji it had.
    e.FromUserId = "stranger";
    Deliver(e);
    EXPECT_EQ(room->oppBalloon->Shown(), "<sprite=12>");
    RunSeconds(5);
    EXPECT_EQ(room->oppBalloon->Shown(), "");
}

TEST_F(OnlineRoomTest, BadInputIsRefusedAndTheBoardStaysConsistent) {
    // A match with an empty id is not a match; an empty name shows as "?".
    Pexa::MatchRoomResponse m;
    m.ResponseCode = Pexa::MatchRoomResponse::MATCHED_OPPONENT;
    m.MeChess = 1;
    // OpponentId was left empty, and the room must stay in Waiting although the code says matched.
    Deliver(m);
    EXPECT_EQ(room->State(), State::Waiting);
    Match(1, "", "ZZZ");
    EXPECT_EQ(room->State(), State::Matched);
    EXPECT_EQ(room->opponentName->GetText(), "?");
    EXPECT_FALSE(room->oppCountry->GetGameObject()->ActiveSelf()) << "no flag for an unknown code";

    // Answers to questions never asked.
    Pexa::UndoConfirmResponse undo;
    undo.ResponseCode = 1;
    undo.UndoStep = 1;
    undo.UserIdNeedUndo = OPP;
    // No undo or draw was asked for, so these answers have nothing to settle and must leave the
    // room Matched.
    Deliver(undo);
    Pexa::DrawConfirmResponse draw;
    draw.ResponseCode = 1;
    draw.ConfirmUserId = OPP;
    Deliver(draw);
    Deliver(Pexa::DrawResponse{});
    EXPECT_FALSE(Dialog()) << "a draw offer outside a game is not asked";
    EXPECT_EQ(room->State(), State::Matched);

    StartGame(ME);
    Turn(ME, 7, 7);
    // If it were accepted, its step of 1 would take the only stone off and leave the board empty.
    Deliver(undo);  // still no question
    EXPECT_EQ(Board()->State.size(), 1u);
    // Turns off the board, on a taken crossing, or by somebody else.
    Turn(OPP, 15, 3);
    Turn(OPP, 7, 7, Pexa::TurnResponse::WIN);
    Turn("stranger", 1, 1);
    EXPECT_EQ(Board()->State.size(), 1u);
    EXPECT_EQ(room->State(), State::Playing) << "a refused winning turn ends nothing";
    // The refused turns did not pass the move on either: the opponent can still answer properly.
    EXPECT_EQ(room->Turn(), "opponent");

    // A leave naming nobody here changes nothing; after our own leave nothing is handled.
    Pexa::LeaveRoomResponse leave;
    leave.UserUd = "stranger";
    Deliver(leave);
    EXPECT_EQ(GomokuOnline::Opponent.Id, OPP);
    EXPECT_EQ(room->State(), State::Playing);
    leave.UserUd = ME;
    receiver->OnHandleMessage(leave);  // the menu loads at the end of this frame
    Pexa::TurnResponse late;
    late.ResponseCode = 1;
    late.UserId = OPP;
    late.TurnX = late.TurnY = 8;
    // Handed over directly in the same frame, while the old scene still stands. Deliver would run
    // a frame and load the menu first, and then the receiver's own refusal would not be tested.
    receiver->OnHandleMessage(late);
    EXPECT_EQ(Board()->State.size(), 1u) << "a message for the room just left";
    RunSeconds(2);
    EXPECT_EQ(platform::SceneManager::GetActiveScene()->GetName(), "menu");
}

TEST_F(OnlineRoomTest, InvitationCompletedDuringTheSceneShowsTheReadyOpponent) {
    // A known opponent at scene start (the invitation completed in the menu): nothing is asked
    // for, the ready mark and the rule come from the record.
    GomokuOnline::Opponent = OnlinePlayer{OPP, "Carol", 0, "JP", true};
    GomokuOnline::BlockedRule = true;
    GomokuOnline::MeChess = 2;
    // This replaces the scene opened by SetUp, so `room` and `receiver` must not be used from here
    // on; `again` is the new scene's room.
    ASSERT_TRUE(platform::SceneManager::LoadSceneNow("game"));
    RunFrames(2);
    GameScreen* again = platform::FindObjectOfType<GameReceiver>()->game;
    EXPECT_EQ(again->State(), State::Matched);
    EXPECT_TRUE(again->opponentOK->ActiveSelf());
    EXPECT_TRUE(again->blockedRule->IsOn());
    EXPECT_FALSE(again->blockedRule->IsInteractable());
    EXPECT_EQ(again->opponentName->GetText(), "Carol");
    EXPECT_EQ(Board()->meChess, ChessGroup::Blue);
    // The fixture resets the opponent but not these two static values, so the test puts them back
    // itself.
    GomokuOnline::BlockedRule = false;
    GomokuOnline::MeChess = 1;
}

}  // namespace

namespace {

using OfflineInvitationTest = GameSceneTest;

// During an offline game an invitation is asked in the game scene; a room gone after the yes
// shows the notice; a completed invitation brings the scene back as the online room.
TEST_F(OfflineInvitationTest, AskedDuringAnOfflineGameAndAcceptedIntoTheRoom) {
    // This fixture is the plain scene one without the online setup, so the player records are
    // filled in here.
    GomokuOnline::Me = OnlinePlayer{ME, "Alice", 0, "VN", false};
    GomokuOnline::Opponent = OnlinePlayer{};
    StartScene(ChessMode::TwoPlayer);
    RunSeconds(1.1);
    // The receiver exists in an offline game too, which is how an invitation can reach the player
    // there.
    auto* receiver = platform::FindObjectOfType<GameReceiver>();
    GameScreen* room = receiver->game;
    EXPECT_EQ(room->State(), State::Offline);
    EXPECT_FALSE(room->readyField->ActiveSelf());
    EXPECT_FALSE(room->findingOpponent->ActiveSelf());

    Pexa::InviteJoinRoomResponse invite;
    invite.InviterName = "Carol";
    receiver->OnHandleMessage(invite);
    RunFrames(1);
    ASSERT_TRUE(room->inviteDialog->ActiveSelf());
    EXPECT_TRUE(Board()->isPause) << "the question holds the board";
    platform::SceneManager::FindByPath("Dialogs/InviteJoinRoomDialog/Frame/YesButton")
        ->GetComponent<platform::Button>()
        ->onClick.Invoke();

    Pexa::AnswerJoinRoomResponse gone;
    // The room was gone by the time the yes arrived: the question closes and the notice opens in
    // its place.
    gone.ResponseCode = Pexa::AnswerJoinRoomResponse::FAIL;
    receiver->OnHandleMessage(gone);
    RunFrames(1);
    EXPECT_FALSE(room->inviteDialog->ActiveSelf());
    EXPECT_TRUE(room->roomNotAvailableDialog->ActiveSelf());

    Pexa::MatchRoomResponse done;
    done.ResponseCode = Pexa::MatchRoomResponse::INVITATION_COMPLETE;
    done.MeChess = 2;
    done.OpponentId = OPP;
    done.OpponentName = "Carol";
    receiver->OnHandleMessage(done);
    // Checked before any frame runs. The old receiver stops listening at once, so messages that
    // arrive while the scene reloads are not handled by the scene being left.
    EXPECT_TRUE(receiver->dontReceiveEvent);
    EXPECT_EQ(BoardManager::chessMode, ChessMode::Online);
    RunSeconds(1);
    // The reload made new objects, so the receiver and the room are looked up again; the old
    // pointers are of no use.
    auto* reloaded = platform::FindObjectOfType<GameReceiver>();
    EXPECT_FALSE(reloaded->dontReceiveEvent) << "a new scene, listening again";
    GameScreen* online = reloaded->game;
    // The new scene opens with the opponent already in place, taken from the records the
    // invitation filled in.
    EXPECT_EQ(online->State(), State::Matched);
    EXPECT_EQ(online->opponentName->GetText(), "Carol");
    EXPECT_EQ(Board()->meChess, ChessGroup::Blue);
    // Static values again, put back so that later tests do not start with Carol in the room.
    GomokuOnline::Opponent = OnlinePlayer{};
    GomokuOnline::MeChess = 1;
}

}  // namespace
