#include "tests/server/PostgresServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

namespace GomokuServer::Testing {
namespace {

const char* PG_BIN = "/usr/lib/postgresql/15/bin";

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace

TempFolder::TempFolder() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    do {
        path = (base / ("gomoku-server-test-" + std::to_string(rd()))).string();
    } while (std::filesystem::exists(path));
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

std::unique_ptr<PostgresServer> PostgresServer::Start(std::string& why) {
    if (!std::filesystem::exists(std::string(PG_BIN) + "/initdb") ||
        !std::filesystem::exists(std::string(PG_BIN) + "/pg_ctl")) {
        why = std::string("PostgreSQL binaries not found in ") + PG_BIN + " (apt-get install postgresql)";
        return nullptr;
    }
    std::unique_ptr<PostgresServer> pg(new PostgresServer());
    const std::string data = pg->folder.Path() + "/data", log = pg->folder.Path() + "/log";
    // initdb and postgres refuse to run as root: run them as the package's user.
    std::string runAs;
    if (geteuid() == 0) {
        passwd* user = getpwnam("postgres");
        if (!user) {
            why = "running as root and there is no postgres user";
            return nullptr;
        }
        if (chown(pg->folder.Path().c_str(), user->pw_uid, user->pw_gid) != 0) {
            why = "cannot hand the temp folder to postgres";
            return nullptr;
        }
        runAs = "runuser -u postgres -- ";
    }
    pg->port = FreeLoopbackPort();
    const std::string initdb = runAs + PG_BIN + "/initdb -D " + Quote(data) +
                               " -U postgres --auth=trust -E UTF8 --no-sync >" + Quote(log + ".initdb") +
                               " 2>&1";
    if (std::system(initdb.c_str()) != 0) {
        why = "initdb failed (see " + log + ".initdb)";
        return nullptr;
    }
    const std::string options = "-p " + std::to_string(pg->port) + " -k " + pg->folder.Path() +
                                " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off";
    pg->startCommand = runAs + PG_BIN + "/pg_ctl -D " + Quote(data) + " -o " + Quote(options) + " -l " +
                       Quote(log) + " -w -t 30 start >/dev/null 2>&1";
    pg->dataDir = data;
    if (!pg->Launch()) {
        why = "pg_ctl start failed (see " + log + ")";
        return nullptr;
    }
    return pg;
}

bool PostgresServer::Launch() {
    if (std::system(startCommand.c_str()) != 0) return false;
    std::ifstream pidFile(dataDir + "/postmaster.pid");
    pid = 0;
    pidFile >> pid;
    return pid > 0;
}

bool PostgresServer::StartAgain() {
    return pid <= 0 && Launch();
}

PostgresServer::~PostgresServer() {
    Stop();
}

void PostgresServer::Stop() {
    if (pid <= 0) return;
    kill(pid_t(pid), SIGINT);  // fast shutdown
    for (int i = 0; i < 200 && kill(pid_t(pid), 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (kill(pid_t(pid), 0) == 0) kill(pid_t(pid), SIGKILL);
    pid = 0;
}

std::string PostgresServer::Uri() const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port) + "/postgres";
}

std::string PostgresServer::NewDatabase(const std::string& name) const {
    const std::string create = "psql -q -h 127.0.0.1 -p " + std::to_string(port) +
                               " -U postgres -d postgres -c " + Quote("CREATE DATABASE " + name) +
                               " >/dev/null 2>&1";
    std::system(create.c_str());
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port) + "/" + name;
}

PostgresServer* SharedPostgres(std::string& why) {
    static std::string reason;
    static std::unique_ptr<PostgresServer> server = PostgresServer::Start(reason);
    why = reason;
    return server.get();
}

}  // namespace GomokuServer::Testing
