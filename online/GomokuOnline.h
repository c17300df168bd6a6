#pragma once
// Placeholder of the online client facade until the online client arrives: the identity
// records the game scene reads and the two sends it makes in Online mode. Header only.
#include <cstdint>
#include <string>

#include "board/ChessTypes.h"
#include "platform/core/Log.h"
#include "platform/scene/MonoSingleton.h"

struct OnlinePlayer {
    long long Id = 0;
    std::string Name;
    long long FbId = 0;
    std::string CountryCode;
    bool IsReady = false;
};

class GomokuOnline : public platform::MonoSingleton<GomokuOnline> {
public:
    static inline OnlinePlayer Me;
    static inline OnlinePlayer Opponent;
    static inline ChessGroup MeChess = ChessGroup::Red;
    static inline bool BlockedRule = false;

    void SendTurn(int x, int y) { NotConnected(); }
    void SendLeaveRoom() { NotConnected(); }

private:
    static void NotConnected() { platform::Debug::Log("online play is not connected in this build"); }
};
