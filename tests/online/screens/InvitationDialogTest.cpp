// The menu's invitation dialog and the receiver's dispatch, fed messages in process (no
// server): the queue, the silencing switch, the room-gone notice, hostile inviter names.
#include "board/BoardManager.h"
#include "data/LanguageManager.h"
#include "online/HomeReceiver.h"
#include "online/InviteJoinRoomDialog.h"
#include "online/messages/Messages.h"
#include "scenes/ui/OnlineDialogs.h"
#include "scenes/ui/Widgets.h"
#include "shell/AudioManager.h"
#include "shell/ZervLoader.h"
#include "tests/online/screens/ScreensFixture.h"

namespace screens_test {
namespace {

constexpr const char* INVITE = "Canvas/Dialogs/InviteJoinRoomDialog";
constexpr const char* ROOM_GONE = "Canvas/Dialogs/RoomNotAvailableDialog";

class InvitationDialogTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        WriteOfflineConfig(9);
        StartApp();
        receiver = At("Menu")->GetComponent<HomeReceiver>();
        dialog = At(INVITE)->GetComponent<InviteJoinRoomDialog>();
    }
    void Invite(const std::string& name) {
        Pexa::InviteJoinRoomResponse m;
        m.InviterName = name;
        receiver->OnHandleMessage(m);
    }
    void Answer(int code) {
        Pexa::AnswerJoinRoomResponse m;
        m.ResponseCode = code;
        receiver->OnHandleMessage(m);
    }
    int Sounds() {
        return AudioManager::instance()->_au[static_cast<int>(AudioListing::New_Message)]->PlayCount();
    }
    std::string Question() { return TextAt(std::string(INVITE) + "/Frame/Message"); }

    HomeReceiver* receiver = nullptr;
    InviteJoinRoomDialog* dialog = nullptr;
};

TEST_F(InvitationDialogTest, InvitationsQueueOnePerDeclineUntilSilenced) {
    int sounds = Sounds();
    Invite("Ann");
    Invite("Bob");
    Invite("Cid");
    EXPECT_EQ(Sounds(), sounds + 3);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(Question(), "Ann invites you to a game. Join?");
    Press(std::string(INVITE) + "/Frame/NoButton");
    EXPECT_EQ(Question(), "Bob invites you to a game. Join?");
    EXPECT_TRUE(dialog->yes->IsInteractable());
    Press(std::string(INVITE) + "/Frame/DontShow");
    Press(std::string(INVITE) + "/Frame/NoButton");
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(dialog->inviteList.empty());  // Cid is declined unseen
    Invite("Dan");                            // silenced: nothing, not even the sound
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(Sounds(), sounds + 3);
    EXPECT_TRUE(dialog->inviteList.empty());
}

TEST_F(InvitationDialogTest, AnAcceptedRoomThatIsGoneShowsTheNotice) {
    Invite("Ann");
    Press(std::string(INVITE) + "/Frame/YesButton");
    EXPECT_TRUE(dialog->IsShown());  // waits for the server, both buttons off
    EXPECT_FALSE(dialog->yes->IsInteractable());
    EXPECT_FALSE(dialog->no->IsInteractable());
    Answer(Pexa::AnswerJoinRoomResponse::SUCCESS);  // ignored
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(At(ROOM_GONE)->ActiveSelf());
    Answer(Pexa::AnswerJoinRoomResponse::FAIL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(At(ROOM_GONE)->ActiveSelf());
    Press(std::string(ROOM_GONE) + "/Frame/OkButton");
    EXPECT_FALSE(At(ROOM_GONE)->ActiveSelf());
}

TEST_F(InvitationDialogTest, InviterNamesAreShownLiterallyAndCut) {
    struct Case {
        std::string name;
        std::string question;
    };
    const Case cases[] = {
        {"<color=red>Eve</color>", "<color=red>Eve</color> invites you to a game. Join?"},
        {"{0}|x", "{0}|x invites you to a game. Join?"},
        {"", "A player invites you to a game. Join?"},
        {"   ", "A player invites you to a game. Join?"},
        {std::string(10000, 'z'),
         std::string(InviteJoinRoomDialog::MAX_NAME_CHARACTERS, 'z') + "… invites you to a game. Join?"},
        {"Zoë\r\nNew", "Zoë  New invites you to a game. Join?"},
    };
    EXPECT_FALSE(dialog->message->richText);
    for (const Case& c : cases) {
        Invite(c.name);
        EXPECT_EQ(Question(), c.question);
        Press(std::string(INVITE) + "/Frame/NoButton");
    }
}

TEST_F(InvitationDialogTest, ACompletedInvitationEntersTheOnlineRoomWhateverItsCode) {
    Pexa::MatchRoomResponse m;
    m.ResponseCode = Pexa::MatchRoomResponse::MATCHED_OPPONENT;
    m.OpponentId = "u-42";
    m.OpponentName = "Ann";
    m.OpponentCountryCode = "KR";
    m.OpponentFbId = 77;
    m.OpponentReady = 1;
    m.MeChess = 2;
    m.BlockedRule = 1;
    BoardManager::chessMode = ChessMode::SinglePlayer;
    receiver->OnHandleMessage(m);
    EXPECT_EQ(BoardManager::chessMode, ChessMode::Online);
    EXPECT_EQ(GomokuOnline::Opponent.Id, "u-42");
    EXPECT_EQ(GomokuOnline::Opponent.Name, "Ann");
    EXPECT_EQ(GomokuOnline::Opponent.CountryCode, "KR");
    EXPECT_EQ(GomokuOnline::Opponent.FbId, 77);
    EXPECT_TRUE(GomokuOnline::Opponent.IsReady);
    EXPECT_EQ(GomokuOnline::MeChess, 2);
    EXPECT_TRUE(GomokuOnline::BlockedRule);
    EXPECT_TRUE(Pump([] { return SceneManager::GetActiveScene()->GetName() == "game"; }));
}

// The same dialogs built into the game scene hold the board while they ask, and give it back
// as it was once the last question is answered, however many arrived meanwhile.
TEST_F(InvitationDialogTest, InTheGameSceneTheQuestionHoldsTheBoard) {
    BoardManager::chessMode = ChessMode::TwoPlayer;
    ZervLoader::LoadScene(Scene::game);
    ASSERT_TRUE(
        Pump([] { return SceneManager::GetActiveScene()->GetName() == "game" && BoardManager::instance; }));
    PumpGameSeconds(1);
    platform::Transform* layer = ui::MakeCanvas("InviteTest", 50)->GetTransform();
    InviteJoinRoomDialog* invite = ui::BuildInviteJoinRoomDialog(layer);
    InviteJoinRoomMessageDialog* notice = ui::BuildRoomNotAvailableDialog(layer);
    Runtime::RunFrame();
    BoardManager* board = BoardManager::instance;
    for (bool heldBefore : {false, true}) {
        SCOPED_TRACE(heldBefore ? "board held before" : "board free before");
        board->isPause = heldBefore;
        invite->Show("Ann");
        invite->Show("Bob");
        EXPECT_TRUE(board->isPause);
        invite->OnNo();  // Bob is asked now: still held
        EXPECT_TRUE(board->isPause);
        invite->OnNo();
        EXPECT_EQ(board->isPause, heldBefore);

        invite->Show("Cid");
        invite->OnYes();
        EXPECT_TRUE(board->isPause);
        invite->Hide();  // the room is gone: the notice takes over, then gives the board back
        notice->GetGameObject()->SetActive(true);
        notice->OnOKButton();
        EXPECT_EQ(board->isPause, heldBefore);
    }
}

TEST_F(InvitationDialogTest, TheStatusCaptionFollowsALanguageChange) {
    EXPECT_EQ(TextAt("Canvas/Main/OnlineButton/Label"), "Offline");
    LanguageManager::instance()->OnLanguageChanged(LanguageType::ru);
    Runtime::RunFrame();
    EXPECT_EQ(TextAt("Canvas/Main/OnlineButton/Label"), "Нет связи");
    EXPECT_EQ(Home()->CaptionKey(), "disconnected");
}

}  // namespace
}  // namespace screens_test
