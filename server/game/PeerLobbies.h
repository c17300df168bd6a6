#pragma once

#include "server/game/Player.h"

namespace Pexa {
class BaseMessage;
}

namespace GomokuServer {

class Room;

// The other server processes, for a lobby that is one of several (the server
// process's cluster link). A lobby without one is a process alone and matches,
// invites and replaces sessions among its own players only. Every call runs on
// the lobby's thread.
class PeerLobbies {
public:
    virtual ~PeerLobbies() = default;

    // p (in no room) found nobody waiting here. True: the peers are asked and
    // the answer comes later through Lobby::WaitHere or Lobby::MovedElsewhere.
    virtual bool FindOpponent(Player& p, RoomId exclude) = 0;
    // A room of this lobby now has one player waiting alone, or no longer has.
    virtual void RoomWaiting(const Room& room) = 0;
    virtual void RoomNotWaiting(RoomId room) = 0;
    // p, waiting alone in `room`, invites everybody in no room, here and elsewhere.
    virtual void Invited(const Player& p, RoomId room) = 0;
    // p agreed to an invitation from another process.
    virtual void AnswerInvitation(Player& p, const Invitation& invitation) = 0;
    // p signed in here: a session of the same account elsewhere is replaced.
    virtual void SignedIn(const Player& p) = 0;
    // A message of p, who sits in a room on another process (p.elsewhere).
    virtual void Forward(Player& p, const Pexa::BaseMessage& message) = 0;
    // p's connection here is gone (called before the lobby forgets it).
    virtual void Disconnected(const Player& p) = 0;
    // A game started or ended in a room of this lobby.
    virtual void GameChanged(const Room& room) = 0;
};

}  // namespace GomokuServer
