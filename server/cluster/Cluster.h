#pragma once

#include "server/config/ServerConfig.h"
#include "server/game/PeerLobbies.h"

#include <memory>
#include <string>

namespace boost::asio {
class io_context;
}

namespace GomokuServer {

class Lobby;
class ResultRecorder;

// This process as one of several sharing a Redis: the queue of waiting rooms,
// invitations and sign-ins of every process, and the relay to and from rooms
// on other processes, over a Redis channel per process. A room lives on one
// process; a player seated in a room elsewhere has a stand-in there (a Player
// marked `remote`) whose frames come back over this process's channel.
// Liveness: each process refreshes a key with a short expiry; a peer whose key
// has gone is dead, and its players' opponents here are told so.
// Runs on the lobby's io_context, so every call is on the lobby's thread.
class Cluster final : public PeerLobbies {
public:
    Cluster(boost::asio::io_context& io, Lobby& lobby, ResultRecorder& results, const RedisEndpoint& redis,
            std::string payloadKey);
    ~Cluster() override;

    void Start();
    // Shutdown: this process stops advertising itself and its waiting rooms.
    void Leave();
    void Stop();
    const std::string& ProcessId() const;

    // PeerLobbies
    bool FindOpponent(Player& p, RoomId exclude) override;
    void RoomWaiting(const Room& room) override;
    void RoomNotWaiting(RoomId room) override;
    void Invited(const Player& p, RoomId room) override;
    void AnswerInvitation(Player& p, const Invitation& invitation) override;
    void SignedIn(const Player& p) override;
    void Forward(Player& p, const Pexa::BaseMessage& message) override;
    void Disconnected(const Player& p) override;
    void GameChanged(const Room& room) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace GomokuServer
