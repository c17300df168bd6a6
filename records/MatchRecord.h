#pragma once
// One finished (or imported) match as the record list keeps it: who played, how it ended,
// the moves in play order and, once made, the engine's review of every move.
#include <cstdint>
#include <string>
#include <vector>

namespace records {

// A crossing in the game's board coordinates: x is the column, y the row, as the board
// (BoardManager::CreateChess, ChessMatrix[y][x]) and the saved game use them.
struct Move {
    int x = -1;
    int y = -1;
    bool operator==(const Move&) const = default;
};

enum class Mode { SinglePlayer, TwoPlayer, Online, Imported };
// From the board's point of view: the first mover plays Black in every record format.
enum class Outcome { FirstMoverWins, SecondMoverWins, Draw, Unfinished };
// The mover's loss of win chance against the engine's best move (thresholds: docs/records.md).
enum class MoveMark { None, Best, Good, Inaccuracy, Mistake, Blunder };

struct MoveReview {
    float firstMoverWinChance = 0.5f;  // after this move: the curve's point
    MoveMark mark = MoveMark::None;
    Move best;               // the engine's choice in the position before this move
    std::vector<Move> line;  // its principal line, starting with best
    int missedWinIn = 0;     // > 0: the mover had five in this many own moves and let it go
};

struct MatchRecord {
    std::string id;             // unique and sortable by time; also the record's file name
    std::int64_t unixTime = 0;  // end of the match, UTC seconds
    Mode mode = Mode::SinglePlayer;
    std::string firstMoverName;  // names as the game showed them
    std::string secondMoverName;
    int level = 0;                 // the computer opponent's level (single player), else 0
    bool playerMovedFirst = true;  // single player and online: the local player's side
    Outcome outcome = Outcome::Unfinished;
    std::vector<Move> moves;  // play order, first mover first
    int hintsUsed = 0;
    std::vector<MoveReview> review;  // empty until analysed, else one per move
};

}  // namespace records
