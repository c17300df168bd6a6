#pragma once

#include <thread>

#include "server/net/GameServer.h"

namespace GomokuServer::Testing {

// A real server inside the test process, on its own thread, stopped when it goes.
class RunningServer {
public:
    explicit RunningServer(ServerConfig config) : server(std::move(config)) {
        started = server.Start();
        if (started) thread = std::thread([this] { server.Run(false); });
    }
    ~RunningServer() {
        if (!started) return;
        server.Stop();
        thread.join();
    }
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;
    bool Started() const { return started; }
    int Port() const { return server.Port(); }

private:
    GameServer server;
    bool started = false;
    std::thread thread;
};

}  // namespace GomokuServer::Testing
