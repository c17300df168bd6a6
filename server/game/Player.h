#pragma once

#include "server/storage/Storage.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GomokuServer {

using SessionId = uint64_t;
using RoomId = uint64_t;
using GameClock = std::chrono::steady_clock;
using Frame = std::shared_ptr<const std::vector<uint8_t>>;

// The game's view of one connection: it can be sent encoded frames and closed.
// Implementations must accept calls from the game thread at any time, also
// after the connection has gone.
class PlayerLink {
public:
    virtual ~PlayerLink() = default;
    virtual void Send(Frame frame) = 0;
    virtual void Close() = 0;
};

struct Invitation {
    SessionId inviter = 0;
    RoomId room = 0;      // the room the inviter waited in when inviting
    std::string process;  // the inviter's server process; empty: this one
};

// One connection in the lobby, signed in or not.
struct Player {
    SessionId session = 0;
    std::shared_ptr<PlayerLink> link;
    bool signedIn = false;
    bool signInPending = false;
    Account account;
    RoomId room = 0;                                 // 0: in no room
    std::vector<GameClock::time_point> recentChats;  // sends inside the chat window (a few)
    GameClock::time_point lastInvite{};
    bool hasInvited = false;
    std::vector<Invitation> invitations;  // oldest first, as the client shows them
    // With several server processes: this connection's player sits in a room on
    // another process, where its messages go (`elsewhere`); or this is the stand-in
    // of a player connected to another process, seated in a room here (`remote`).
    bool elsewhere = false;
    bool remote = false;
    // A computer opponent (server/bots): no connection, never matched by others,
    // and its games are never recorded or ranked.
    bool computer = false;
};

}  // namespace GomokuServer
