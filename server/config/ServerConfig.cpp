/*
 * Builds the server's configuration in layers: the defaults of ServerConfig, then a JSON file,
 * then the command-line flags. LoadServerConfig runs them in that order, fills in the data folder
 * if it is still empty and checks the finished result once, so the two parsers let through values
 * that only this last check refuses. Both parsers look names up in one table, whose member
 * pointers say which field to set and, by their type, how to read it. Errors travel back as text
 * in a result without a config, and the first one ends the work.
 */
#include "server/config/ServerConfig.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

namespace GomokuServer {
namespace {

using Member = std::variant<std::string ServerConfig::*, int ServerConfig::*, bool ServerConfig::*,
                            std::vector<std::string> ServerConfig::*>;

// The type of the member pointer picks the parser, the check on JSON values and the type shown in
// the help. A new setting of one of the four types in Member therefore needs its field and a row
// in the table, plus a rule in Validate if its range is limited. A further type also needs a
// branch in each visitor below.
struct Setting {
    const char* json;  // key in the configuration file
    const char* flag;  // command-line flag without the leading "--"
    Member member;
    const char* help;
};

// The one table of settings: the file keys, the flags and --help all come from it.
const Setting SETTINGS[] = {
    {"bind", "bind", &ServerConfig::bind, "address to listen on"},
    {"port", "port", &ServerConfig::port, "port for WebSocket and HTTP"},
    {"webSocketPath", "ws-path", &ServerConfig::webSocketPath,
     "documented WebSocket path (any path upgrades)"},
    {"threads", "threads", &ServerConfig::threads, "network threads"},
    {"tlsCert", "tls-cert", &ServerConfig::tlsCert, "PEM certificate chain; with --tls-key serves wss/https"},
    {"tlsKey", "tls-key", &ServerConfig::tlsKey, "PEM private key"},
    {"payloadKey", "key", &ServerConfig::payloadKey,
     "16-character payload cipher key shared with the client"},
    {"minVersion", "min-version", &ServerConfig::minVersion, "lowest client Version allowed to sign in"},
    {"maintenance", "maintenance", &ServerConfig::maintenance, "refuse sign-ins with SERVER_MAINTAINING"},
    {"database", "db", &ServerConfig::database, "\"sqlite\" or a postgresql://... URI"},
    {"dataDir", "data-dir", &ServerConfig::dataDir,
     "folder of the SQLite database (default XDG data home/gomoku-server)"},
    {"storageStallSeconds", "storage-stall-seconds", &ServerConfig::storageStallSeconds,
     "a database call waiting or running longer than this makes /healthz answer 503"},
    {"pendingResultsLimit", "pending-results-limit", &ServerConfig::pendingResultsLimit,
     "finished games kept in memory while the database is unreachable, written when it returns"},
    {"redis", "redis", &ServerConfig::redis,
     "redis://HOST:PORT shared by several server processes (empty: this process alone)"},
    {"moveSeconds", "move-seconds", &ServerConfig::moveSeconds, "time per move before the mover loses"},
    {"inviteIntervalSeconds", "invite-interval-seconds", &ServerConfig::inviteIntervalSeconds,
     "least time between two broadcasts of one inviter"},
    {"maxChatBytes", "max-chat-bytes", &ServerConfig::maxChatBytes,
     "chat text is cut to this many UTF-8 bytes"},
    {"chatBurst", "chat-burst", &ServerConfig::chatBurst, "chat and emoji sends allowed per window"},
    {"chatWindowSeconds", "chat-window-seconds", &ServerConfig::chatWindowSeconds,
     "length of the chat window"},
    {"maxDrawRequestsPerGame", "max-draw-requests-per-game", &ServerConfig::maxDrawRequestsPerGame,
     "draw offers per player and game; further ones are refused at once"},
    {"maxUndoRequestsPerGame", "max-undo-requests-per-game", &ServerConfig::maxUndoRequestsPerGame,
     "undo requests per player and game; further ones are refused at once"},
    {"rankingRefreshSeconds", "ranking-refresh-seconds", &ServerConfig::rankingRefreshSeconds,
     "age after which the ranking cache is rebuilt (0: every request)"},
    {"rankingSize", "ranking-size", &ServerConfig::rankingSize, "entries per ranking"},
    {"botWaitSeconds", "bot-wait-seconds", &ServerConfig::botWaitSeconds,
     "a player waiting alone this long meets a computer opponent (0: never)"},
    {"botThreads", "bot-threads", &ServerConfig::botThreads, "threads for the computer opponents' engine"},
    {"botLevel", "bot-level", &ServerConfig::botLevel,
     "computer opponents' engine level 1..10 (0: chosen from the player's record)"},
    {"botMinDelayMs", "bot-min-delay-ms", &ServerConfig::botMinDelayMs,
     "least pause before a computer opponent's move or answer"},
    {"botMaxDelayMs", "bot-max-delay-ms", &ServerConfig::botMaxDelayMs,
     "longest pause before a computer opponent's move or answer"},
    {"botMaxGames", "bot-max-games", &ServerConfig::botMaxGames, "computer opponents playing at once"},
    {"maxMessageBytes", "max-message-bytes", &ServerConfig::maxMessageBytes,
     "largest WebSocket message accepted"},
    {"gameFramesPerSecond", "game-frames-per-second", &ServerConfig::gameFramesPerSecond,
     "sustained binary frames per connection"},
    {"gameFramesBurst", "game-frames-burst", &ServerConfig::gameFramesBurst,
     "binary frame burst per connection"},
    {"movesPerSecond", "moves-per-second", &ServerConfig::movesPerSecond,
     "sustained moves per connection (a connection over it is closed)"},
    {"movesBurst", "moves-burst", &ServerConfig::movesBurst, "move burst per connection"},
    {"textRequestsPerSecond", "text-requests-per-second", &ServerConfig::textRequestsPerSecond,
     "sustained text requests per connection"},
    {"textRequestsBurst", "text-requests-burst", &ServerConfig::textRequestsBurst,
     "text request burst per connection"},
    {"maxQueuedTextRequests", "max-queued-text-requests", &ServerConfig::maxQueuedTextRequests,
     "text requests waiting for storage per connection; further ones get an error reply"},
    {"maxConnections", "max-connections", &ServerConfig::maxConnections, "open connections in total"},
    {"maxConnectionsPerAddress", "max-connections-per-address", &ServerConfig::maxConnectionsPerAddress,
     "open connections per client address"},
    {"maxHandshakesPerAddress", "max-handshakes-per-address", &ServerConfig::maxHandshakesPerAddress,
     "unfinished handshakes per client address"},
    {"maxHandshakes", "max-handshakes", &ServerConfig::maxHandshakes,
     "unfinished handshakes in all, below maxConnections; a newcomer past it replaces the oldest"},
    {"handshakePressureAt", "handshake-pressure-at", &ServerConfig::handshakePressureAt,
     "unfinished handshakes beyond which new ones get the short deadline"},
    {"pressureHandshakeTimeoutSeconds", "pressure-handshake-timeout-seconds",
     &ServerConfig::pressureHandshakeTimeoutSeconds, "time allowed for a handshake under pressure"},
    {"outgoingQueueFrames", "outgoing-queue-frames", &ServerConfig::outgoingQueueFrames,
     "queued outgoing messages before a slow reader is closed"},
    {"idleTimeoutSeconds", "idle-timeout-seconds", &ServerConfig::idleTimeoutSeconds,
     "a connection with no traffic this long is closed"},
    {"handshakeTimeoutSeconds", "handshake-timeout-seconds", &ServerConfig::handshakeTimeoutSeconds,
     "time allowed for the HTTP request and upgrade"},
    {"allowedOrigins", "allowed-origin", &ServerConfig::allowedOrigins,
     "WebSocket Origin allowed (repeatable; a missing Origin is always allowed)"},
    {"defaultCountry", "default-country", &ServerConfig::defaultCountry,
     "country code for addresses outside the table"},
    {"logLevel", "log-level", &ServerConfig::logLevel, "info or debug"},
    {"logQueueLines", "log-queue-lines", &ServerConfig::logQueueLines,
     "log lines waiting to be written before further ones are dropped"},
};

// A list shows as TEXT, like a plain string, since each use of its flag takes one entry.
std::string TypeName(const Member& m) {
    // `decltype` does not evaluate its operand, so no ServerConfig is built here to learn the
    // member's type.
    return std::visit(
        [](auto p) -> std::string {
            using T = std::remove_reference_t<decltype(ServerConfig{}.*p)>;
            if constexpr (std::is_same_v<T, bool>)
                return "BOOL";
            else if constexpr (std::is_same_v<T, std::string>)
                return "TEXT";
            else if constexpr (std::is_same_v<T, std::vector<std::string>>)
                return "TEXT";
            else
                return "N";
        },
        m);
}

// Takes these lower-case spellings alone. On other text, such as "TRUE" or an empty value, it
// leaves `out` as it was and returns false, so the caller can report an error instead of storing a
// silent false.
bool ParseBool(const std::string& text, bool& out) {
    if (text == "1" || text == "true" || text == "on" || text == "yes") {
        out = true;
        return true;
    }
    if (text == "0" || text == "false" || text == "off" || text == "no") {
        out = false;
        return true;
    }
    return false;
}

// Sets one member from flag text; returns an error message or "".
std::string SetFromText(ServerConfig& c, const Setting& s, const std::string& text) {
    // The visitor is compiled once for each member type, and `if constexpr` drops the branches
    // that would not compile for that type, such as assigning text to an int.
    return std::visit(
        [&](auto p) -> std::string {
            using T = std::remove_reference_t<decltype(c.*p)>;
            if constexpr (std::is_same_v<T, bool>) {
                if (!ParseBool(text, c.*p)) return std::string("--") + s.flag + " wants true or false";
            } else if constexpr (std::is_same_v<T, std::string>) {
                c.*p = text;
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                (c.*p).push_back(text);
            } else {
                // stoll stops at the first character it cannot use and reports how far it came:
                // "12x" gives 12 with `used` 2 against a length of 3, and is refused. Text without
                // digits, or a number too large for long long, makes stoll itself throw and ends
                // in the same message.
                try {
                    size_t used = 0;
                    long long v = std::stoll(text, &used);
                    if (used != text.size()) throw std::invalid_argument(text);
                    c.*p = static_cast<T>(v);
                } catch (...) {
                    return std::string("--") + s.flag + " wants a number, got \"" + text + "\"";
                }
            }
            return "";
        },
        s.member);
}

// Stricter than the flags: the JSON type must fit the member, so a port given as "80" or 80.0 is
// refused rather than converted. The checks come before get<T>(), which throws on a type it cannot
// convert.
std::string SetFromJson(ServerConfig& c, const Setting& s, const nlohmann::json& v) {
    return std::visit(
        [&](auto p) -> std::string {
            using T = std::remove_reference_t<decltype(c.*p)>;
            if constexpr (std::is_same_v<T, bool>) {
                if (!v.is_boolean()) return std::string(s.json) + " must be true or false";
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!v.is_string()) return std::string(s.json) + " must be a string";
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                if (!v.is_array()) return std::string(s.json) + " must be an array of strings";
                // Each element is tested, as a single number among the strings would make the
                // conversion below throw.
                for (const auto& e : v)
                    if (!e.is_string()) return std::string(s.json) + " must be an array of strings";
            } else {
                if (!v.is_number_integer()) return std::string(s.json) + " must be an integer";
            }
            // A list from the file replaces the whole vector, while SetFromText appends to it;
            // origins given as flags therefore join those from the file.
            c.*p = v.get<T>();
            return "";
        },
        s.member);
}

// Returns the first broken rule as text, or "" when all hold. It needs the merged configuration,
// since several rules compare two settings, of which one may come from the file and the other from
// a flag.
std::string Validate(const ServerConfig& c) {
    // Counted in bytes: a character outside ASCII takes up more than one of the 16.
    if (c.payloadKey.size() != 16)
        return "payloadKey must be 16 characters (set it in the configuration file or with --key)";
    // 0 is let through; binding to it makes the system pick a free port.
    if (c.port < 0 || c.port > 65535) return "port out of range";
    if (c.threads < 1 || c.threads > 256) return "threads must be 1..256";
    // Comparing the two results refuses just the case where one path is set and the other is not;
    // both empty is valid.
    if (c.tlsCert.empty() != c.tlsKey.empty()) return "tlsCert and tlsKey go together";
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test.
    if (c.database != "sqlite" && c.database.rfind("postgresql://", 0) != 0 &&
        c.database.rfind("postgres://", 0) != 0)
        return "database must be \"sqlite\" or a postgresql:// URI";
    // Parsed here only as a test; the configuration keeps the text, not the endpoint.
    if (!c.redis.empty() && !ParseRedisUri(c.redis)) return "redis must be redis://HOST:PORT";
    // Settings that share one rule and one message. Those that may be 0, such as botLevel or
    // rankingRefreshSeconds, are left out and have checks of their own further down.
    const std::pair<const char*, int> positives[] = {
        {"moveSeconds", c.moveSeconds},
        {"storageStallSeconds", c.storageStallSeconds},
        {"chatBurst", c.chatBurst},
        {"chatWindowSeconds", c.chatWindowSeconds},
        {"maxMessageBytes", c.maxMessageBytes},
        {"gameFramesPerSecond", c.gameFramesPerSecond},
        {"gameFramesBurst", c.gameFramesBurst},
        {"movesPerSecond", c.movesPerSecond},
        {"movesBurst", c.movesBurst},
        {"textRequestsPerSecond", c.textRequestsPerSecond},
        {"textRequestsBurst", c.textRequestsBurst},
        {"maxQueuedTextRequests", c.maxQueuedTextRequests},
        {"maxConnections", c.maxConnections},
        {"maxConnectionsPerAddress", c.maxConnectionsPerAddress},
        {"maxHandshakesPerAddress", c.maxHandshakesPerAddress},
        {"maxHandshakes", c.maxHandshakes},
        {"handshakePressureAt", c.handshakePressureAt},
        {"pressureHandshakeTimeoutSeconds", c.pressureHandshakeTimeoutSeconds},
        {"outgoingQueueFrames", c.outgoingQueueFrames},
        {"idleTimeoutSeconds", c.idleTimeoutSeconds},
        {"handshakeTimeoutSeconds", c.handshakeTimeoutSeconds},
        {"rankingSize", c.rankingSize},
        {"maxChatBytes", c.maxChatBytes},
        {"logQueueLines", c.logQueueLines},
        {"pendingResultsLimit", c.pendingResultsLimit}};
    for (const auto& [name, value] : positives)
        if (value < 1) return std::string(name) + " must be at least 1";
    // Equal limits would let unfinished handshakes take up every connection slot; with 100
    // connections, at most 99 handshakes are accepted here.
    if (c.maxHandshakes >= c.maxConnections)
        return "maxHandshakes must be below maxConnections (finished connections need room)";
    // Both count unfinished handshakes, so a threshold above the cap would lie out of reach. The
    // two may be equal.
    if (c.handshakePressureAt > c.maxHandshakes) return "handshakePressureAt cannot exceed maxHandshakes";
    if (c.maxChatBytes > 255) return "maxChatBytes cannot exceed 255 (one length byte on the wire)";
    if (c.rankingRefreshSeconds < 0 || c.inviteIntervalSeconds < 0) return "intervals cannot be negative";
    if (c.botWaitSeconds < 0) return "botWaitSeconds cannot be negative (0 switches computer opponents off)";
    if (c.botThreads < 1 || c.botThreads > 64) return "botThreads must be 1..64";
    if (c.botLevel < 0 || c.botLevel > 10) return "botLevel must be 0..10";
    // Together the two tests keep 0 <= least <= longest; 0 for both is valid, and so is any other
    // equal pair from 0 up.
    if (c.botMinDelayMs < 0 || c.botMaxDelayMs < c.botMinDelayMs)
        return "botMinDelayMs cannot be negative nor above botMaxDelayMs";
    if (c.botMaxGames < 0) return "botMaxGames cannot be negative";
    if (c.maxDrawRequestsPerGame < 0 || c.maxUndoRequestsPerGame < 0)
        return "maxDrawRequestsPerGame and maxUndoRequestsPerGame cannot be negative";
    return "";
}

// Follows the link to the running binary, so that the default file is looked for beside it
// whatever the working directory is. If the link cannot be read, the working directory is used
// instead.
std::string ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace

// A variable that is set but empty counts as unset, which keeps the result from becoming a path
// directly under the root. The last resort is relative to the working directory. This only builds
// a name; no folder is created here.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/gomoku-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/gomoku-server";
    return "./gomoku-server-data";
}

// Lays the JSON text over `base`, so settings that the text does not mention keep their values.
// `base` is a copy and moves into the result only after every key was accepted: on an error the
// half-changed copy is dropped and result.config stays empty. Ranges are not checked here; that is
// left to Validate.
ConfigResult ParseServerConfig(const std::string& jsonText, ServerConfig base) {
    ConfigResult result;
    // The last three arguments mean no callback, no exceptions, and comments allowed in the file.
    // A syntax error then yields a discarded value, which the next test catches along with valid
    // JSON that is not an object, such as a list.
    nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object()) {
        result.error = "configuration is not a JSON object";
        return result;
    }
    for (const auto& [key, value] : doc.items()) {
        // Handled apart from the table because an entry has three parts and fits none of the
        // Member types; for the same reason it has no flag. A list in the file replaces the ranges
        // already in `base`.
        if (key == "countryRanges") {
            base.countryRanges.clear();
            if (!value.is_array()) {
                result.error = "countryRanges must be an array";
                return result;
            }
            for (const auto& r : value) {
                // The null default stands in for an absent key, so one is_string() test refuses
                // both a missing part and one of the wrong type. is_object() has to come first,
                // because value() throws on other kinds of JSON.
                if (!r.is_object() || !r.value("first", nlohmann::json()).is_string() ||
                    !r.value("last", nlohmann::json()).is_string() ||
                    !r.value("country", nlohmann::json()).is_string()) {
                    result.error = "countryRanges entries need \"first\", \"last\" and \"country\" strings";
                    return result;
                }
                // The strings are stored as they come; whether they are addresses is not tested
                // here.
                base.countryRanges.push_back({r["first"], r["last"], r["country"]});
            }
            continue;
        }
        if (key.rfind("_", 0) == 0) continue;  // "_comment" and the like
        const Setting* found = nullptr;
        for (const auto& s : SETTINGS)
            if (key == s.json) found = &s;
        // An unknown key is an error, so a misspelt setting stops the load instead of quietly
        // leaving the default in force.
        if (!found) {
            result.error = "unknown setting \"" + key + "\"";
            return result;
        }
        if (auto err = SetFromJson(base, *found, value); !err.empty()) {
            result.error = err;
            return result;
        }
    }
    result.config = std::move(base);
    return result;
}

// Works from left to right on its own copy of the configuration, so the last use of a flag wins,
// except for a list, which collects each use. A value may follow as the next argument or after an
// equals sign. As in ParseServerConfig, config is filled only on success and ranges are not
// checked.
ConfigResult ApplyFlags(const std::vector<std::string>& args, ServerConfig config) {
    ConfigResult result;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Returns with neither a config nor an error, so the caller must look at helpRequested
            // to tell this from a failure.
            result.helpRequested = true;
            return result;
        }
        // Values are consumed together with their flags further down, so text without leading
        // dashes that arrives here belongs to no flag.
        if (arg.rfind("--", 0) != 0) {
            result.error = "unexpected argument \"" + arg + "\"";
            return result;
        }
        std::string name = arg.substr(2), value;
        bool hasValue = false;
        // Cuts at the first equals sign, so the value may hold more of them: `--key=a=b` gives the
        // name key and the value a=b. The value is taken before `name` is shortened. `hasValue`
        // also marks an empty value as given, so `--bind=` does not swallow the next argument.
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (name == "config") {
            ++i;
            continue;
        }  // read before the flags
        const Setting* found = nullptr;
        for (const auto& s : SETTINGS)
            if (name == s.flag) found = &s;
        if (!found) {
            result.error = "unknown flag --" + name + " (see --help)";
            return result;
        }
        if (!hasValue) {
            // A bare switch means true when it comes last or another flag follows, as in
            // `--maintenance --port 80`. Otherwise the next argument is its value, so
            // `--maintenance off` works and a stray word there is refused by ParseBool.
            bool isBool = std::holds_alternative<bool ServerConfig::*>(found->member);
            if (isBool && (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)) {
                value = "true";
            } else if (i + 1 < args.size()) {
                // Taken even if it starts with dashes; the increment keeps the loop from reading
                // it again as a flag.
                value = args[++i];
            } else {
                result.error = "--" + name + " needs a value";
                return result;
            }
        }
        if (auto err = SetFromText(config, *found, value); !err.empty()) {
            result.error = err;
            return result;
        }
    }
    result.config = std::move(config);
    return result;
}

// Needs argc of at least 1, as the program name in argv[0] is skipped. On success config holds a
// configuration that passed Validate; otherwise either helpRequested is set or error says what
// went wrong.
ConfigResult LoadServerConfig(int argc, const char* const* argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string path;
    // A first pass for the help flag and the path alone, since the file must be loaded before
    // flags can be laid over it. Help returns before a file is opened, so a broken file cannot
    // hide it. If several paths are given, the last one counts.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") return {std::nullopt, "", true};
        if (args[i] == "--config" && i + 1 < args.size())
            path = args[i + 1];
        else if (args[i].rfind("--config=", 0) == 0)
            path = args[i].substr(9);
    }
    // Noted before the default path is filled in, because the two cases differ below: an
    // unreadable default file is passed over and the defaults stay, while an unreadable file that
    // was asked for is an error.
    bool explicitPath = !path.empty();
    if (!explicitPath) path = ExecutableFolder() + "/gomoku-server.json";

    ServerConfig base;
    std::ifstream in(path);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = ParseServerConfig(text.str(), base);
        if (!parsed.config) {
            // The parser sees only the text, so the path is put in front of its message here.
            parsed.error = path + ": " + parsed.error;
            return parsed;
        }
        base = *parsed.config;
    } else if (explicitPath) {
        return {std::nullopt, "cannot read configuration file " + path, false};
    }
    auto result = ApplyFlags(args, base);
    // Passes on a flag error or a help request before the steps below, which dereference config.
    if (!result.config) return result;
    // Still empty means that neither the file nor a flag named a folder. The server's own
    // environment variable comes next, and the general default last.
    if (result.config->dataDir.empty()) {
        if (const char* env = std::getenv("GOMOKU_SERVER_DATA_DIR"); env && *env)
            result.config->dataDir = env;
        else
            result.config->dataDir = DefaultDataDir();
    }
    // Comes last so that it judges the final values: `threads` of 0 in the file does no harm if
    // `--threads 4` replaces it.
    if (auto err = Validate(*result.config); !err.empty()) return {std::nullopt, err, false};
    return result;
}

// Takes its list from SETTINGS, so a new row shows up by itself, in table order. `--config` and
// countryRanges are not in the table and are written out by hand.
std::string ServerHelpText() {
    std::ostringstream out;
    out << "Usage: gomoku-server [--config FILE] [--FLAG VALUE ...]\n\n"
           "Settings come from FILE (default: gomoku-server.json beside the executable);\n"
           "each flag below overrides the setting of the same meaning. The data folder can\n"
           "also be set with the environment variable GOMOKU_SERVER_DATA_DIR.\n\n";
    out << "  --config FILE                         configuration file (JSON)\n";
    for (const auto& s : SETTINGS) {
        std::string left = std::string("--") + s.flag + " " + TypeName(s.member);
        // Pads to 38 columns so that the descriptions line up, but leaves at least one blank after
        // a long flag. `--port N` has 8 characters and gets 30 blanks;
        // `--pressure-handshake-timeout-seconds N` already has 38 and grows to 39.
        left.resize(std::max<size_t>(left.size() + 1, 38), ' ');
        out << "  " << left << s.help << "   [" << s.json << "]\n";
    }
    out << "\n  The file also takes \"countryRanges\": [{\"first\": IP, \"last\": IP, \"country\": CC}, "
           "...].\n";
    return out.str();
}

std::optional<RedisEndpoint> ParseRedisUri(const std::string& uri) {
    const std::string scheme = "redis://";
    if (uri.rfind(scheme, 0) != 0) return std::nullopt;
    std::string rest = uri.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    RedisEndpoint e;
    // Without a colon, substr(0, npos) takes the whole rest as the host, and the port keeps the
    // value that RedisEndpoint starts with.
    const auto colon = rest.rfind(':');
    e.host = rest.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = rest.substr(colon + 1);
        // Digits only and at most five of them, so stoi below can neither fail nor overflow; 99999
        // still gets past this test and is refused by the range check.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        e.port = std::stoi(port);
        if (e.port < 1 || e.port > 65535) return std::nullopt;
    }
    // These characters would begin a path, a query or a fragment, or end a login, none of which
    // has a place in RedisEndpoint as used here; refusing them keeps them from passing as part of
    // the host name.
    if (e.host.empty() || e.host.find_first_of("/@?#") != std::string::npos) return std::nullopt;
    return e;
}

}  // namespace GomokuServer
