#pragma once
// Five or more stones of one colour in a line, judged from the stones alone. The engine is the
// judge of offline play; this check serves where it cannot be asked: a saved match read back
// before any engine call, and a two-player match when the engine library is missing.
#include <array>
#include <cstdint>
#include <vector>

namespace five_in_row {

constexpr int SIZE = 15;
constexpr int RUN = 5;

// Colour code of each crossing, [y][x]; 0 is empty.
using Grid = std::array<std::array<std::uint8_t, SIZE>, SIZE>;

// Whether the stone on (x, y) is part of a line of five or more of its colour.
inline bool Through(const Grid& grid, int x, int y) {
    auto at = [&grid](int cx, int cy) -> int {
        return cx < 0 || cy < 0 || cx >= SIZE || cy >= SIZE ? 0 : grid[cy][cx];
    };
    int colour = at(x, y);
    if (colour == 0) return false;
    constexpr int DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& d : DIRECTIONS) {
        int run = 1;
        for (int s = 1; at(x + d[0] * s, y + d[1] * s) == colour; ++s) ++run;
        for (int s = 1; at(x - d[0] * s, y - d[1] * s) == colour; ++s) ++run;
        if (run >= RUN) return true;
    }
    return false;
}

// A packed move list (checked to lie on free crossings) played in order with alternating
// colours: the index of the first move that completes five, or -1 when none does.
inline int FirstFive(const std::vector<std::int32_t>& moves) {
    Grid grid{};
    for (size_t i = 0; i < moves.size(); ++i) {
        int x = moves[i] & 0xFFFF, y = moves[i] >> 16;
        grid[y][x] = static_cast<std::uint8_t>(1 + i % 2);
        if (Through(grid, x, y)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace five_in_row
