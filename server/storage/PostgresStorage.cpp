// PostgreSQL back-end through libpq. Every value travels as a query parameter;
// no text from a client is ever spliced into SQL.
#include "server/log/Log.h"
#include "server/storage/Migrations.h"
#include "server/storage/Storage.h"

#include <libpq-fe.h>

#include <chrono>
#include <vector>

namespace GomokuServer {
namespace {

int64_t NowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Owns one PGresult.
struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* r) : r(r) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool Ok() const {
        auto s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int Rows() const { return PQntuples(r); }
    std::string Text(int row, int col) const { return PQgetvalue(r, row, col); }
    int64_t Int(int row, int col) const { return std::stoll(PQgetvalue(r, row, col)); }
};

class PostgresStorage final : public Storage {
public:
    explicit PostgresStorage(PGconn* conn) : conn(conn) {}
    ~PostgresStorage() override { PQfinish(conn); }

    bool Migrate(std::string& error) {
        // Two servers starting together must not run the same step twice.
        Result lock(Query("SELECT pg_advisory_lock(716571)", {}));
        Result table(
            Query("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at "
                  "BIGINT NOT NULL)",
                  {}));
        if (!lock.Ok() || !table.Ok()) {
            error = PQerrorMessage(conn);
            return false;
        }
        const auto steps = SchemaMigrations();
        bool ok = true;
        for (int version = SchemaVersion(); ok && version < int(steps.size()); ++version) {
            Result begin(PQexec(conn, "BEGIN"));
            Result step(PQexec(conn, steps[version].postgres));
            Result mark(Query("INSERT INTO schema_migrations VALUES($1, $2)",
                              {std::to_string(version + 1), std::to_string(NowUnix())}));
            if (!step.Ok() || !mark.Ok()) {
                error = "migration " + std::to_string(version + 1) + ": " + PQerrorMessage(conn);
                Result rollback(PQexec(conn, "ROLLBACK"));
                ok = false;
                break;
            }
            Result commit(PQexec(conn, "COMMIT"));
            LogInfo("schema_migrated", {{"backend", "postgresql"}, {"version", std::to_string(version + 1)}});
        }
        Result unlock(Query("SELECT pg_advisory_unlock(716571)", {}));
        return ok;
    }

    std::optional<Account> FindOrCreateGuest(const GuestProfile& p) override {
        // One statement: a new device gets its account, a known one keeps its name.
        Result r(
            Query("INSERT INTO accounts(device_id, name, country, device_name, os, created_at, last_seen)"
                  " VALUES($1, $2, $3, $4, $5, $6, $6)"
                  " ON CONFLICT (device_id) DO UPDATE SET country = EXCLUDED.country,"
                  " device_name = EXCLUDED.device_name, os = EXCLUDED.os, last_seen = EXCLUDED.last_seen"
                  " RETURNING id, name, fb_id",
                  {p.deviceId, p.name, p.countryCode, p.deviceName, std::to_string(p.os),
                   std::to_string(NowUnix())}));
        if (!r.Ok() || r.Rows() != 1) {
            LogError("storage_error", {{"op", "find_or_create_guest"}, {"error", PQerrorMessage(conn)}});
            return std::nullopt;
        }
        Account account{r.Text(0, 0), r.Text(0, 1), p.countryCode, r.Int(0, 2)};
        Result record(
            Query("SELECT (SELECT COUNT(*) FROM games WHERE winner_id = $1 AND draw = 0),"
                  " (SELECT COUNT(*) FROM games WHERE winner_id = $1)"
                  " + (SELECT COUNT(*) FROM games WHERE loser_id = $1)",
                  {account.userId}));
        if (record.Ok() && record.Rows() == 1) {
            account.wins = record.Int(0, 0);
            account.games = record.Int(0, 1);
        } else {
            // The record only tunes computer opponents: sign in without it.
            LogWarn("storage_error", {{"op", "player_record"}, {"error", PQerrorMessage(conn)}});
        }
        return account;
    }

    bool RecordGame(const GameRecord& g) override {
        Result r(
            Query("INSERT INTO games(winner_id, loser_id, draw, blocked_rule, moves, reason, ended_at)"
                  " VALUES($1, $2, $3, $4, $5, $6, $7)",
                  {g.winnerId, g.loserId, g.draw ? "1" : "0", g.blockedRule ? "1" : "0",
                   std::to_string(g.moves), g.reason, std::to_string(g.endedAt)}));
        if (!r.Ok()) LogError("storage_error", {{"op", "record_game"}, {"error", PQerrorMessage(conn)}});
        return r.Ok();
    }

    std::vector<RankingEntry> TopWinners(int64_t sinceUnix, int limit) override {
        Result r(
            Query("SELECT a.country, a.name, w.wins, a.fb_id FROM"
                  " (SELECT winner_id, COUNT(*) AS wins FROM games WHERE draw = 0 AND ended_at >= $1 GROUP "
                  "BY winner_id) w"
                  " JOIN accounts a ON a.id = w.winner_id ORDER BY w.wins DESC, a.id ASC LIMIT $2",
                  {std::to_string(sinceUnix), std::to_string(limit)}));
        std::vector<RankingEntry> out;
        if (!r.Ok()) {
            LogError("storage_error", {{"op", "top_winners"}, {"error", PQerrorMessage(conn)}});
            return out;
        }
        for (int i = 0; i < r.Rows(); ++i)
            out.push_back({r.Text(i, 0), r.Text(i, 1), r.Int(i, 2), r.Int(i, 3)});
        return out;
    }

    int SchemaVersion() override {
        Result r(Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {}));
        return r.Ok() && r.Rows() == 1 ? int(r.Int(0, 0)) : 0;
    }

private:
    PGresult* Query(const char* sql, const std::vector<std::string>& params) {
        if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);  // the database restarted under us
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p.c_str());
        return PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    }

    PGconn* conn;
};

}  // namespace

std::unique_ptr<Storage> OpenPostgresStorage(const std::string& uri, std::string& error) {
    PGconn* conn = PQconnectdb(uri.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn);
        PQfinish(conn);
        return nullptr;
    }
    Result quiet(PQexec(conn, "SET client_min_messages TO warning"));
    auto storage = std::make_unique<PostgresStorage>(conn);
    if (!storage->Migrate(error)) return nullptr;
    return storage;
}

}  // namespace GomokuServer
