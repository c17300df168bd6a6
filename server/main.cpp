#include "server/config/ServerConfig.h"
#include "server/log/Log.h"
#include "server/net/GameServer.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace GomokuServer;
    auto loaded = LoadServerConfig(argc, argv);
    if (loaded.helpRequested) {
        std::fputs(ServerHelpText().c_str(), stdout);
        return 0;
    }
    if (!loaded.config) {
        std::fprintf(stderr, "gomoku-server: %s\n", loaded.error.c_str());
        return 2;
    }
    SetLogLevel(loaded.config->logLevel == "debug" ? LogLevel::Debug : LogLevel::Info);
    GameServer server(*loaded.config);
    if (!server.Start()) return 1;
    server.Run();
    return 0;
}
