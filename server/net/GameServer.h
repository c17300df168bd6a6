#pragma once

#include "server/config/ServerConfig.h"

#include <atomic>
#include <memory>

namespace GomokuServer {

// The whole server: storage, the game, and one port for WebSocket and HTTP.
// No Asio or Beast in this header, so tests and main stay cheap to compile.
class GameServer {
public:
    explicit GameServer(ServerConfig config);
    ~GameServer();

    // Opens storage and binds the port; false (with a logged reason) on failure.
    bool Start();
    // Serves until Stop() or SIGINT/SIGTERM (when handleSignals), then finishes
    // writing results and returns.
    void Run(bool handleSignals = true);
    // Thread-safe; Run returns soon after.
    void Stop();
    // The bound port (useful with port 0), valid after Start.
    int Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace GomokuServer
