// The game scene: the board, the HUD and the dialogs of a match.
//
// Stable object paths (scripted driver, tests):
//   BoardCameraRig                       moves the view clear of the ad banner (BoardBannerFit)
//   BoardCameraRig/BoardCamera           board camera (CameraConfig)
//   Board                                BoardManager, board picture, board collider
//     Board/Stones/RedSampler, Board/Stones/BlueSampler   stone templates (inactive)
//     Board/Stones/LastMoveMark          mark on the newest stone
//   Background/{Lower, Upper}            cloth above and below the board (Background/Picture in landscape)
//   HUD                                  UIManager
//   HUD/TopPanel/{Avatar, Avatar/Flash, Stone, Name, Clock, Score, GoldRow/Gold}     opponent
//   HUD/Bottom                           rises above the ad banner (AdmobAffectedObject)
//   HUD/Bottom/BottomPanel/{Avatar, Avatar/Flash, Stone, Name, Clock, Score, GoldRow/Gold}  local player
//   HUD/Bottom/BottomBar/{SettingsButton, UndoButton, BackButton, RestartButton}
//   HUD/Bottom/BottomBar/{SearchButton, DrawButton, ResignButton, ChatButton, EmojiButton}  online only
//   HUD/Bottom/ReviewBar/{Caption, ReplayButton, NextButton}
//   HUD/Bottom/ReviewRest                where the review bar rests
//   HUD/Results/{WinText, LostText, DrawText}
//   Dialogs/SelectOpponent/Frame/Opponent0 … Opponent5     (Avatar, Name, Level inside each)
//   Dialogs/MsgDialog/Frame/{Title, Content, YesButton, NoButton, OkButton}
//   Dialogs/MsgText/{Background, Text}
//   Dialogs/RateDialog/Frame/{YesButton, NoButton, NeverButton}
//   Dialogs/GestureGuideDialog/Frame/OkButton
//   Dialogs/{InviteJoinRoomDialog, RoomNotAvailableDialog}/...   (see scenes/ui/OnlineDialogs.h)
//   Dialogs/OptionsDialog/Frame/...      (see scenes/ui/CommonDialogs.h)
//   HUD/Room/{FindingOpponent, ReadyField, BlockedRuleBadge, MeBalloon, OppBalloon,
//            ChatScrollView, ChatField, ChatField/SendButton, EmojiBoard/Emoji0 … Emoji19}   online room
//   HUD/Room/ReadyField/{Hint, BlockedRule, ReadyButton, SwitchButton}
//   HUD/{TopPanel, Bottom/BottomPanel}/{Flag, Avatar/ReadyMark}                                online room
//   GameReceiver                         handler of the server's messages (GameReceiver)
//   Audio                                AudioManager with one source per effect
//   ScriptedGestures                     feeds the gestures of the commands below
//
//   HUD/Bottom/BottomBar/HintButton      single player only
//   HUD/Bottom/ReviewBar/{Curve, AnalyseButton, Progress/StopButton, MoveText, DetailText, LineButton,
//                         FirstButton, BackButton, ForwardButton, LastButton}      the analysis review
//   HUD/Review                           ReviewController; the ghost stones' numbers
//   HUD/Hint                             HintAdvisor (single player)
//   HUD/ResultCard/{Celebration, Near, Across}   the result over the board (ResultCard); the labels
//                                        in HUD/Results keep its state and timing, undrawn
//   Board/Stones/WinLine/Ring0 …         rings round the winning line (WinLineMarks)
//
// Scripted-driver additions: `crossing X Y`, `pinch DELTA`, `pan DX DY`, `waitcomputer`; properties of
// Board: stones, toMove, whoMoveFirst, isPause, isLost, isReviewing, cameraSize, lastStone; of HUD:
// hudEnabled, meTime, oppTime.
#include "online/GameReceiver.h"
#include "online/GameScreen.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "records/ReviewSession.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ResultCard.h"
#include "scenes/game/ScriptedGestures.h"
#include "scenes/ui/CommonDialogs.h"
#include "scenes/ui/OnlineDialogs.h"
#include "scenes/ui/Widgets.h"
#include "shell/AudioManager.h"

namespace {

void BuildGameScene(platform::LoadedScene&) {
    using namespace game_scene;
    RegisterScriptCommands();
    RegisterReviewScriptCommands();
    ScriptedGestures::CreateFeeder();
    // A match opened from the record list: the scene shows it finished, in review.
    std::optional<records::MatchRecord> opened = records::ReviewSession::TakePending();
    // Restart from an opened match reloads the scene: it opens the same match again.
    if (!opened && BoardManager::chessMode == ChessMode::Review) {
        if (records::MatchRecord* current = records::ReviewSession::Current())
            opened = *current;
        else
            BoardManager::chessMode = ChessMode::SinglePlayer;
    }
    if (opened) BoardManager::chessMode = ChessMode::Review;
    Layout layout = CurrentLayout();

    // The board first: its start-up (the first mover) runs before the controller's.
    BoardWorld world = BuildBoardWorld(layout);

    platform::GameObject* audio = platform::GameObject::Create("Audio");
    audio->AddComponent<AudioManager>()->CreateDefaultSources();

    platform::Canvas* hudCanvas = ui::MakeCanvas("HUD", 1);
    UIManager* controller = hudCanvas->AddComponent<UIManager>();
    Hud hud = BuildHud(layout, controller, hudCanvas);

    platform::Canvas* dialogCanvas = ui::MakeCanvas("Dialogs", 2);
    platform::Transform* dialogs = dialogCanvas->GetTransform();
    controller->selectOpponentDialog = BuildOpponentPicker(dialogs);
    controller->gestureGuideDialog = ui::BuildGestureGuideDialog(dialogs);
    controller->optionDialog =
        ui::BuildOptionsDialog(dialogs, static_cast<int>(world.board->BoardSprite.size()));
    controller->rateDialog = ui::BuildRateDialog(dialogs);
    controller->msgDialog = ui::BuildMsgDialog(dialogs);
    GameScreen* room = BuildOnlineRoom(layout, hud, hudCanvas, dialogs);
    room->msgDialog = controller->msgDialog;
    // Invitations reach the player in every mode of the game scene.
    InviteJoinRoomDialog* invite = ui::BuildInviteJoinRoomDialog(dialogs);
    room->inviteDialog = invite->GetGameObject();
    room->roomNotAvailableDialog = ui::BuildRoomNotAvailableDialog(dialogs)->GetGameObject();
    room->onInvitation = [invite](const std::string& inviterName) { invite->Show(inviterName); };
    platform::GameObject::Create("GameReceiver")->AddComponent<GameReceiver>()->game = room;
    // The toast ("fighting") sits over the board's centre: it must not swallow taps.
    MsgText* toast = ui::BuildMsgText(dialogs);
    if (toast->text) toast->text->raycastTarget = false;
    if (toast->background) toast->background->raycastTarget = false;

    controller->winText = hud.winText;
    controller->lostText = hud.lostText;
    controller->drawText = hud.drawText;
    controller->resultObject = hud.resultObject;
    controller->me = hud.me;
    controller->opponent = hud.opponent;
    controller->bottomButton = hud.bottomButton;
    controller->matchReviewBar = hud.reviewBar;

    hud.resultCard->AttachBoard(world.board);
    hud.review->board = world.board;
    hud.review->ghosts->board = world.board;
    hud.review->cameraConfig = world.cameraConfig;
    hud.review->opening = std::move(opened);
    if (hud.hint) {
        hud.hint->board = world.board;
        hud.hint->ghosts->board = world.board;
    }
}

const bool registered = (platform::SceneManager::Register("game", BuildGameScene), true);

}  // namespace
