#pragma once

#include "server/bots/BotLevel.h"
#include "server/game/Player.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Pexa {
class BaseMessage;
}

namespace GomokuServer {

class ComputerOpponents;

// One computer opponent in one room. It hears what the lobby sends it (through
// its PlayerLink, read later on the game thread, never inside the lobby's own
// call) and answers with the same requests a client sends:
// - ready: after its human is ready (so the human's rule choice stands);
// - moves: searched on the worker pool within its level's time, sent no sooner
//   than a human-like pause after the turn began, always inside the clock;
// - draw offers: accepted when its own position is not better (an evaluation
//   gives it under a 40 % chance) or the board is nearly full, refused otherwise;
// - undo requests: granted by the easier levels (BotLevel::grantsUndo), refused by the others;
// - chat and emoji: ignored, it never writes. It never asks for a draw or an undo,
//   and never resigns.
class ComputerPlayer {
public:
    ComputerPlayer(ComputerOpponents& owner, SessionId session, Account account, BotLevel level,
                   uint32_t seed);
    ~ComputerPlayer();

    SessionId Session() const { return session; }
    const Account& GetAccount() const { return account; }
    std::shared_ptr<PlayerLink> Link() { return link; }

    // A frame the lobby sent to this player.
    void Hear(const std::vector<uint8_t>& frame);
    // Results from the worker pool (back on the game thread).
    void MoveFound(uint64_t position, int x, int y);
    void DrawJudged(uint64_t position, bool accept);

private:
    struct EngineSlot;
    class Inbox;

    void OnMessage(const Pexa::BaseMessage& m);
    bool MyTurn() const;
    void GameOver();
    void Think();
    void SendMoveWhenDue(uint64_t position);
    void SendHeldMove();
    void JudgeDraw();
    void Answer(std::function<void(ComputerPlayer&)> act);
    std::chrono::milliseconds HumanPause(double scale);

    ComputerOpponents& owner;
    const SessionId session;
    const Account account;
    const BotLevel level;
    std::shared_ptr<PlayerLink> link;
    std::shared_ptr<EngineSlot> engine;  // shared with the search in flight
    std::mt19937 random;

    std::string opponentId;
    bool inGame = false;
    bool firstMover = false;
    bool questionOpen = false;
    std::vector<std::pair<int, int>> stones;  // this game's, in play order
    // Counts every change of the position or the game; a search result for an
    // older count is stale and dropped.
    uint64_t position = 0;
    std::chrono::steady_clock::time_point turnBegan{};
    std::shared_ptr<std::atomic<bool>> stopSearch;
    std::optional<std::pair<int, int>> heldMove;   // found and due, but a question is open
    std::optional<std::pair<int, int>> foundMove;  // found, waiting for its pause
};

}  // namespace GomokuServer
