#include "server/config/ServerConfig.h"
#include "server/storage/Storage.h"

#include <filesystem>

namespace GomokuServer {

std::unique_ptr<Storage> OpenStorage(const ServerConfig& config, std::string& error) {
    if (config.database == "sqlite") {
        std::error_code ec;
        std::filesystem::create_directories(config.dataDir, ec);
        if (ec) {
            error = "cannot create data folder " + config.dataDir + ": " + ec.message();
            return nullptr;
        }
        return OpenSqliteStorage(config.dataDir + "/gomoku-server.sqlite", error);
    }
    return OpenPostgresStorage(config.database, error);
}

}  // namespace GomokuServer
