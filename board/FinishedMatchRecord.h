#pragma once
// The record of a match from the board's stones, for the review when the record list has
// not given one: the moves in play order (first mover first) and the outcome they show.
#include <cstdint>
#include <string>
#include <vector>

#include "records/MatchRecord.h"

struct FinishedMatch {
    std::vector<std::int32_t> packedMoves;  // (y << 16) | x, play order
    records::Mode mode = records::Mode::SinglePlayer;
    bool playerMovedFirst = true;
    int level = 0;
    std::string playerName, opponentName;
    int hintsUsed = 0;
    std::int64_t unixTime = 0;
};

records::MatchRecord RecordOfMatch(const FinishedMatch& match);
// The packed form of a record's moves.
std::vector<std::int32_t> PackedMovesOf(const records::MatchRecord& record);
// The player's win chance after each move of an analysed record (empty when not analysed).
std::vector<float> PlayerChances(const records::MatchRecord& record);
