#include "server/storage/Migrations.h"

namespace GomokuServer {
namespace {

const Migration MIGRATIONS[] = {
    {// 1: accounts and finished games
     "CREATE TABLE accounts ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " device_id TEXT NOT NULL UNIQUE,"
     " name TEXT NOT NULL,"
     " country TEXT NOT NULL DEFAULT '',"
     " fb_id INTEGER NOT NULL DEFAULT 0,"
     " device_name TEXT NOT NULL DEFAULT '',"
     " os INTEGER NOT NULL DEFAULT 0,"
     " created_at INTEGER NOT NULL,"
     " last_seen INTEGER NOT NULL);"
     "CREATE TABLE games ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " winner_id INTEGER NOT NULL REFERENCES accounts(id),"
     " loser_id INTEGER NOT NULL REFERENCES accounts(id),"
     " draw INTEGER NOT NULL,"
     " blocked_rule INTEGER NOT NULL,"
     " moves INTEGER NOT NULL,"
     " reason TEXT NOT NULL,"
     " ended_at INTEGER NOT NULL);",
     "CREATE TABLE accounts ("
     " id BIGSERIAL PRIMARY KEY,"
     " device_id TEXT NOT NULL UNIQUE,"
     " name TEXT NOT NULL,"
     " country TEXT NOT NULL DEFAULT '',"
     " fb_id BIGINT NOT NULL DEFAULT 0,"
     " device_name TEXT NOT NULL DEFAULT '',"
     " os INTEGER NOT NULL DEFAULT 0,"
     " created_at BIGINT NOT NULL,"
     " last_seen BIGINT NOT NULL);"
     "CREATE TABLE games ("
     " id BIGSERIAL PRIMARY KEY,"
     " winner_id BIGINT NOT NULL REFERENCES accounts(id),"
     " loser_id BIGINT NOT NULL REFERENCES accounts(id),"
     " draw SMALLINT NOT NULL,"
     " blocked_rule SMALLINT NOT NULL,"
     " moves INTEGER NOT NULL,"
     " reason TEXT NOT NULL,"
     " ended_at BIGINT NOT NULL);"},
    {// 2: the ranking query walks wins by time
     "CREATE INDEX games_wins_by_time ON games(ended_at, winner_id) WHERE draw = 0;",
     "CREATE INDEX games_wins_by_time ON games(ended_at, winner_id) WHERE draw = 0;"},
    {// 3: a player's own record (wins and games) is read at sign-in
     "CREATE INDEX games_by_winner ON games(winner_id); CREATE INDEX games_by_loser ON games(loser_id);",
     "CREATE INDEX games_by_winner ON games(winner_id); CREATE INDEX games_by_loser ON games(loser_id);"},
};

}  // namespace

std::span<const Migration> SchemaMigrations() {
    return MIGRATIONS;
}

}  // namespace GomokuServer
