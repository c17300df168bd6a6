#include "tools/gomoku-bot/BotOptions.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace GomokuBot {
namespace {

// The payload key is configuration, never a literal: read it from the server's
// configuration file beside this executable unless --key or --config names one.
std::string KeyFromConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "";
    auto doc = nlohmann::json::parse(in, nullptr, false, true);
    if (doc.is_discarded() || !doc.contains("payloadKey") || !doc["payloadKey"].is_string()) return "";
    return doc["payloadKey"];
}

}  // namespace

std::string BotHelpText() {
    return "Usage: gomoku-bot MODE [options]\n"
           "Modes:\n"
           "  play   pairs sign in, match, ready and play --games games each (random moves or --level)\n"
           "  hold   --connections sign in and stay, sending \"ping\" every 30 s, for --seconds\n"
           "  relay  open loop: games at --rate moves/s in total over --connections; latency of each\n"
           "         move counted from its intended send time to its relay back\n"
           "  max    closed loop: every move sent as soon as the turn comes; moves/s\n"
           "  rank   ranking requests at --rate per second in total; reply latency\n"
           "Options:\n"
           "  --host H --port N --path P   server (127.0.0.1 8765 /gomoku)\n"
           "  --ports N,N,...              several server processes: every pair spans two of them\n"
           "  --key K | --config FILE      payload key (default: gomoku-server.json beside this program)\n"
           "  --connections N --threads N  connections and client threads\n"
           "  --games N --blocked --level L --think-ms MS   play mode\n"
           "  --lone                       play: any number of players, each for the server's\n"
           "                               computer opponent (pace them with --connect-rate)\n"
           "  --seconds S --warmup S --rate R   load modes\n"
           "  --connect-rate N --source-addresses N   connection set-up\n"
           "  --flooders N --slow-readers N   misbehaving clients alongside relay or rank\n"
           "  --seed N --tag TEXT          randomness and device ids\n";
}

std::optional<std::string> ParseBotOptions(int argc, char** argv, BotOptions& o) {
    if (argc < 2) return "missing mode";
    const std::string mode = argv[1];
    if (mode == "play")
        o.mode = Mode::Play;
    else if (mode == "hold")
        o.mode = Mode::Hold;
    else if (mode == "relay")
        o.mode = Mode::Relay;
    else if (mode == "max")
        o.mode = Mode::Max;
    else if (mode == "rank")
        o.mode = Mode::Rank;
    else
        return "unknown mode " + mode;
    std::string config;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        try {
            if (a == "--host")
                o.host = value();
            else if (a == "--port")
                o.port = std::stoi(value());
            else if (a == "--ports") {
                std::stringstream list(value());
                for (std::string port; std::getline(list, port, ',');) o.ports.push_back(std::stoi(port));
            } else if (a == "--path")
                o.path = value();
            else if (a == "--key")
                o.key = value();
            else if (a == "--config")
                config = value();
            else if (a == "--connections")
                o.connections = std::stoi(value());
            else if (a == "--threads")
                o.threads = std::stoi(value());
            else if (a == "--games")
                o.games = std::stoi(value());
            else if (a == "--blocked")
                o.blockedRule = true;
            else if (a == "--level")
                o.level = std::stoi(value());
            else if (a == "--think-ms")
                o.thinkMs = std::stoi(value());
            else if (a == "--seconds")
                o.seconds = std::stod(value());
            else if (a == "--warmup")
                o.warmupSeconds = std::stod(value());
            else if (a == "--rate")
                o.rate = std::stod(value());
            else if (a == "--connect-rate")
                o.connectRate = std::stod(value());
            else if (a == "--source-addresses")
                o.sourceAddresses = std::stoi(value());
            else if (a == "--flooders")
                o.flooders = std::stoi(value());
            else if (a == "--slow-readers")
                o.slowReaders = std::stoi(value());
            else if (a == "--seed")
                o.seed = std::stoi(value());
            else if (a == "--lone")
                o.lone = true;
            else if (a == "--tag")
                o.deviceTag = value();
            else
                return "unknown option " + a;
        } catch (...) {
            return "bad value for " + a;
        }
    }
    if (o.key.empty()) {
        if (config.empty()) {
            std::error_code ec;
            auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
            config = (exe.parent_path() / "gomoku-server.json").string();
        }
        o.key = KeyFromConfig(config);
        if (o.key.empty()) return "no payload key: pass --key or --config with a payloadKey";
    }
    if (o.connections < 1 || o.threads < 1 || o.sourceAddresses < 1 || o.sourceAddresses > 250)
        return "counts out of range";
    if ((o.mode == Mode::Play || o.mode == Mode::Relay || o.mode == Mode::Max) && o.connections % 2 &&
        !o.lone)
        return "game modes need an even number of connections (or --lone)";
    return std::nullopt;
}

}  // namespace GomokuBot
