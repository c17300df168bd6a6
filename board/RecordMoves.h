#pragma once
// A record's moves as the board packs them, and its curve of the player's chances.
#include <cstdint>
#include <vector>

#include "records/MatchRecord.h"

// The packed form ((y << 16) | x, play order) of a record's moves.
std::vector<std::int32_t> PackedMovesOf(const records::MatchRecord& record);
// The player's win chance after each move of an analysed record (empty when not analysed).
std::vector<float> PlayerChances(const records::MatchRecord& record);
