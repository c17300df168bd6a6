#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GomokuServer {

// One entry of the address table behind "/hollowmere/getLocale.php".
struct CountryRange {
    std::string first;    // IPv4 dotted quad, inclusive
    std::string last;     // IPv4 dotted quad, inclusive
    std::string country;  // two-letter code
};

// Every installation setting of the server. Defaults here are only the fallback
// for a setting missing from the configuration file; gomoku-server.json holds the
// development values (including the payload key, which never lives in code).
struct ServerConfig {
    // Endpoint
    std::string bind = "127.0.0.1";
    int port = 8765;
    std::string webSocketPath = "/gomoku";
    int threads = 4;
    std::string tlsCert;
    std::string tlsKey;

    // Protocol
    std::string payloadKey;
    int minVersion = 16777217;
    bool maintenance = false;

    // Storage: "sqlite" (file in dataDir) or a "postgresql://..." connection URI
    std::string database = "sqlite";
    std::string dataDir;
    int storageStallSeconds = 5;       // a database call waiting or running longer: /healthz answers 503
    int pendingResultsLimit = 100000;  // finished games kept while the database is unreachable
    // Several processes: "redis://HOST:PORT" shared by all of them; empty runs one process alone
    std::string redis;

    // Game rules
    int moveSeconds = 45;
    int inviteIntervalSeconds = 10;
    int maxChatBytes = 255;
    int chatBurst = 5;
    int chatWindowSeconds = 5;
    int maxDrawRequestsPerGame = 3;  // per player; further ones are refused at once
    int maxUndoRequestsPerGame = 3;
    int rankingRefreshSeconds = 60;
    int rankingSize = 100;

    // Computer opponents (server/bots)
    int botWaitSeconds = 15;   // alone this long, a player meets a computer opponent; 0: never
    int botThreads = 2;        // engine worker threads, apart from the network and game threads
    int botLevel = 0;          // 0: chosen from the player's record; 1..10: always this engine level
    int botMinDelayMs = 500;   // a computer's move or answer comes this long after its turn began, at least
    int botMaxDelayMs = 2000;  // and at most (never more than a quarter of moveSeconds)
    int botMaxGames = 1000;    // computer opponents at once; beyond them players wait for people

    // Connection limits
    int maxMessageBytes = 4096;
    int gameFramesPerSecond = 20;
    int gameFramesBurst = 40;
    int movesPerSecond = 50;  // moves have a bucket of their own: engine bots move fast
    int movesBurst = 120;     // more than one player's stones in a whole game (113)
    int textRequestsPerSecond = 5;
    int textRequestsBurst = 10;
    int maxQueuedTextRequests = 16;  // waiting behind the one being answered
    int maxConnections = 19900;
    int maxConnectionsPerAddress = 256;
    int maxHandshakesPerAddress = 32;
    int maxHandshakes = 2000;        // unfinished in all; a newcomer past it replaces the oldest
    int handshakePressureAt = 1000;  // beyond this many, new handshakes get the short deadline
    int pressureHandshakeTimeoutSeconds = 2;
    int outgoingQueueFrames = 256;
    int idleTimeoutSeconds = 90;
    int handshakeTimeoutSeconds = 10;
    std::vector<std::string> allowedOrigins;

    // Web lookups
    std::string defaultCountry = "US";
    std::vector<CountryRange> countryRanges;

    // Logging: "info" or "debug"
    std::string logLevel = "info";
    int logQueueLines = 10000;  // beyond this many unwritten lines, lines are dropped
};

struct ConfigResult {
    std::optional<ServerConfig> config;
    std::string error;  // set when config is empty
    bool helpRequested = false;
};

// Reads the file named by --config (else gomoku-server.json beside the
// executable, when present), then applies the remaining flags on top.
ConfigResult LoadServerConfig(int argc, const char* const* argv);

// Parses one JSON document into a configuration (used by LoadServerConfig and tests).
ConfigResult ParseServerConfig(const std::string& jsonText, ServerConfig base = {});

// Applies command-line flags over an existing configuration.
ConfigResult ApplyFlags(const std::vector<std::string>& args, ServerConfig config);

std::string ServerHelpText();

struct RedisEndpoint {
    std::string host;
    int port = 6379;
};
// "redis://HOST[:PORT][/]" (no password or database number); empty when malformed.
std::optional<RedisEndpoint> ParseRedisUri(const std::string& uri);

// XDG data home + "/gomoku-server" (or ~/.local/share/gomoku-server).
std::string DefaultDataDir();

}  // namespace GomokuServer
