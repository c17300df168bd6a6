#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GomokuServer {

struct ServerConfig;

struct GuestProfile {
    std::string deviceId;
    std::string deviceName;
    std::string name;
    std::string countryCode;
    int os = 0;
};

struct Account {
    std::string userId;
    std::string userName;
    std::string countryCode;
    int64_t fbId = 0;
    // The player's record at sign-in, kept current by the lobby: computer
    // opponents pick their strength from it.
    int64_t wins = 0;
    int64_t games = 0;
};

// One finished game. For a draw, winnerId and loserId are simply the two players.
struct GameRecord {
    std::string winnerId;
    std::string loserId;
    bool draw = false;
    bool blockedRule = false;
    int moves = 0;
    std::string reason;             // "five", "resign", "time", "leave", "draw", "full"
    int64_t endedAt = 0;            // Unix seconds
    bool computerOpponent = false;  // never stored: games against the computer are not ranked
};

struct RankingEntry {
    std::string locale;
    std::string userName;
    int64_t winAmount = 0;
    int64_t fbId = 0;
    // The player's record at sign-in, kept current by the lobby: computer
    // opponents pick their strength from it.
    int64_t wins = 0;
    int64_t games = 0;
};

// The server's persistent data, behind one interface for SQLite and PostgreSQL.
// Implementations are used from one thread at a time (the storage worker) and
// report failures by returning empty results; they never throw.
class Storage {
public:
    virtual ~Storage() = default;

    // The guest account of a device, created on its first sign-in. An existing
    // account keeps its name; its country and last sign-in are refreshed.
    virtual std::optional<Account> FindOrCreateGuest(const GuestProfile& profile) = 0;
    virtual bool RecordGame(const GameRecord& record) = 0;
    // Players by number of games won since sinceUnix, best first.
    virtual std::vector<RankingEntry> TopWinners(int64_t sinceUnix, int limit) = 0;
    // Highest schema migration applied (for tests and the start-up log).
    virtual int SchemaVersion() = 0;
};

// Opens the back-end named by config.database, applying pending migrations.
std::unique_ptr<Storage> OpenStorage(const ServerConfig& config, std::string& error);

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, std::string& error);
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& uri, std::string& error);

}  // namespace GomokuServer
