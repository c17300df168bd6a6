#pragma once
// The evaluation's weights, in evaluation units. A crossing is worth, to the
// colour it would serve, the sum of its four lines' shape weights plus the
// weight of their combination; the side to move and the side waiting have
// weights of their own, because the side to move cashes its threats in first.
// `engine-tune` fits these to self-play results and prints this table.

#include <cstdint>

#include "engine/eval/Pattern.h"

namespace gomoku {

struct EvalWeights {
    int16_t moverLine[PATTERN_COUNT];    // by Pattern, for the side to move's crossings
    int16_t waitingLine[PATTERN_COUNT];  // the same for the side that has just moved
    int16_t moverCell[THREAT_COUNT];     // by Threat: combinations of the lines
    int16_t waitingCell[THREAT_COUNT];
    // The side to move with a four-three (or a double three) and no four against it.
    int16_t tempoFourThree;
    int16_t tempoDoubleThree;
    // An open three against a side to move that has no four of its own.
    int16_t threeAgainstUs;
    // Black's edge from moving first: added for black to move, taken off for white.
    int16_t firstMoveEdge;
};

// clang-format off
inline constexpr EvalWeights EVAL_WEIGHTS = {
    {0, 0, 0, 0, 19, 35, 23, 67, 200, 1000},
    {0, 0, 0, 0, 12, 26, 0, 48, 147, 800},
    {0, 0, 0, 108, 14, 257, 300, 0},
    {0, 0, 10, 74, 27, 193, 240, 0},
    1500,
    400,
    198,
    190,
};
// clang-format on

}  // namespace gomoku
