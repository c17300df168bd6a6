#pragma once
// The menu scene's server-message handler: connection opened or closed, the sign-in answer
// (including the two refusals that stop reconnecting for the rest of the run), invitations
// that arrive while the player is in the menu, and the server's completion of an accepted
// invitation, which takes the player into the online room.
#include "net/endpoint/AbstractHandler.h"
#include "platform/tasks/Task.h"

namespace Pexa {
class SignInResponse;
class MatchRoomResponse;
}  // namespace Pexa

class HomeScreen;

class HomeReceiver : public Pexa::AbstractHandler {
public:
    static constexpr float DISCONNECT_AFTER_REFUSAL_SECONDS = 3;

    HomeScreen* homeScreen = nullptr;  // looked up when enabled; calls are skipped without one

    void OnOpen() override;
    void OnClose(const std::string& reason) override;
    void OnHandleMessage(Pexa::BaseMessage& message) override;

    void HandleSignIn(const Pexa::SignInResponse& response);
    void HandleInvitationComplete(const Pexa::MatchRoomResponse& response);

protected:
    void OnEnable() override;

private:
    platform::Task _WaitToDisconnect();
};
