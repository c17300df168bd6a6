#pragma once

#include "server/game/PeerLobbies.h"
#include "server/game/Player.h"
#include "server/game/Room.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>

namespace Pexa {
class BaseMessage;
}

namespace GomokuServer {

struct GameSettings {
    std::string payloadKey;
    int minVersion = 16777217;
    bool maintenance = false;
    int moveSeconds = 45;
    int inviteIntervalSeconds = 10;
    int maxChatBytes = 255;
    int chatBurst = 5;
    int chatWindowSeconds = 5;
    int maxDrawRequestsPerGame = 3;
    int maxUndoRequestsPerGame = 3;
};

// Finds guest accounts. `done` must be called on the lobby's own thread
// (the server's glue posts it back there from the storage worker).
class AccountDirectory {
public:
    virtual ~AccountDirectory() = default;
    virtual void FindOrCreateGuest(const GuestProfile& profile,
                                   std::function<void(std::optional<Account>)> done) = 0;
};

class ResultRecorder {
public:
    virtual ~ResultRecorder() = default;
    virtual void RecordGame(const GameRecord& record) = 0;
};

// Every signed-in player and room, and the rules of sign-in, matching,
// invitations, chat and leaving. Single-threaded: the server calls it from one
// strand only, so nothing here locks.
class Lobby final : private RoomHost {
public:
    using NowFunction = std::function<GameClock::time_point()>;

    Lobby(GameSettings settings, AccountDirectory& accounts, ResultRecorder& results, NowFunction now,
          uint32_t seed);
    ~Lobby() override;

    void Connect(SessionId session, std::shared_ptr<PlayerLink> link);
    void Disconnect(SessionId session);
    // A decoded client-to-server message of this session.
    void HandleMessage(SessionId session, const Pexa::BaseMessage& message);
    // Ends games whose clock ran out, and reports players who have waited alone
    // too long; call a few times a second.
    void Tick();

    // With several server processes: the cluster link, set before any connection.
    void SetPeers(PeerLobbies* link) { peers = link; }
    // Answers of the peers (see PeerLobbies), and their requests to this lobby.
    // p found no opponent elsewhere: it waits in a new room here.
    void WaitHere(SessionId session);
    // A stand-in for a player connected to another process, signed in as `account`.
    void AdoptRemote(SessionId proxy, std::shared_ptr<PlayerLink> link, const Account& account);
    // Seats a player in `room` if one player waits alone there (the inviter, when
    // given); false when it is too late. `beforeJoin` runs just before the seat is taken.
    bool JoinWaiting(SessionId session, RoomId room, int matchCode, SessionId inviter,
                     const std::function<void()>& beforeJoin);
    // p was seated in a room on another process: it leaves its room here, and its
    // messages go there from now on. BackHere undoes it once p is out of that room.
    void MovedElsewhere(SessionId session);
    void BackHere(SessionId session);
    // The process of p's room went away (or cannot be reached): p gets
    // DisconnectMessage naming its opponent there, if any, and waits alone in a new room here.
    void RemoteRoomLost(SessionId session, const std::string& opponentId);
    // A stand-in whose process is shutting down: like a drop, but a game cut short
    // by the shutdown is nobody's loss (as for players of a process that stops).
    void DisconnectUncounted(SessionId session) {
        uncounted = true;
        Disconnect(session);
        uncounted = false;
    }
    // The account signed in on another process: its session here is closed.
    void ReplaceUser(const std::string& userId);
    // An invitation from another process, for every signed-in player in no room.
    void RemoteInvitation(const Invitation& invitation, const std::string& inviterName);
    // An invitation from another process was agreed too late.
    void InvitationFailed(SessionId session);
    // Calls `onWaitedAlone` from Tick for each player who has waited alone in a
    // room for `after` or longer (on every Tick until the wait ends).
    void WatchLoneWaits(std::chrono::seconds after, std::function<void(SessionId player)> onWaitedAlone);
    // Seats a computer opponent (a player with no connection: `link` is its way
    // to hear what it is sent) beside `player`, who must still wait alone.
    // The computer leaves by itself when its opponent goes (its link is closed).
    bool SeatComputer(SessionId player, SessionId computerSession, const Account& account,
                      std::shared_ptr<PlayerLink> link);

    size_t RoomCount() const { return rooms.size(); }
    size_t PlayerCount() const { return players.size(); }
    const Player* FindPlayer(SessionId session) const;
    const Room* FindRoom(RoomId room) const;

private:
    // RoomHost
    void Send(Player& to, const Pexa::BaseMessage& message) override;
    void SendBoth(Player& a, Player& b, const Pexa::BaseMessage& message) override;
    void Record(const GameRecord& record) override;
    GameClock::time_point Now() override { return now(); }
    std::mt19937& Random() override { return random; }
    void Refuse(const Player& from, const char* request, const char* reason) override;
    void GameChanged(const Room& room) override {
        if (peers) peers->GameChanged(room);
    }

    void HandleSignIn(Player& p, const Pexa::BaseMessage& message);
    void OnAccountFound(SessionId session, std::optional<Account> account);
    void HandleMatch(Player& p, RoomId exclude = 0);
    void HandleLeave(Player& p);
    void HandleSwitch(Player& p);
    void HandleInvite(Player& p);
    void HandleAnswerInvite(Player& p, int code);
    bool TakeChatSlot(Player& p);

    Room* RoomOf(const Player& p);
    Room& NewRoom();
    // Seats p in room and tells both players when the room is then full.
    void Join(Player& p, Room& room, int matchCode);
    // Takes p out of its room; the other player (if any) is told with
    // LeaveRoomResponse, or DisconnectMessage when p dropped.
    void LeaveRoom(Player& p, bool dropped, bool tellLeaver);
    void MarkWaiting(Room& room);
    void Unwait(RoomId room);
    void RemoveComputer(Player& computer);
    void SendMatch(Player& to, const Room& room, int code);

    GameSettings settings;
    AccountDirectory& accounts;
    ResultRecorder& results;
    NowFunction now;
    std::mt19937 random;

    std::unordered_map<SessionId, std::unique_ptr<Player>> players;
    std::unordered_map<std::string, SessionId> sessionOfUser;
    std::unordered_map<RoomId, std::unique_ptr<Room>> rooms;
    // Rooms with one player waiting, oldest first: serial -> room.
    struct WaitingRoom {
        RoomId room = 0;
        GameClock::time_point since{};
    };
    std::map<uint64_t, WaitingRoom> waiting;
    std::unordered_map<RoomId, uint64_t> waitingSerial;
    uint64_t nextWaitSerial = 1;
    RoomId nextRoomId = 1;
    PeerLobbies* peers = nullptr;
    bool uncounted = false;  // results are not recorded (see DisconnectUncounted)
    std::chrono::seconds loneWaitLimit{0};
    std::function<void(SessionId)> onWaitedAlone;
};

}  // namespace GomokuServer
