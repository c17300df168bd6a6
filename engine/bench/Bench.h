#pragma once
// Fixed positions searched to a fixed depth. The total node count is a
// signature: it changes only when the search or the evaluation changes.

#include <ostream>

namespace gomoku {

constexpr int BENCH_DEFAULT_DEPTH = 8;

// Prints one line per position, then the totals; returns a process exit code.
int RunBench(std::ostream& out, int depth);

}  // namespace gomoku
