#pragma once
// The real game server in this test process, on a free loopback port, and the client
// configuration that points the game at it. Link gomoku_server_net.
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/log/Log.h"
#include "server/net/GameServer.h"

namespace online_test {

class LocalGameServer {
public:
    // The payload key both ends agree on in these tests (the client reads it from its
    // configuration file, see WriteClientConfig).
    static constexpr const char* KEY = "Loopback-Key-16!";

    explicit LocalGameServer(const std::string& dataDir, GomokuServer::ServerConfig config = Defaults())
        : server(WithDataDir(std::move(config), dataDir)) {
        GomokuServer::SetLogLevel(GomokuServer::LogLevel::Warn);  // the client's log is the one read here
        started = server.Start();
        if (started) thread = std::thread([this] { server.Run(false); });
    }
    ~LocalGameServer() {
        if (!started) return;
        server.Stop();
        thread.join();
    }
    LocalGameServer(const LocalGameServer&) = delete;
    LocalGameServer& operator=(const LocalGameServer&) = delete;

    bool Started() const { return started; }
    int Port() const { return server.Port(); }
    std::string WebSocketAddress() const { return "ws://127.0.0.1:" + std::to_string(Port()) + "/gomoku"; }
    std::string HttpAddress() const { return "http://127.0.0.1:" + std::to_string(Port()); }

    static GomokuServer::ServerConfig Defaults() {
        GomokuServer::ServerConfig c;
        c.bind = "127.0.0.1";
        c.port = 0;
        c.threads = 1;
        c.payloadKey = KEY;
        c.database = "sqlite";
        c.rankingRefreshSeconds = 0;  // every ranking request sees the latest results
        c.countryRanges = {{"127.0.0.0", "127.255.255.255", "VN"}};
        return c;
    }

    // <clientDataDir>/config/gomoku.json: the game's server, web host and key for this run.
    void WriteClientConfig(const std::string& clientDataDir) const {
        std::filesystem::create_directories(clientDataDir + "/config");
        nlohmann::json config = {{"LiveServer", WebSocketAddress()},
                                 {"DebugServer", WebSocketAddress()},
                                 {"IsDebug", true},
                                 {"payloadKey", KEY},
                                 {"webServiceHost", HttpAddress()},
                                 {"adsEnabled", false}};
        std::ofstream(clientDataDir + "/config/gomoku.json") << config.dump(2);
    }

private:
    static GomokuServer::ServerConfig WithDataDir(GomokuServer::ServerConfig config, const std::string& dir) {
        config.dataDir = dir;
        return config;
    }

    GomokuServer::GameServer server;
    bool started = false;
    std::thread thread;
};

}  // namespace online_test
