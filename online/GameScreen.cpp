#include "online/GameScreen.h"

#include <cctype>
#include <chrono>

#include "board/BoardManager.h"
#include "data/LanguageManager.h"
#include "data/Localization.h"
#include "match/ClockFormat.h"
#include "match/RecordKeeper.h"
#include "match/UIManager.h"
#include "online/APIService.h"
#include "online/BalloonMessage.h"
#include "online/ChatMessageArea.h"
#include "online/GomokuOnline.h"
#include "online/InviteJoinRoomDialog.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/text/Utf8.h"
#include "services/AdManager.h"
#include "services/FBManager.h"
#include "shell/AudioManager.h"
#include "shell/MsgDialog.h"

using platform::Task;
using platform::WaitForSeconds;

namespace {

// Marks a text key passed on for a later lookup (the language-file test finds it by this name).
constexpr const char* TextKey(const char* key) {
    return key;
}

std::string Localized(const char* key) {
    return LanguageManager::instance()->GetStringByKey(key);
}
BoardManager* Board() {
    return BoardManager::instance;
}
void Play(AudioListing sound) {
    AudioManager::instance()->Play(sound);
}
GomokuOnline* Online() {
    return GomokuOnline::instance();
}
bool IsMe(const std::string& id) {
    return !id.empty() && id == GomokuOnline::Me.Id;
}
bool IsOpponent(const std::string& id) {
    return !id.empty() && id == GomokuOnline::Opponent.Id;
}
bool HasOpponent() {
    return !GomokuOnline::Opponent.Id.empty();
}

ChessGroup ColourOf(std::uint8_t value) {
    return value == 2 ? ChessGroup::Blue : ChessGroup::Red;
}

// A country code the flag service knows has two ASCII letters; anything else is not asked for.
bool IsCountryCode(const std::string& code) {
    return code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
           std::isalpha(static_cast<unsigned char>(code[1]));
}

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    size_t from = s.find_first_not_of(blanks);
    if (from == std::string::npos) return "";
    size_t to = s.find_last_not_of(blanks);
    return s.substr(from, to - from + 1);
}

}  // namespace

const char* GameScreen::StateName(RoomState s) {
    switch (s) {
        case RoomState::Offline:
            return "offline";
        case RoomState::Waiting:
            return "waiting";
        case RoomState::Matched:
            return "matched";
        case RoomState::Ready:
            return "ready";
        case RoomState::Playing:
            return "playing";
        case RoomState::Result:
            return "result";
        case RoomState::Disconnected:
            return "disconnected";
    }
    return "offline";
}

std::string GameScreen::Turn() const {
    BoardManager* board = Board();
    if (state != RoomState::Playing || !board) return "none";
    return board->chessToAction == board->meChess ? "me" : "opponent";
}

void GameScreen::SetState(RoomState s) {
    if (s == state) return;
    state = s;
    platform::Debug::Log(std::string("Online room: ") + StateName(s));
}

bool GameScreen::IsShown(const platform::GameObject* o) const {
    return o && o->ActiveSelf();
}
void GameScreen::Show(platform::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
void GameScreen::Enable(platform::Selectable* s, bool enabled) {
    if (s) s->SetInteractable(enabled);
}

// ---------------------------------------------------------------------------------------------
// Screen start and the room's presentation

void GameScreen::Start() {
    Show(blockedRuleObject, false);
    const bool online = BoardManager::chessMode == ChessMode::Online;
    Show(meCountry ? meCountry->GetGameObject() : nullptr, false);
    Show(oppCountry ? oppCountry->GetGameObject() : nullptr, false);
    if (online) {
        ShowFlag(meCountry, GomokuOnline::Me.CountryCode);
        if (!HasOpponent()) {
            SetState(RoomState::Waiting);
            Show(findingOpponent, true);
            Show(readyField, false);
            SetGameButton(false);
            // No colour yet: the stone pictures are cleared (an image without a picture would
            // draw a plain square, so they are hidden too).
            for (platform::Image* stone : {meChess, opponentChess})
                if (stone) {
                    stone->sprite = nullptr;
                    stone->GetGameObject()->SetActive(false);
                }
            if (opponentName) opponentName->SetText("?");
        } else {
            OnOpponentJoined("", GomokuOnline::Opponent.Name, GomokuOnline::MeChess);
            if (GomokuOnline::Opponent.IsReady) Show(opponentOK, true);
            if (GomokuOnline::BlockedRule && blockedRule) {
                blockedRule->SetIsOn(true);
                Enable(blockedRule, false);
            }
        }
    } else {
        Show(findingOpponent, false);
        Show(readyField, false);
    }
    Show(chatScrollview, false);
    Show(chatField ? chatField->GetGameObject() : nullptr, false);
    if (chatField) chatField->SetText("");
    Show(emojiContainer, false);
}

void GameScreen::Update() {
    if (state == RoomState::Offline || state == RoomState::Playing) return;
    if (BoardManager* board = Board(); board && !board->isPause) board->isPause = true;
}

void GameScreen::SetGameButton(bool enable) {
    for (platform::Button* b : {undoButton, chatButton, emojiButton, drawButton, loseButton, findButton})
        Enable(b, enable);
}

void GameScreen::SetColours(std::uint8_t meChessValue) {
    if (meChessValue != 1 && meChessValue != 2) {
        platform::Debug::LogWarning("Online room: colour " + std::to_string(meChessValue) +
                                    " is neither 1 nor 2, kept " +
                                    std::to_string(static_cast<int>(GomokuOnline::MeChess)));
        return;
    }
    if (BoardManager* board = Board()) board->meChess = ColourOf(meChessValue);
    const bool white = meChessValue == 1;
    if (meChess) {
        meChess->sprite = white ? whiteChessSprite : blackChessSprite;
        meChess->GetGameObject()->SetActive(true);
    }
    if (opponentChess) {
        opponentChess->sprite = white ? blackChessSprite : whiteChessSprite;
        opponentChess->GetGameObject()->SetActive(true);
    }
}

void GameScreen::ShowFlag(platform::RawImage* flag, const std::string& countryCode) {
    if (!flag) return;
    if (!IsCountryCode(countryCode)) {
        if (!countryCode.empty())
            platform::Debug::LogWarning("Online room: country code \"" + countryCode +
                                        "\" is not two letters, no flag");
        return;
    }
    platform::WeakRef<platform::RawImage> target(flag);
    const int generation = opponentGeneration;
    const bool mine = flag == meCountry;
    platform::WeakRef<GameScreen> self(this);
    APIService::instance()->GetCountryFlag(countryCode,
                                           [target, generation, mine, self](platform::TexturePtr picture) {
                                               GameScreen* screen = self.Get();
                                               platform::RawImage* image = target.Get();
                                               if (!screen || !image || !picture) return;
                                               if (!mine && generation != screen->opponentGeneration)
                                                   return;  // for an opponent who has gone
                                               image->texture = picture;
                                               image->GetGameObject()->SetActive(true);
                                           });
}

void GameScreen::ShowOpponentAvatar() {
    if (!opponentAvatar) return;
    opponentAvatar->texture = defaultAvatar;
    if (GomokuOnline::Opponent.FbId == 0) return;
    platform::WeakRef<platform::RawImage> target(opponentAvatar);
    platform::WeakRef<GameScreen> self(this);
    const int generation = opponentGeneration;
    FBManager::instance()->LoadAvatarUser(std::to_string(GomokuOnline::Opponent.FbId),
                                          [target, self, generation](platform::TexturePtr picture) {
                                              GameScreen* screen = self.Get();
                                              platform::RawImage* image = target.Get();
                                              if (!screen || !image || !picture) return;
                                              if (generation != screen->opponentGeneration) return;
                                              image->texture = picture;
                                          });
}

// ---------------------------------------------------------------------------------------------
// Matching, ready, turns

void GameScreen::OnWaitForOpponent(std::uint8_t meChessValue) {
    SetColours(meChessValue);
    SetGameButton(false);
    Enable(findButton, true);
    if (HasOpponent()) OnOpponentLeft(GomokuOnline::Opponent.Id);
    SetState(RoomState::Waiting);
}

void GameScreen::OnOpponentJoined(const std::string&, const std::string& name, std::uint8_t meChessValue) {
    ++opponentGeneration;
    CloseOpenQuestion();
    drawAsked = undoAsked = false;
    Play(AudioListing::Player_Join);
    Show(userOK, false);
    Show(opponentOK, false);
    if (opponentName) opponentName->SetText(name.empty() ? "?" : name);
    Show(readyField, true);
    Enable(userReadyButton, true);
    Enable(blockedRule, true);
    Enable(switchButton, true);
    Show(findingOpponent, false);

    UIManager* ui = UIManager::instance();
    for (OpponentView* panel : {&ui->me, &ui->opponent}) {
        if (panel->score) panel->score->SetText("0");
        if (panel->time) panel->time->SetText(FormatClock(UIManager::ONLINE_TURN_SECONDS));
    }
    ui->meTime = ui->oppTime = 0;

    SetColours(meChessValue);
    SetGameButton(false);
    Enable(chatButton, true);
    Enable(emojiButton, true);
    ShowOpponentAvatar();
    Show(oppCountry ? oppCountry->GetGameObject() : nullptr, false);
    ShowFlag(oppCountry, GomokuOnline::Opponent.CountryCode);
    RefreshChatControls();
    SetState(RoomState::Matched);
}

void GameScreen::OnUserReadyButton() {
    Enable(userReadyButton, false);
    Online()->RequestReadyGame(blockedRule && blockedRule->IsOn());
    Enable(blockedRule, false);
}

void GameScreen::OnUserReady(const std::string& userId, const std::string& userIdTurnFirst, bool, bool rule) {
    StartCoroutine(_WaitToReady(userId, userIdTurnFirst, rule));
}

Task GameScreen::_WaitToReady(std::string userId, std::string userIdTurnFirst, bool rule) {
    // Steps run one after another in the order they were started, even when one of them
    // waits for the rule change.
    const int ticket = readyStepsStarted++;
    auto myTurn = [this, ticket] { return readyStepsDone == ticket && !IsWaitingForNewGame; };
    co_await platform::WaitUntil(myTurn);
    struct Done {
        GameScreen* s;
        ~Done() { ++s->readyStepsDone; }
    } done{this};

    Play(AudioListing::New_Message);
    BoardManager* board = Board();
    if (board) {
        if (IsOpponent(userIdTurnFirst))
            board->whoMoveFirst = board->chessToAction = OtherColour(board->meChess);
        else if (IsMe(userIdTurnFirst))
            board->whoMoveFirst = board->chessToAction = board->meChess;
    }
    if (blockedRule) {
        const bool before = blockedRule->IsOn();
        blockedRule->SetIsOn(rule);
        Enable(blockedRule, false);
        if (before != rule) co_await WaitForSeconds(RULE_CHANGE_PAUSE);
    }
    platform::GameObject* other = nullptr;
    if (IsOpponent(userId)) {
        Show(opponentOK, true);
        other = userOK;
    } else if (IsMe(userId)) {
        Show(userOK, true);
        other = opponentOK;
        if (state == RoomState::Matched) SetState(RoomState::Ready);
    } else {
        platform::Debug::LogWarning("Online room: ready mark for \"" + userId +
                                    "\", who is not in this room, ignored");
        co_return;
    }
    if (!IsShown(other)) co_return;

    Show(readyField, false);
    board = Board();
    if (board) {
        if (IsFirstPlay)
            board->StartGameOnline();
        else
            board->OnNewNextGame(1, 1);
    }
    UIManager* ui = UIManager::instance();
    // The result pause is shorter than the result label's fade, which the clock's start cuts
    // short: the last game's label must not stay on the board.
    for (platform::Text* label : {ui->winText, ui->lostText, ui->drawText})
        if (label) {
            label->GetGameObject()->SetActive(false);
            label->color = label->color.WithAlpha(1);
        }
    ui->StartCountTime();
    ui->UpdateFlashAvatar();
    IsFirstPlay = false;
    drawAsked = undoAsked = drawSpent = false;
    gameKept = false;
    SetGameButton(true);
    Enable(findButton, false);
    Show(blockedRuleObject, rule);
    SetState(RoomState::Playing);
    RefreshAskButtons();
    RefreshChatControls();
}

void GameScreen::OnTurn(int x, int y, const std::string& userId, int turnCode) {
    BoardManager* board = Board();
    if (!board) return;
    // The one stone a server message puts down: refused whole (result included) when it could
    // not be placed, so the board and the result never disagree.
    if (!BoardManager::IsOnBoard(x, y) || board->ChessMatrix[y][x]) {
        platform::Debug::LogWarning("Online room: turn at (" + std::to_string(x) + ", " + std::to_string(y) +
                                    ") is off the board or on a taken crossing, ignored");
        return;
    }
    if (!IsMe(userId) && !IsOpponent(userId)) {
        platform::Debug::LogWarning("Online room: turn by \"" + userId +
                                    "\", who is not in this room, ignored");
        return;
    }
    // The mover is whoever the server names; the turn follows the server even if a message
    // was lost on the way.
    const ChessGroup colour = IsMe(userId) ? board->meChess : OtherColour(board->meChess);
    board->chessToAction = colour;
    const bool decided = turnCode >= 2;
    if (decided) {
        board->isPause = board->isLost = true;
        if (colour == board->meChess) {
            Play(AudioListing::Win);
            UIManager::instance()->StartWinEffect();
        } else {
            Play(AudioListing::Lost);
            UIManager::instance()->StartLostEffect();
        }
        EndGameButtons();
    }
    board->CreateChess(colour, x, y, false);
    // Kept once the deciding stone is on the board.
    if (decided) KeepOnlineRecord(colour == board->meChess ? LocalResult::Won : LocalResult::Lost);
    lastStoneNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    if (state == RoomState::Playing) RefreshAskButtons();
}

void GameScreen::KeepOnlineRecord(LocalResult result) {
    BoardManager* board = Board();
    // One record a game: the opponent leaving during the result pause is not a second result.
    if (!board || gameKept) return;
    gameKept = true;
    EndedMatch match;
    match.mode = records::Mode::Online;
    match.result = result;
    const platform::Text* myName = UIManager::instance()->me.name;
    match.localName = myName && !myName->GetText().empty() ? myName->GetText() : GomokuOnline::Me.Name;
    match.otherName = opponentName && opponentName->GetText() != "?" ? opponentName->GetText()
                                                                     : GomokuOnline::Opponent.Name;
    RecordKeeper::ReadBoard(*board, match);
    RecordKeeper::Keep(match);
}

void GameScreen::EndGameButtons() {
    CloseOpenQuestion();
    drawAsked = undoAsked = false;
    if (newGameTask) StopCoroutine(newGameTask);
    newGameTask = StartCoroutine(_WaitToNewGame(NEW_GAME_PAUSE));
    SetGameButton(false);
    Enable(chatButton, true);
    Enable(emojiButton, true);
    RefreshChatControls();
    SetState(RoomState::Result);
}

Task GameScreen::_WaitToNewGame(float waitingSecond) {
    IsWaitingForNewGame = true;
    co_await WaitForSeconds(waitingSecond);
    if (HasOpponent()) {
        Show(readyField, true);
        Enable(userReadyButton, true);
        Show(opponentOK, false);
        Show(userOK, false);
    }
    IsWaitingForNewGame = false;
    newGameTask = 0;
    Show(blockedRuleObject, false);
    if (state == RoomState::Result) SetState(HasOpponent() ? RoomState::Matched : RoomState::Waiting);
    if (BoardManager::chessMode == ChessMode::Online) Pexa::AdManager::instance()->ShowInterstital();
}

void GameScreen::OnOpponentLeft(const std::string&) {
    BoardManager* board = Board();
    if (IsShown(opponentOK) && IsShown(userOK) && board &&
        static_cast<int>(board->State.size()) >= UIManager::ONLINE_CONFIRM_LEAVE_STONES) {
        Play(AudioListing::Win);
        UIManager::instance()->StartWinEffect();
        KeepOnlineRecord(LocalResult::Won);  // before the opponent's name is forgotten
    }
    Play(AudioListing::Player_out);
    ++opponentGeneration;
    GomokuOnline::Opponent = OnlinePlayer{};
    if (board) board->isPause = true;
    CloseOpenQuestion();
    drawAsked = undoAsked = false;

    if (opponentName) opponentName->SetText("?");
    Show(oppCountry ? oppCountry->GetGameObject() : nullptr, false);
    Show(findingOpponent, true);
    SetGameButton(false);
    Enable(findButton, true);
    Enable(userReadyButton, true);
    Show(opponentOK, false);
    Show(userOK, false);
    Show(readyField, false);
    if (oppBalloon) oppBalloon->AddMessage(Localized("opponent_has_left"));
    if (opponentAvatar) opponentAvatar->texture = defaultAvatar;
    Show(chatScrollview, false);
    Show(chatField ? chatField->GetGameObject() : nullptr, false);
    Show(emojiContainer, false);
    SetPanelTint(chatButton, false);
    SetPanelTint(emojiButton, false);
    SetState(RoomState::Waiting);
}

void GameScreen::OnFindOpponentButton() {
    Online()->SendInviteJoinRoom();
    if (meBalloon) meBalloon->AddMessage(Localized("you_are_inviting_someone"));
    Enable(findButton, false);
    if (findTask) StopCoroutine(findTask);
    findTask = StartCoroutine(_CountDownToEnableFindButton());
}

Task GameScreen::_CountDownToEnableFindButton() {
    co_await WaitForSeconds(FIND_BUTTON_SECONDS);
    findTask = 0;
    if (HasOpponent()) co_return;
    if (meBalloon) meBalloon->AddMessage(Localized("no_one_challenge"));
    Enable(findButton, true);
}

void GameScreen::OnChangeOpponentButton() {
    Enable(switchButton, false);
    Enable(userReadyButton, false);
    Online()->RequestChangeOpponent();
}

void GameScreen::OnConnectionLost() {
    if (state == RoomState::Disconnected) return;
    if (BoardManager* board = Board()) board->isPause = board->isLost = true;
    StopAllCoroutines();
    newGameTask = findTask = 0;
    IsWaitingForNewGame = false;
    drawAsked = undoAsked = false;
    SetGameButton(false);
    Enable(userReadyButton, false);
    Enable(switchButton, false);
    Enable(blockedRule, false);
    Enable(chatField, false);
    Enable(chatSendButton, false);
    Show(emojiContainer, false);
    questionOpen = false;  // the notice below replaces any open question
    Show(readyField, false);
    Show(chatField ? chatField->GetGameObject() : nullptr, false);
    Show(chatScrollview, false);
    SetPanelTint(chatButton, false);
    SetPanelTint(emojiButton, false);
    // The board shows why the game stopped while the notice is up and after it.
    if (statusText)
        if (auto* label = statusText->GetComponent<Localization>())
            label->SetKey(TextKey("connection_lost_game_over"));
    Show(findingOpponent, true);
    SetState(RoomState::Disconnected);
}

// ---------------------------------------------------------------------------------------------
// Draw, undo, resignation

void GameScreen::Say(BalloonMessage* balloon, const char* key) {
    if (balloon) balloon->AddMessage(LanguageManager::instance()->GetStringByKey(key));
}

void GameScreen::CloseOpenQuestion() {
    if (!questionOpen) return;
    questionOpen = false;
    // A question about a game that is over, or to an opponent who has gone, can no longer be
    // answered: it is taken down unanswered.
    if (msgDialog && msgDialog->GetGameObject()->ActiveSelf()) msgDialog->GetGameObject()->SetActive(false);
}

void GameScreen::ResumeBoard() {
    if (BoardManager* board = Board()) board->WaitToResumeGame();
}

void GameScreen::RefreshAskButtons() {
    if (state != RoomState::Playing) return;
    BoardManager* board = Board();
    bool ownStone = false;
    if (board)
        for (Chess* chess : board->State)
            if (chess->chessGroup == board->meChess) ownStone = true;
    // The server answers one question at a time and an undo only with a stone of the asker on
    // the board: a button that could not be answered is shown disabled.
    const bool free = !drawAsked && !undoAsked;
    Enable(undoButton, free && ownStone);
    Enable(drawButton, free && !drawSpent);
}

void GameScreen::OnRequestLoseButton() {
    Enable(loseButton, false);
    if (BoardManager* board = Board()) board->isPause = true;
    questionOpen = true;
    if (!msgDialog) return;
    msgDialog->Show(Localized("do_you_want_to_request_lose"), Localized("message"), [this](bool yes) {
        questionOpen = false;
        if (yes) {
            if (meBalloon) meBalloon->AddMessage(Localized("i_surrender"));
            Online()->SendLoseRequest();
        } else {
            ResumeBoard();
            Enable(loseButton, state == RoomState::Playing);
        }
    });
}

void GameScreen::OnUserRequestLose(const std::string& userId) {
    if (BoardManager* board = Board()) board->isPause = true;
    if (IsMe(userId)) {
        Play(AudioListing::Lost);
        UIManager::instance()->StartLostEffect();
        KeepOnlineRecord(LocalResult::Lost);
    } else if (IsOpponent(userId)) {
        Play(AudioListing::Win);
        UIManager::instance()->StartWinEffect();
        KeepOnlineRecord(LocalResult::Won);
        if (oppBalloon) oppBalloon->AddMessage(Localized("i_surrender"));
    } else {
        platform::Debug::LogWarning("Online room: resignation of \"" + userId +
                                    "\", who is not in this room");
    }
    EndGameButtons();
}

void GameScreen::OnRequestDrawButton() {
    Enable(drawButton, false);
    if (BoardManager* board = Board()) board->isPause = true;
    questionOpen = true;
    if (!msgDialog) return;
    msgDialog->Show(Localized("do_you_want_to_request_draw"), Localized("message"), [this](bool yes) {
        questionOpen = false;
        if (yes) {
            if (meBalloon) meBalloon->AddMessage(Localized("we_are_draw"));
            drawAsked = drawSpent = true;
            Online()->SendDrawRequest();
            RefreshAskButtons();
        } else {
            ResumeBoard();
            RefreshAskButtons();
        }
    });
}

void GameScreen::OnOpponentRequestDraw() {
    Play(AudioListing::New_Message);
    if (BoardManager* board = Board()) board->isPause = true;
    if (oppBalloon) oppBalloon->AddMessage(Localized("we_are_draw"));
    drawAsked = true;
    RefreshAskButtons();
    questionOpen = true;
    if (!msgDialog) return;
    msgDialog->Show(Localized("opponent_request_draw"), Localized("message"), [this](bool yes) {
        questionOpen = false;
        Online()->SendDrawRequestConfirm(yes);
        if (!yes) {
            drawAsked = false;
            RefreshAskButtons();
            ResumeBoard();
            if (meBalloon) meBalloon->AddMessage(Localized("i_dont_agree"));
        }
    });
}

void GameScreen::OnOpponentDraw(bool confirmed) {
    Play(AudioListing::New_Message);
    drawAsked = false;
    if (confirmed) {
        UIManager::instance()->StartDrawEffect();
        KeepOnlineRecord(LocalResult::Draw);
        if (BoardManager* board = Board()) board->isPause = true;
        EndGameButtons();
        return;
    }
    if (oppBalloon) oppBalloon->AddMessage(Localized("i_dont_agree"));
    ResumeBoard();
    RefreshAskButtons();
}

void GameScreen::OnRequestUndoButton() {
    if (BoardManager::chessMode != ChessMode::Online) return;
    Enable(undoButton, false);
    if (BoardManager* board = Board()) board->isPause = true;
    questionOpen = true;
    if (!msgDialog) return;
    msgDialog->Show(Localized("do_you_want_to_request_undo"), Localized("message"), [this](bool yes) {
        questionOpen = false;
        if (yes) {
            if (meBalloon) meBalloon->AddMessage(Localized("undo_please"));
            undoAsked = true;
            Online()->SendUndoRequest();
            RefreshAskButtons();
        } else {
            ResumeBoard();
            RefreshAskButtons();
        }
    });
}

void GameScreen::OnOpponentRequestUndo() {
    Play(AudioListing::New_Message);
    if (BoardManager* board = Board()) board->isPause = true;
    if (oppBalloon) oppBalloon->AddMessage(Localized("i_want_an_undo"));
    undoAsked = true;
    RefreshAskButtons();
    questionOpen = true;
    if (!msgDialog) return;
    msgDialog->Show(Localized("opponent_request_undo"), Localized("message"), [this](bool yes) {
        questionOpen = false;
        Online()->SendUndoRequestConfirm(yes);
        if (!yes) {
            ResumeBoard();
            if (meBalloon) meBalloon->AddMessage(Localized("i_dont_agree"));
        }
    });
}

void GameScreen::OnUndo(const std::string& userIdNeedUndo, bool confirmed, int step) {
    Play(AudioListing::New_Message);
    undoAsked = false;
    BoardManager* board = Board();
    const bool mine = IsMe(userIdNeedUndo);
    if (confirmed) {
        if (board && (step < 1 || step > 2 || static_cast<int>(board->State.size()) < step))
            platform::Debug::LogWarning("Online room: agreed undo of " + std::to_string(step) +
                                        " stones with " + std::to_string(board->State.size()) +
                                        " on the board, nothing taken back");
        else if (board)
            board->UndoOnlineMode(step);
        Say(mine ? oppBalloon : meBalloon, TextKey("i_agree"));
        Say(mine ? meBalloon : oppBalloon, TextKey("ok_thanks"));
    } else {
        Say(mine ? oppBalloon : meBalloon, TextKey("i_dont_agree"));
    }
    ResumeBoard();
    RefreshAskButtons();  // enables undo again (when the player has a stone to take back)
}

// ---------------------------------------------------------------------------------------------
// Chat and emoji

void GameScreen::SetPanelTint(platform::Button* button, bool open) {
    if (!button) return;
    platform::Color tint = open ? PANEL_OPEN_TINT : platform::Color::White();
    button->colors.normalColor = tint;
    button->colors.highlightedColor = tint;
}

void GameScreen::OnChatButton() {
    platform::GameObject* field = chatField ? chatField->GetGameObject() : nullptr;
    const bool open = !IsShown(field);
    SetPanelTint(chatButton, open);
    Show(field, open);
    Show(chatScrollview, open);
    if (open) RefreshChatControls();
}

void GameScreen::OnEmojiButton() {
    const bool open = !IsShown(emojiContainer);
    SetPanelTint(emojiButton, open);
    Show(emojiContainer, open);
}

void GameScreen::RefreshChatControls() {
    const bool room = chatLimit < CHAT_LIMIT && state != RoomState::Disconnected;
    Enable(chatField, room);
    Enable(chatSendButton, room);
    for (platform::Button* b : emojiButtons) Enable(b, room);
}

void GameScreen::OnChatSend(const std::string& message) {
    if (chatLimit >= CHAT_LIMIT) return;
    std::string text = Trim(message);
    if (text.empty()) return;
    text = std::string(platform::utf8::PrefixWithinUtf16(platform::utf8::Sanitize(text), CHAT_MAX_UNITS));
    Online()->SendChatMessage(CHAT_CODE, text);
    if (meBalloon) meBalloon->AddMessage(text);
    ++chatLimit;
    if (chatField) chatField->SetText("");
    StartCoroutine(_CountDownSendChat());
    const std::string& me = GomokuOnline::Me.Name;
    GomokuOnline::AddChatHistory(me.empty() ? Localized("you") : me, text);
    if (chatArea) chatArea->Refresh();
    Play(AudioListing::New_Message);
    RefreshChatControls();
}

void GameScreen::OnEmojiSend(int emojiIndex) {
    if (chatLimit >= CHAT_LIMIT) return;
    Online()->SendEmojiChatMessage(emojiIndex);
    Play(AudioListing::New_Message);
    if (meBalloon) meBalloon->AddEmoji(emojiIndex);
    ++chatLimit;
    OnEmojiButton();
    StartCoroutine(_CountDownSendChat());
    RefreshChatControls();
}

Task GameScreen::_CountDownSendChat() {
    co_await WaitForSeconds(CHAT_WINDOW_SECONDS);
    if (chatLimit > 0) --chatLimit;
    RefreshChatControls();
}

void GameScreen::OnOpponentMessage(const std::string& message) {
    Play(AudioListing::New_Message);
    if (oppBalloon) oppBalloon->AddMessage(message);
    const std::string& name = GomokuOnline::Opponent.Name;
    GomokuOnline::AddChatHistory(name.empty() ? "?" : name, message);
    if (chatArea) chatArea->Refresh();
}

void GameScreen::OnOpponentEmoji(int emojiIndex) {
    Play(AudioListing::New_Message);
    if (oppBalloon) oppBalloon->AddEmoji(emojiIndex);
}

void GameScreen::OnInviteJoinRoom(const std::string& inviterName) {
    if (onInvitation)
        onInvitation(inviterName);
    else
        platform::Debug::Log("Game receiver: invitation from \"" + inviterName +
                             "\" (no dialog in this scene)");
}

void GameScreen::OnRoomNotAvailable() {
    if (auto* dialog = inviteDialog ? inviteDialog->GetComponent<InviteJoinRoomDialog>() : nullptr)
        dialog->Hide();
    else if (inviteDialog)
        inviteDialog->SetActive(false);
    Show(roomNotAvailableDialog, true);
}
