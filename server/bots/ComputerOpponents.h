#pragma once

#include "server/bots/BotWorkers.h"
#include "server/bots/GameThread.h"
#include "server/game/Player.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

namespace GomokuServer {

class Lobby;
class ComputerPlayer;

struct BotSettings {
    int waitSeconds = 15;    // alone this long, a player meets a computer opponent; 0: never
    int threads = 2;         // engine worker threads
    int fixedLevel = 0;      // 0: from the player's record (BotLevel.h); 1..10: always this level
    int minDelayMs = 500;    // a move or an answer comes this long after the opponent's turn at the
    int maxDelayMs = 2000;   // earliest; at most this long (or a quarter of the move time)
    int maxGames = 1000;     // computer opponents at once; beyond it players simply wait
    int moveSeconds = 45;    // the room's clock, which the computer keeps to
    std::string payloadKey;  // the lobby's frames are read with it
};

// The computer opponents of the lobby: finds players who have waited alone too
// long, seats an opponent beside each (labelled "Bot · <level>", country code
// BOT_COUNTRY_CODE so the client shows the bot flag), and owns them until their
// human leaves. Runs on the game thread, like the lobby; engine searches go to
// the worker pool and come back through GameThread.
class ComputerOpponents {
public:
    // Not a country: a user-assigned ISO 3166 code, drawn as a robot by /getCountryFlag.
    static constexpr const char* BOT_COUNTRY_CODE = "XB";
    // Computer opponents' sessions never meet the network's, which count up from 1.
    static constexpr SessionId FIRST_SESSION = SessionId(1) << 62;

    ComputerOpponents(BotSettings settings, Lobby& lobby, GameThread& thread, uint32_t seed);
    ~ComputerOpponents();
    ComputerOpponents(const ComputerOpponents&) = delete;
    ComputerOpponents& operator=(const ComputerOpponents&) = delete;

    // Starts watching the lobby's lone waits (nothing when waitSeconds is 0).
    void Start();
    // Ends the searches; call once the game thread has stopped.
    void Stop();

    size_t Playing() const { return players.size(); }

    // For the computer players themselves (game thread only).
    ComputerPlayer* Find(SessionId session);
    void Remove(SessionId session);
    Lobby& GameLobby() { return lobby; }
    GameThread& Thread() { return thread; }
    BotWorkers& Workers() { return workers; }
    const BotSettings& Settings() const { return settings; }

private:
    void OnWaitedAlone(SessionId player);

    const BotSettings settings;
    Lobby& lobby;
    GameThread& thread;
    BotWorkers workers;
    std::mt19937 random;
    std::unordered_map<SessionId, std::unique_ptr<ComputerPlayer>> players;
    SessionId nextSession = FIRST_SESSION;
};

}  // namespace GomokuServer
