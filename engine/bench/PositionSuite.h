#pragma once
// Suites of test positions kept as text files, one position a line:
//
//   MOVES | ANSWERS | BUDGET
//
// MOVES are the stones in play order as x,y (black first, so the count says
// who is to move), ANSWERS the crossings that solve it, BUDGET how the
// answers were established. '#' starts a comment line.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/Engine.h"

namespace gomoku {

struct SuitePosition {
    std::vector<std::pair<int, int>> moves;
    std::vector<std::pair<int, int>> answers;
    std::string budget;
    int line = 0;  // in the file, for messages
};

// Reads a suite; throws std::runtime_error naming the file and line on bad input.
std::vector<SuitePosition> LoadSuite(const std::string& path);
std::string FormatSuiteLine(const SuitePosition& p);

// Sets the engine to the position (a 15x15 board); false if a move is illegal.
bool SetUpSuitePosition(Engine& engine, const SuitePosition& p);
bool IsSuiteAnswer(const SuitePosition& p, Pos move);

// Level 10's search within `timeMs` (0: no clock) or `maxNodes` (0: no limit).
SearchLimits SuiteLimits(int64_t timeMs, uint64_t maxNodes, int threads = 1);

}  // namespace gomoku
