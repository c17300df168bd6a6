#pragma once

#include "server/game/Player.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Pexa {
class BaseMessage;
}

namespace GomokuServer {

struct ServerConfig;
class StorageService;
class HttpRoutes;
class AddressLimiter;
class Outbox;

// The way from network threads into the single-threaded game: every call is
// queued onto the game's strand and runs there in order.
class GameGate {
public:
    virtual ~GameGate() = default;
    virtual void Connect(SessionId session, std::shared_ptr<PlayerLink> link) = 0;
    virtual void Disconnect(SessionId session) = 0;
    // `moveReadAt`: when the frame of a move was read, for the relay latency;
    // default-constructed for any other message.
    virtual void Deliver(SessionId session, std::unique_ptr<Pexa::BaseMessage> message,
                         GameClock::time_point moveReadAt) = 0;
};

// Open WebSocket sessions, so a shutdown can close each of them.
class SessionRegistry {
public:
    void Add(SessionId id, std::weak_ptr<PlayerLink> link) {
        std::lock_guard lock(mutex);
        links[id] = std::move(link);
    }
    void Remove(SessionId id) {
        std::lock_guard lock(mutex);
        links.erase(id);
    }
    size_t Size() {
        std::lock_guard lock(mutex);
        return links.size();
    }
    void CloseAll() {
        std::unordered_map<SessionId, std::weak_ptr<PlayerLink>> copy;
        {
            std::lock_guard lock(mutex);
            copy = links;
        }
        for (auto& [id, weak] : copy)
            if (auto link = weak.lock()) link->Close();
    }

private:
    std::mutex mutex;
    std::unordered_map<SessionId, std::weak_ptr<PlayerLink>> links;
};

// What every session needs, owned by the server for the whole run.
struct ServerContext {
    const ServerConfig& config;
    StorageService& storage;
    const HttpRoutes& routes;
    AddressLimiter& limiter;
    GameGate& game;
    SessionRegistry sessions;
    std::atomic<SessionId> nextSession{1};
    std::atomic<bool> stopping{false};
    std::vector<Outbox*> outboxes;  // one per network thread, for the game's frames
};

}  // namespace GomokuServer
