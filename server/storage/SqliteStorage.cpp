// SQLite back-end: one database file in the data folder, WAL journal.
#include "server/log/Log.h"
#include "server/storage/Migrations.h"
#include "server/storage/Storage.h"

#include <sqlite3.h>

#include <chrono>

namespace GomokuServer {
namespace {

int64_t NowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A prepared statement that resets itself after each use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt != nullptr; }
    Statement& Bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int64_t v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    int Step() { return sqlite3_step(stmt); }
    void Reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    int64_t Int(int col) { return sqlite3_column_int64(stmt, col); }
    std::string Text(int col) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return p ? std::string(p, sqlite3_column_bytes(stmt, col)) : std::string();
    }

private:
    sqlite3_stmt* stmt = nullptr;
};

class SqliteStorage final : public Storage {
public:
    explicit SqliteStorage(sqlite3* db) : db(db) {}
    ~SqliteStorage() override {
        findGuest.reset();
        insertGuest.reset();
        touchGuest.reset();
        insertGame.reset();
        topWinners.reset();
        sqlite3_close(db);
    }

    bool Prepare(std::string& error) {
        if (!Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=NORMAL;") ||
            !Exec("PRAGMA foreign_keys=ON;") || !Exec("PRAGMA busy_timeout=5000;")) {
            error = sqlite3_errmsg(db);
            return false;
        }
        if (!Migrate(error)) return false;
        findGuest = std::make_unique<Statement>(
            db,
            "SELECT id, name, country, fb_id,"
            " (SELECT COUNT(*) FROM games WHERE winner_id = accounts.id AND draw = 0),"
            " (SELECT COUNT(*) FROM games WHERE winner_id = accounts.id)"
            " + (SELECT COUNT(*) FROM games WHERE loser_id = accounts.id)"
            " FROM accounts WHERE device_id = ?1");
        insertGuest =
            std::make_unique<Statement>(db,
                                        "INSERT INTO accounts(device_id, name, country, device_name, os, "
                                        "created_at, last_seen) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6)");
        touchGuest = std::make_unique<Statement>(
            db, "UPDATE accounts SET country = ?2, device_name = ?3, os = ?4, last_seen = ?5 WHERE id = ?1");
        insertGame =
            std::make_unique<Statement>(db,
                                        "INSERT INTO games(winner_id, loser_id, draw, blocked_rule, moves, "
                                        "reason, ended_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        topWinners = std::make_unique<Statement>(
            db,
            "SELECT a.country, a.name, w.wins, a.fb_id FROM"
            " (SELECT winner_id, COUNT(*) AS wins FROM games WHERE draw = 0 AND ended_at >= ?1 GROUP BY "
            "winner_id) w"
            " JOIN accounts a ON a.id = w.winner_id ORDER BY w.wins DESC, a.id ASC LIMIT ?2");
        for (auto* s :
             {findGuest.get(), insertGuest.get(), touchGuest.get(), insertGame.get(), topWinners.get()})
            if (!s->Ok()) {
                error = sqlite3_errmsg(db);
                return false;
            }
        return true;
    }

    std::optional<Account> FindOrCreateGuest(const GuestProfile& p) override {
        const int64_t now = NowUnix();
        findGuest->Bind(1, p.deviceId);
        int rc = findGuest->Step();
        if (rc == SQLITE_ROW) {
            Account a{std::to_string(findGuest->Int(0)), findGuest->Text(1), p.countryCode,
                      findGuest->Int(3)};
            a.wins = findGuest->Int(4);
            a.games = findGuest->Int(5);
            findGuest->Reset();
            touchGuest->Bind(1, std::stoll(a.userId))
                .Bind(2, p.countryCode)
                .Bind(3, p.deviceName)
                .Bind(4, int64_t(p.os))
                .Bind(5, now);
            if (touchGuest->Step() != SQLITE_DONE)
                LogError("storage_error", {{"op", "touch_guest"}, {"error", sqlite3_errmsg(db)}});
            touchGuest->Reset();
            return a;
        }
        findGuest->Reset();
        if (rc != SQLITE_DONE) return Fail("find_guest");
        insertGuest->Bind(1, p.deviceId)
            .Bind(2, p.name)
            .Bind(3, p.countryCode)
            .Bind(4, p.deviceName)
            .Bind(5, int64_t(p.os))
            .Bind(6, now);
        rc = insertGuest->Step();
        insertGuest->Reset();
        if (rc != SQLITE_DONE) return Fail("insert_guest");
        return Account{std::to_string(sqlite3_last_insert_rowid(db)), p.name, p.countryCode, 0};
    }

    bool RecordGame(const GameRecord& r) override {
        insertGame->Bind(1, std::stoll(r.winnerId))
            .Bind(2, std::stoll(r.loserId))
            .Bind(3, int64_t(r.draw))
            .Bind(4, int64_t(r.blockedRule))
            .Bind(5, int64_t(r.moves))
            .Bind(6, r.reason)
            .Bind(7, r.endedAt);
        int rc = insertGame->Step();
        insertGame->Reset();
        if (rc != SQLITE_DONE) {
            Fail("record_game");
            return false;
        }
        return true;
    }

    std::vector<RankingEntry> TopWinners(int64_t sinceUnix, int limit) override {
        std::vector<RankingEntry> out;
        topWinners->Bind(1, sinceUnix).Bind(2, int64_t(limit));
        while (topWinners->Step() == SQLITE_ROW)
            out.push_back({topWinners->Text(0), topWinners->Text(1), topWinners->Int(2), topWinners->Int(3)});
        topWinners->Reset();
        return out;
    }

    int SchemaVersion() override {
        Statement s(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        return s.Ok() && s.Step() == SQLITE_ROW ? int(s.Int(0)) : 0;
    }

private:
    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    std::nullopt_t Fail(const char* op) {
        LogError("storage_error", {{"op", op}, {"error", sqlite3_errmsg(db)}});
        return std::nullopt;
    }

    bool Migrate(std::string& error) {
        if (!Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at "
                  "INTEGER NOT NULL);")) {
            error = sqlite3_errmsg(db);
            return false;
        }
        const auto steps = SchemaMigrations();
        for (int version = SchemaVersion(); version < int(steps.size()); ++version) {
            const std::string sql = std::string("BEGIN;") + steps[version].sqlite +
                                    "INSERT INTO schema_migrations VALUES(" + std::to_string(version + 1) +
                                    ", " + std::to_string(NowUnix()) + ");COMMIT;";
            if (!Exec(sql.c_str())) {
                error = "migration " + std::to_string(version + 1) + ": " + sqlite3_errmsg(db);
                Exec("ROLLBACK;");
                return false;
            }
            LogInfo("schema_migrated", {{"backend", "sqlite"}, {"version", std::to_string(version + 1)}});
        }
        return true;
    }

    sqlite3* db;
    std::unique_ptr<Statement> findGuest, insertGuest, touchGuest, insertGame, topWinners;
};

}  // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = std::string("cannot open ") + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    auto storage = std::make_unique<SqliteStorage>(db);
    if (!storage->Prepare(error)) return nullptr;
    return storage;
}

}  // namespace GomokuServer
