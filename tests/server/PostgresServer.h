#pragma once

#include "tests/server/TempFolder.h"

#include <memory>
#include <string>

namespace GomokuServer::Testing {

// A throw-away PostgreSQL server from Debian's package on a free loopback port,
// with its data and socket in a temp folder; stopped by its process id.
// Works whether or not the machine's own postgresql service runs.
class PostgresServer {
public:
    // Null, with `why` set, when the binaries are missing or the start fails.
    static std::unique_ptr<PostgresServer> Start(std::string& why);
    ~PostgresServer();

    // A connection URI for the server's "postgres" database.
    std::string Uri() const;
    // A new empty database on it; its URI.
    std::string NewDatabase(const std::string& name) const;
    // Stops the server (fast shutdown, by process id) and starts it again on the same
    // port and data; for tests of a database that goes away.
    void Stop();
    bool StartAgain();

private:
    PostgresServer() = default;
    TempFolder folder;
    bool Launch();
    int port = 0;
    long pid = 0;
    std::string startCommand, dataDir;
};

// Shared by the whole test run: started on first use, stopped at exit.
PostgresServer* SharedPostgres(std::string& why);

int FreeLoopbackPort();

}  // namespace GomokuServer::Testing
