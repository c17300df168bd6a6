#pragma once

#include <optional>
#include <string>
#include <vector>

namespace GomokuBot {

enum class Mode { Play, Hold, Relay, Max, Rank };

struct BotOptions {
    Mode mode = Mode::Play;
    std::string host = "127.0.0.1";
    int port = 8765;
    // Several server processes: pair k plays with one player on ports[k % n] and the
    // other on ports[(k + 1) % n], matched one pair at a time so that every room
    // has a player from another process.
    std::vector<int> ports;
    std::string path = "/gomoku";
    std::string key;  // from --key, else the server's configuration file
    int connections = 2;
    int threads = 1;
    int games = 1;  // play: games per pair, then stop
    bool blockedRule = false;
    int level = 0;              // 0: random legal moves; 1..: the engine at that level
    int thinkMs = 30;           // play: pause before each move, to stay inside the server's frame rate
    double seconds = 10;        // hold/relay/max/rank: run time
    double warmupSeconds = 2;   // relay/rank: samples before this are not counted
    double rate = 1000;         // relay: moves per second in total; rank: requests per second in total
    double connectRate = 2000;  // new connections per second (below 1: one every 1/rate seconds)
    int sourceAddresses = 32;   // 127.0.0.2 ... as client addresses
    int flooders = 0;           // connections that flood frames (cut off by the server)
    int slowReaders = 0;        // connections that ask and never read (cut off by the server)
    int seed = 1;
    bool lone = false;  // play: each player meets a computer opponent, so any count will do
    std::string deviceTag = "bot";
};

// Parses the command line; an error text or nothing.
std::optional<std::string> ParseBotOptions(int argc, char** argv, BotOptions& options);
std::string BotHelpText();

}  // namespace GomokuBot
