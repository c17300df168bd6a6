#pragma once
// Line patterns: what a stone played on an empty crossing makes in one
// direction, read from the four cells on either side of it. Tables are built
// once and then looked up on every move.

#include <cstdint>

#include "engine/board/Types.h"

namespace gomoku {

// Ordered by strength, so a larger value is a stronger shape. "F" shapes are
// open (flexible), "B" shapes are blocked on one side.
enum Pattern : uint8_t { P_NONE, P_B1, P_F1, P_B2, P_F2, P_B3, P_F3, P_B4, P_F4, P_F5, PATTERN_COUNT };

// The combined strength of a crossing over its four directions.
enum Threat : uint8_t {
    T_NONE,
    T_TWO,    // a blocked three or an open two
    T_F3,     // makes one open three
    T_33,     // makes two open threes
    T_B4,     // makes one four; every threat from here on makes a four
    T_43,     // makes a four and an open three
    T_FLEX4,  // makes an open four or two fours: wins unless the opponent has a four
    T_FIVE,   // makes five or more in a row
    THREAT_COUNT
};

// Eight neighbour cells, two bits each (EMPTY/BLACK/WHITE/WALL), slots 0..3
// for offsets -4..-1 and 4..7 for offsets +1..+4.
using LineKey = uint16_t;

constexpr int KeySlot(int offset) {
    return offset < 0 ? offset + 4 : offset + 3;
}

struct CellInfo {
    Threat threat;
    int16_t value;        // how promising the crossing looks: orders moves
    int16_t moverEval;    // what it adds to the evaluation of the side to move
    int16_t waitingEval;  // the same for the side that has just moved
};

class PatternTables {
public:
    static const PatternTables& Get();

    Pattern LinePattern(Color c, LineKey key) const { return line[ColorIndex(c)][key]; }
    // Both colours' patterns of one line at once: black's in the low four bits, white's in the
    // high four. One lookup in a 64 KB table instead of two in 128 KB: the board's hottest path.
    uint8_t LinePair(LineKey key) const { return linePair[key]; }
    // `packed` holds the four direction patterns, four bits each.
    const CellInfo& Cell(uint16_t packed) const { return cell[packed]; }

private:
    PatternTables();
    Pattern line[2][1 << 16];
    uint8_t linePair[1 << 16];
    CellInfo cell[1 << 16];
};

}  // namespace gomoku
