#pragma once
// Full-strength evaluation of one position for reviews and hints: the engine's best move, its
// principal line, and the score as a win chance or as a proven result. Levels and their
// mistakes never enter here.
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/board/Types.h"

namespace gomoku {

struct AnalysisLimits {
    int64_t timeMs = 300;                     // budget for the position; 0: none (then maxNodes)
    uint64_t maxNodes = 0;                    // 0: no node limit
    const std::atomic<bool>* stop = nullptr;  // raised by another thread to end at once
};

struct PositionAnalysis {
    Pos best = NO_POS;       // NO_POS on a full board or after five
    std::vector<Pos> line;   // principal line, starting with `best`, sides alternating
    int score = 0;           // the side to move's view, in evaluation units
    double winChance = 0.5;  // the side to move's chance, 0..1 (1 or 0 when proven)
    int winInMoves = 0;      // > 0: the side to move makes five with its n-th stone, proven
    int lossInMoves = 0;     // > 0: the opponent makes five with its n-th stone, proven
    int depth = 0;
    uint64_t nodes = 0;
    int64_t elapsedMs = 0;
};

// Evaluation units per step of the logistic's log-odds, fitted to self-play results
// (engine-calibrate, see docs/engine.md).
constexpr double WIN_CHANCE_SCALE = 495;

// The mapping from a score to a win chance for the side to move: 1 / (1 + e^(-score / scale)),
// and exactly 1 or 0 for proven wins and losses (see docs/engine.md).
double WinChance(int score);

}  // namespace gomoku
