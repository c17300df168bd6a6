#pragma once
// Keeps every finished match: builds its record from what the game showed, adds it to the
// record list and makes it the review's current match.
#include <cstdint>
#include <string>
#include <vector>

#include "records/MatchRecord.h"

class BoardManager;

// How a match ended for the local player (two players: the one on the lower panel).
enum class LocalResult { Won, Lost, Draw };

struct EndedMatch {
    records::Mode mode = records::Mode::SinglePlayer;
    std::vector<records::Move> moves;  // play order
    std::string localName;             // as the panels showed them
    std::string otherName;
    bool localMovedFirst = true;
    LocalResult result = LocalResult::Draw;
    int level = 0;              // the computer's level (single player), else 0
    int hintsUsed = 0;          // hints the player asked for during the match
    std::int64_t unixTime = 0;  // 0: now
};

class RecordKeeper {
public:
    static records::MatchRecord BuildRecord(const EndedMatch& match);
    // Stores the match and makes it the current one; returns its id, "" when nothing was
    // kept (no move was played, or the write failed and was logged).
    static std::string Keep(const EndedMatch& match);
    // The stones in play order, who moved first and the hints used, read off the board.
    static void ReadBoard(const BoardManager& board, EndedMatch& match);
    // The result the stones show for the local player: a five decides it, else a draw.
    static LocalResult ResultOnBoard(const EndedMatch& match);
};
