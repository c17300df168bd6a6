#pragma once
// The controller of the online room in the game scene: the opponent's presentation, the ready
// panel, the room's game buttons and the flow from matching to the end of each game; the
// negotiation of draws, undos and resignations; chat and emoji. In offline games it only
// hides the online controls. Server messages reach it through GameReceiver.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

class BalloonMessage;
class ChatMessageArea;
class MsgDialog;
enum class LocalResult;

class GameScreen : public platform::Component {
public:
    static constexpr float NEW_GAME_PAUSE = 3;
    static constexpr float RULE_CHANGE_PAUSE = 2;
    static constexpr float FIND_BUTTON_SECONDS = 10;
    static constexpr int CHAT_LIMIT = 5;
    static constexpr float CHAT_WINDOW_SECONDS = 5;
    static constexpr size_t CHAT_MAX_UNITS = 100;  // UTF-16 code units of one sent line
    static constexpr int CHAT_CODE = 255;
    static constexpr platform::Color PANEL_OPEN_TINT = platform::Color::FromBytes(210, 142, 56, 255);

    // What the room is doing, as the player sees it (scripts and tests read it).
    enum class RoomState { Offline, Waiting, Matched, Ready, Playing, Result, Disconnected };

    // Opponent and colours.
    platform::Text* opponentName = nullptr;
    platform::RawImage* meCountry = nullptr;
    platform::RawImage* oppCountry = nullptr;
    platform::Image* meChess = nullptr;
    platform::Image* opponentChess = nullptr;
    platform::SpritePtr whiteChessSprite;
    platform::SpritePtr blackChessSprite;
    platform::TexturePtr defaultAvatar;
    platform::RawImage* opponentAvatar = nullptr;
    platform::GameObject* findingOpponent = nullptr;
    platform::Text* statusText =
        nullptr;  // the label inside findingOpponent (its key changes when the link is lost)
    // Ready panel.
    platform::GameObject* readyField = nullptr;
    platform::Toggle* blockedRule = nullptr;
    platform::Button* userReadyButton = nullptr;
    platform::Button* switchButton = nullptr;
    platform::GameObject* userOK = nullptr;
    platform::GameObject* opponentOK = nullptr;
    platform::GameObject* blockedRuleObject = nullptr;
    // Game buttons.
    platform::Button* undoButton = nullptr;
    platform::Button* chatButton = nullptr;
    platform::Button* drawButton = nullptr;
    platform::Button* loseButton = nullptr;
    platform::Button* findButton = nullptr;
    platform::Button* emojiButton = nullptr;
    // Chat and emoji.
    BalloonMessage* meBalloon = nullptr;
    BalloonMessage* oppBalloon = nullptr;
    platform::InputField* chatField = nullptr;
    platform::Button* chatSendButton = nullptr;  // submits the field, as Enter does
    platform::GameObject* chatScrollview = nullptr;
    ChatMessageArea* chatArea = nullptr;
    platform::GameObject* emojiContainer = nullptr;
    std::vector<platform::Button*> emojiButtons;  // disabled while the send limit is reached
    // Dialogs.
    platform::GameObject* inviteDialog = nullptr;
    platform::GameObject* roomNotAvailableDialog = nullptr;
    MsgDialog* msgDialog = nullptr;

    bool IsFirstPlay = true;
    bool IsWaitingForNewGame = false;
    int chatLimit = 0;

    // Online match flow.
    void SetGameButton(bool enable);
    void OnWaitForOpponent(std::uint8_t meChessValue);
    void OnOpponentJoined(const std::string& opponentId, const std::string& name, std::uint8_t meChessValue);
    void OnOpponentLeft(const std::string& opponentId);
    void OnUserReady(const std::string& userId, const std::string& userIdTurnFirst, bool isReady, bool rule);
    void OnTurn(int x, int y, const std::string& userId, int turnCode);
    void OnUserReadyButton();
    void OnChangeOpponentButton();
    void OnFindOpponentButton();
    void OnBlockedRule(bool) {}
    // The connection is gone: the game ends where it stands and the notice leads to the menu.
    void OnConnectionLost();

    // Draw, undo and resignation.
    void OnRequestLoseButton();
    void OnRequestDrawButton();
    void OnRequestUndoButton();
    void OnUserRequestLose(const std::string& userId);
    void OnOpponentRequestDraw();
    void OnOpponentDraw(bool confirmed);
    void OnOpponentRequestUndo();
    void OnUndo(const std::string& userIdNeedUndo, bool confirmed, int step);
    // Whether a draw / undo question of either side is open (answers without one are refused).
    bool IsDrawAsked() const { return drawAsked; }
    bool IsUndoAsked() const { return undoAsked; }

    // Chat and emoji.
    void OnChatButton();
    void OnChatSend(const std::string& message);
    void OnEmojiButton();
    void OnEmojiSend(int emojiIndex);
    void OnOpponentMessage(const std::string& message);
    void OnOpponentEmoji(int emojiIndex);

    // Invitations during a game: the scene's invitation dialog asks (onInvitation shows it).
    std::function<void(const std::string&)> onInvitation;
    void OnInviteJoinRoom(const std::string& inviterName);
    void OnRoomNotAvailable();

    RoomState State() const { return state; }
    // When the newest relayed stone went onto the board (monotonic clock, nanoseconds; 0 before
    // the first): the latency bench compares it with the mover's tap.
    long long LastStoneNanos() const { return lastStoneNanos; }
    static const char* StateName(RoomState s);
    // Whose move it is: "me", "opponent" or "none" outside a running game.
    std::string Turn() const;

protected:
    void Start() override;
    // Outside a running game the board stays held, whatever dialog closed in the meantime.
    void Update() override;

private:
    platform::Task _WaitToNewGame(float waitingSecond);
    platform::Task _WaitToReady(std::string userId, std::string userIdTurnFirst, bool rule);
    platform::Task _CountDownToEnableFindButton();
    platform::Task _CountDownSendChat();

    void SetColours(std::uint8_t meChessValue);
    void ShowFlag(platform::RawImage* flag, const std::string& countryCode);
    void ShowOpponentAvatar();
    void EndGameButtons();
    // Every decided game of the room lands in the record list (RecordKeeper).
    void KeepOnlineRecord(LocalResult result);
    void ResumeBoard();
    void Say(BalloonMessage* balloon, const char* key);
    void SetPanelTint(platform::Button* button, bool open);
    void SetState(RoomState s);
    bool IsShown(const platform::GameObject* o) const;
    static void Show(platform::GameObject* o, bool shown);
    static void Enable(platform::Selectable* s, bool enabled);

    void CloseOpenQuestion();
    void RefreshAskButtons();
    void RefreshChatControls();

    RoomState state = RoomState::Offline;
    long long lastStoneNanos = 0;
    bool questionOpen = false;  // a question of this room is in the message dialog
    platform::TaskHandle newGameTask = 0;
    platform::TaskHandle findTask = 0;
    int opponentGeneration = 0;  // pictures that arrive for an earlier opponent are dropped
    bool drawAsked = false;
    bool undoAsked = false;
    bool drawSpent = false;  // this game's draw offer was made: the button waits for the next game
    bool gameKept = false;   // this game's result is in the record list
    // Ready steps wait their turn: each keeps the order in which it was started.
    int readyStepsStarted = 0;
    int readyStepsDone = 0;
};
