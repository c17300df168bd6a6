#pragma once

#include "server/game/Board.h"
#include "server/game/Player.h"

#include <optional>
#include <random>
#include <string>

namespace Pexa {
class BaseMessage;
}

namespace GomokuServer {

struct RoomRules {
    int moveSeconds = 45;
    // Draw offers and undo requests each player may make per game; each one
    // holds the game up while the opponent thinks about it.
    int maxDrawRequests = 3;
    int maxUndoRequests = 3;
};

class Room;

// What a room needs from its lobby: sending, recording results, the time.
class RoomHost {
public:
    virtual ~RoomHost() = default;
    virtual void Send(Player& to, const Pexa::BaseMessage& message) = 0;
    virtual void SendBoth(Player& a, Player& b, const Pexa::BaseMessage& message) = 0;
    virtual void Record(const GameRecord& record) = 0;
    virtual GameClock::time_point Now() = 0;
    virtual std::mt19937& Random() = 0;
    virtual void Refuse(const Player& from, const char* request, const char* reason) = 0;
    // A game started or ended here.
    virtual void GameChanged(const Room&) {}
};

// Two seats, the game between them, its clock and the open questions.
// Seat 0 plays colour 1 (red), seat 1 colour 2 (blue).
class Room {
public:
    Room(RoomId id, RoomHost& host, RoomRules rules) : id(id), host(host), rules(rules) {}

    RoomId Id() const { return id; }
    Player* At(int seat) const { return seats[seat].player; }
    int SeatOf(const Player& p) const;
    int PlayerCount() const { return (seats[0].player != nullptr) + (seats[1].player != nullptr); }
    bool IsRunning() const { return running; }
    bool BlockedRule() const { return blockedRule; }
    bool IsReady(int seat) const { return seats[seat].ready; }
    const Board& GameBoard() const { return board; }

    // Seats a player on the free seat (the other seat's colour when one is taken).
    int Seat(Player& p);
    // Frees a seat. A game in progress is lost by the one leaving; the other
    // player keeps the seat and the room starts afresh for the next opponent.
    void Unseat(int seat);

    void Ready(int seat, bool wantsBlockedRule);
    void Turn(int seat, int x, int y);
    void Resign(int seat);
    void AskDraw(int seat);
    void AnswerDraw(int seat, int code);
    void AskUndo(int seat);
    void AnswerUndo(int seat, int code);
    void Tick(GameClock::time_point now);

    static uint8_t ColourOf(int seat) { return uint8_t(seat + 1); }

private:
    struct SeatState {
        Player* player = nullptr;
        bool ready = false;
        int drawRequests = 0;  // in this game
        int undoRequests = 0;
    };

    Player& P(int seat) const { return *seats[seat].player; }
    void StartGame();
    void EndGame(std::optional<int> winnerSeat, const char* reason);
    void LogGameFinished(const GameRecord& record) const;
    void StartClock(int seat);
    // A question hands the clock to the one asked; afterwards the mover goes on
    // with the time left when it was asked.
    void OpenQuestion(int asker);
    void ResumeMoverClock();
    void ResetPairing();

    const RoomId id;
    RoomHost& host;
    const RoomRules rules;
    SeatState seats[2];

    bool blockedRule = false;
    bool ruleChosen = false;  // the first ready of a game sets the rule
    bool running = false;
    Board board;
    int toMove = 0;
    int timedSeat = 0;  // whose action the clock is waiting for
    GameClock::time_point deadline{};
    GameClock::time_point startedAt{};    // of the game running now
    GameClock::duration moverTimeLeft{};  // while a question is open
    std::optional<int> drawAsker;
    std::optional<int> undoAsker;

    // Who opens the next game: random for a pairing's first game, then the
    // loser; after a draw, the other player than last time.
    int gamesPlayed = 0;
    int lastFirst = 0;
    std::optional<int> lastLoser;
};

}  // namespace GomokuServer
