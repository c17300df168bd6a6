#include "online/HomeReceiver.h"

#include "board/BoardManager.h"
#include "online/GomokuOnline.h"
#include "online/HomeScreen.h"
#include "online/messages/Messages.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "shell/ZervLoader.h"

void HomeReceiver::OnEnable() {
    // The screen beside the receiver first: while a scene replaces another, a search of the
    // loaded scenes may still find the screen of the menu that is going away.
    homeScreen = GetComponent<HomeScreen>();
    if (!homeScreen) homeScreen = platform::FindObjectOfType<HomeScreen>(true);
}

void HomeReceiver::OnOpen() {
    if (homeScreen) homeScreen->OnNetworkStatusChanged(true);
}

void HomeReceiver::OnClose(const std::string&) {
    if (homeScreen) homeScreen->OnNetworkStatusChanged(false);
}

void HomeReceiver::OnHandleMessage(Pexa::BaseMessage& message) {
    if (message.As<Pexa::CreateRoomResponse>()) return;
    if (auto* signIn = message.As<Pexa::SignInResponse>()) {
        HandleSignIn(*signIn);
    } else if (auto* invite = message.As<Pexa::InviteJoinRoomResponse>()) {
        if (homeScreen) homeScreen->OnInviteJoinRoom(invite->InviterName);
    } else if (auto* answer = message.As<Pexa::AnswerJoinRoomResponse>()) {
        if (answer->ResponseCode == Pexa::AnswerJoinRoomResponse::FAIL && homeScreen)
            homeScreen->OnRoomNotAvailable();
    } else if (auto* match = message.As<Pexa::MatchRoomResponse>()) {
        HandleInvitationComplete(*match);
    }
}

void HomeReceiver::HandleSignIn(const Pexa::SignInResponse& response) {
    GomokuOnline* online = GomokuOnline::instance();
    switch (response.ResponseCode) {
        case Pexa::SignInResponse::SUCCESS:
            GomokuOnline::Me.Id = response.UserId;
            GomokuOnline::Me.Name = response.UserName;
            online->IsSigned = true;
            GomokuOnline::Me.FbId = response.FbId;
            online->SyncFacebook();
            break;
        case Pexa::SignInResponse::NEED_UPDATE_VERSION:
            online->CanReconnect = false;
            if (homeScreen) homeScreen->OnNeedUpdateVersion();
            StartCoroutine(_WaitToDisconnect());
            break;
        case Pexa::SignInResponse::SERVER_MAINTAINING:
            online->CanReconnect = false;
            if (homeScreen) homeScreen->OnServerMaintenance();
            StartCoroutine(_WaitToDisconnect());
            break;
        default:
            // FAIL and unknown codes: the caption stays at "signing" until the connection ends.
            platform::Debug::Log("online: sign-in refused with code " +
                                 std::to_string(response.ResponseCode));
            break;
    }
}

void HomeReceiver::HandleInvitationComplete(const Pexa::MatchRoomResponse& response) {
    GomokuOnline::Opponent.Id = response.OpponentId;
    GomokuOnline::Opponent.Name = response.OpponentName;
    GomokuOnline::MeChess = response.MeChess;
    if (response.MeChess != 1 && response.MeChess != 2) {
        // The room needs one of the two colours; red is as good a guess as any.
        platform::Debug::Log("online: invitation completed with colour " + std::to_string(response.MeChess) +
                             ", playing red");
        GomokuOnline::MeChess = 1;
    }
    GomokuOnline::Opponent.CountryCode = response.OpponentCountryCode;
    GomokuOnline::Opponent.FbId = response.OpponentFbId;
    GomokuOnline::Opponent.IsReady = response.OpponentReady == 1;
    GomokuOnline::BlockedRule = response.BlockedRule == 1;
    BoardManager::chessMode = ChessMode::Online;
    ZervLoader::LoadScene(Scene::game);
}

platform::Task HomeReceiver::_WaitToDisconnect() {
    co_await platform::WaitForSeconds(DISCONNECT_AFTER_REFUSAL_SECONDS);
    GomokuOnline::instance()->Disconnect();
}
