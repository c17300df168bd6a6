#include "online/GameReceiver.h"

#include "board/BoardManager.h"
#include "data/LanguageManager.h"
#include "online/GameScreen.h"
#include "online/GomokuOnline.h"
#include "online/messages/Messages.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/text/Utf8.h"
#include "shell/MsgDialog.h"
#include "shell/ZervLoader.h"

namespace Debug = platform::Debug;

namespace {

std::string Localized(const char* key) {
    return LanguageManager::instance()->GetStringByKey(key);
}
bool IsMe(const std::string& id) {
    return !id.empty() && id == GomokuOnline::Me.Id;
}
bool IsOpponent(const std::string& id) {
    return !id.empty() && id == GomokuOnline::Opponent.Id;
}

void Ignored(const std::string& what) {
    Debug::LogWarning("Game receiver: " + what + ", ignored");
}

// The longest prefix of at most `limit` bytes that ends at a character boundary.
std::string CutUtf8(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = 0;
    while (end < text.size()) {
        size_t next = platform::utf8::NextBoundary(text, end);
        if (next > limit || next == end) break;
        end = next;
    }
    return text.substr(0, end);
}

}  // namespace

void GameReceiver::OnEnable() {
    if (!game) game = platform::FindObjectOfType<GameScreen>(true);
}

void GameReceiver::Start() {
    if (BoardManager::chessMode != ChessMode::Online || !GomokuOnline::Opponent.Id.empty()) return;
    Pexa::MatchRoomRequest request;
    request.RequestCode = MATCH_REQUEST_CODE;
    GomokuOnline::instance()->SendData(request);
}

void GameReceiver::OnClose(const std::string& reason) {
    if (BoardManager::chessMode != ChessMode::Online || dontReceiveEvent) return;
    Debug::Log("Game receiver: connection closed (" + reason + ") during an online match");
    // Nothing of this room can be answered any more: everything after this is ignored, the
    // match ends where it stands, and the notice leads back to the menu, which reconnects.
    dontReceiveEvent = true;
    GomokuOnline::ClearChatHistory();
    if (game) game->OnConnectionLost();
    MsgDialog* dialog = game && game->msgDialog ? game->msgDialog : MsgDialog::instance();
    dialog->ShowMessageOnly(Localized("you_are_disconnected_from_server"), Localized("message"),
                            [](bool) { ZervLoader::LoadScene(Scene::menu); });
}

void GameReceiver::OnHandleMessage(Pexa::BaseMessage& message) {
    if (dontReceiveEvent || !game) return;
    GameScreen& g = *game;
    const bool online = BoardManager::chessMode == ChessMode::Online;

    if (auto* m = message.As<Pexa::DisconnectMessage>()) {
        if (!IsOpponent(m->userId)) return;
        GomokuOnline::Opponent.Id.clear();
        GomokuOnline::Opponent.Name.clear();
        g.OnOpponentLeft(m->userId);
        return;
    }
    if (auto* m = message.As<Pexa::MatchRoomResponse>()) return HandleMatchRoom(*m);
    if (auto* m = message.As<Pexa::InviteJoinRoomResponse>()) return g.OnInviteJoinRoom(m->InviterName);
    if (auto* m = message.As<Pexa::AnswerJoinRoomResponse>()) {
        if (m->ResponseCode == Pexa::AnswerJoinRoomResponse::FAIL) g.OnRoomNotAvailable();
        return;
    }
    // Everything below belongs to an online room; offline scenes only take invitations.
    if (!online) return;
    if (auto* m = message.As<Pexa::ReadyResponse>()) return HandleReady(*m);
    if (auto* m = message.As<Pexa::TurnResponse>())
        return g.OnTurn(m->TurnX, m->TurnY, m->UserId, m->ResponseCode);
    if (auto* m = message.As<Pexa::LeaveRoomResponse>()) return HandleLeaveRoom(*m);
    if (auto* m = message.As<Pexa::LoseResponse>()) {
        if (g.State() != GameScreen::RoomState::Playing) return Ignored("resignation outside a game");
        return g.OnUserRequestLose(m->LoseUserId);
    }
    if (message.As<Pexa::DrawResponse>()) {
        if (g.State() != GameScreen::RoomState::Playing) return Ignored("draw offer outside a game");
        return g.OnOpponentRequestDraw();
    }
    if (auto* m = message.As<Pexa::DrawConfirmResponse>()) return HandleDrawConfirmRequest(*m);
    if (message.As<Pexa::UndoResponse>()) {
        if (g.State() != GameScreen::RoomState::Playing) return Ignored("undo request outside a game");
        return g.OnOpponentRequestUndo();
    }
    if (auto* m = message.As<Pexa::UndoConfirmResponse>()) {
        if (!g.IsUndoAsked()) return Ignored("undo answer without an undo question");
        return g.OnUndo(m->UserIdNeedUndo, m->ResponseCode == Pexa::UndoConfirmResponse::UNDO_AGREE,
                        m->UndoStep);
    }
    if (auto* m = message.As<Pexa::ChatResponse>()) {
        if (m->ResponseCode != GameScreen::CHAT_CODE || !IsOpponent(m->FromUserId)) return;
        std::string text = platform::utf8::Sanitize(m->Message);
        if (text.size() > MAX_CHAT_BYTES) {
            Debug::LogWarning("Game receiver: chat line of " + std::to_string(text.size()) +
                              " bytes cut to " + std::to_string(MAX_CHAT_BYTES));
            text = CutUtf8(text, MAX_CHAT_BYTES);
        }
        return g.OnOpponentMessage(text);
    }
    if (auto* m = message.As<Pexa::EmojiChatResponse>()) {
        if (!IsOpponent(m->FromUserId)) return;
        return g.OnOpponentEmoji(m->ResponseCode);
    }
}

void GameReceiver::HandleMatchRoom(const Pexa::MatchRoomResponse& res) {
    if (res.ResponseCode == Pexa::MatchRoomResponse::WAIT_TO_MATCH) {
        if (BoardManager::chessMode != ChessMode::Online) return;
        game->OnWaitForOpponent(res.MeChess);
        return;
    }
    if (res.ResponseCode != Pexa::MatchRoomResponse::MATCHED_OPPONENT &&
        res.ResponseCode != Pexa::MatchRoomResponse::INVITATION_COMPLETE)
        return;
    if (res.OpponentId.empty()) return Ignored("match without an opponent id");
    if (res.OpponentName.empty())
        Debug::LogWarning("Game receiver: opponent " + res.OpponentId + " has no name, shown as ?");
    OnlinePlayer& opp = GomokuOnline::Opponent;
    opp.Id = res.OpponentId;
    opp.Name = res.OpponentName;
    opp.FbId = res.OpponentFbId;
    opp.CountryCode = res.OpponentCountryCode;
    opp.IsReady = res.OpponentReady == 1;
    GomokuOnline::BlockedRule = res.BlockedRule == 1;
    if (BoardManager::chessMode == ChessMode::Online) {
        if (res.MeChess == 1 || res.MeChess == 2) GomokuOnline::MeChess = res.MeChess;
        game->OnOpponentJoined(res.OpponentId, res.OpponentName, res.MeChess);
        return;
    }
    // An invitation accepted during an offline game: the scene comes back as the room.
    GomokuOnline::MeChess = res.MeChess == 2 ? 2 : 1;
    dontReceiveEvent = true;
    BoardManager::chessMode = ChessMode::Online;
    ZervLoader::LoadScene(Scene::game);
}

void GameReceiver::HandleReady(const Pexa::ReadyResponse& res) {
    const bool rule = res.BlockedRule == 1;
    if (res.IsReadyToPlay == 1) game->OnUserReady(res.UserIdTurnFirst, res.UserIdTurnFirst, false, rule);
    game->OnUserReady(res.UserId, res.UserIdTurnFirst, false, rule);
}

void GameReceiver::HandleLeaveRoom(const Pexa::LeaveRoomResponse& res) {
    if (IsMe(res.UserUd)) {
        GomokuOnline::ClearChatHistory();
        // The room is left: whatever else arrives for it before the menu opens is not ours.
        dontReceiveEvent = true;
        ZervLoader::LoadScene(Scene::menu);
    } else if (IsOpponent(res.UserUd)) {
        game->OnOpponentLeft(res.UserUd);
    } else {
        // Somebody else's leave: the room and its opponent stay as they are.
        return Ignored("leave of \"" + res.UserUd + "\", who is not in this room");
    }
    GomokuOnline::Opponent.Id.clear();
    GomokuOnline::Opponent.Name.clear();
}

void GameReceiver::HandleDrawConfirmRequest(const Pexa::DrawConfirmResponse& res) {
    const bool agreed = res.ResponseCode == Pexa::DrawConfirmResponse::DRAW_AGREE;
    // The local refusal coming back: already acted on when it was given.
    if (IsMe(res.ConfirmUserId) && !agreed) return;
    // A full board is reported as an agreed draw without any question asked.
    if (!game->IsDrawAsked() && !(agreed && game->State() == GameScreen::RoomState::Playing))
        return Ignored("draw answer without a draw offer");
    game->OnOpponentDraw(agreed);
}
