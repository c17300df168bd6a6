#pragma once
// The game scene's handler of server messages: turns each one into a call on the scene's
// GameScreen (room, turns, negotiation, chat, invitations) and asks for a room when the scene
// opens online without an opponent.
#include <string>

#include "net/endpoint/AbstractHandler.h"

class GameScreen;
class InviteJoinRoomDialog;

namespace Pexa {
class MatchRoomResponse;
class ReadyResponse;
class LeaveRoomResponse;
class DrawConfirmResponse;
}  // namespace Pexa

class GameReceiver : public Pexa::AbstractHandler {
public:
    static constexpr int MATCH_REQUEST_CODE = 1991;
    // The server cuts chat lines to this many UTF-8 bytes; a longer one did not come from it
    // unchanged and is cut here too, so one message cannot flood the balloon or the transcript.
    static constexpr size_t MAX_CHAT_BYTES = 255;

    GameScreen* game = nullptr;
    bool dontReceiveEvent = false;

    void OnClose(const std::string& reason) override;
    void OnHandleMessage(Pexa::BaseMessage& message) override;

    void HandleMatchRoom(const Pexa::MatchRoomResponse& res);
    void HandleReady(const Pexa::ReadyResponse& res);
    void HandleLeaveRoom(const Pexa::LeaveRoomResponse& res);
    void HandleDrawConfirmRequest(const Pexa::DrawConfirmResponse& res);

protected:
    void OnEnable() override;
    void Start() override;
};
