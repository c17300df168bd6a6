#pragma once
// Positions of the bench, as moves in play order (x, y), black first.

#include <utility>
#include <vector>

namespace gomoku {

inline const std::vector<std::vector<std::pair<int, int>>> BENCH_POSITIONS = {
    {{7, 7}, {8, 8}, {8, 6}},
    {{7, 7}, {8, 7}, {7, 8}, {7, 6}, {6, 7}, {8, 9}},
};

}  // namespace gomoku
