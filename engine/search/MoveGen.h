#pragma once
// Candidate moves with forced-defence pruning: a four must be blocked, and
// an open three must be blocked or answered with a four.

#include <vector>

#include "engine/board/Board.h"

namespace gomoku {

enum class MoveSet {
    WIN,     // `me` can make five: the single move is the win
    BLOCK,   // the opponent has a four: the single move is the block
    LOST,    // the opponent has two ways to five
    DEFEND,  // the opponent has an open three: defences and own fours only
    ALL,     // every crossing near the stones
};

// Fills `moves` (unordered) and says which rule chose them.
MoveSet GenerateMoves(const Board& board, Color me, std::vector<Pos>& moves);

}  // namespace gomoku
