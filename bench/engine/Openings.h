#pragma once
// Balanced three-stone openings near the centre: black in the centre, white
// beside it (direct) or diagonally (indirect), and black's second stone
// anywhere in the 5x5 square around the centre, one of each mirror pair.

#include <set>
#include <utility>
#include <vector>

namespace gomoku::bench {

using Opening = std::vector<std::pair<int, int>>;

inline std::vector<Opening> ThreeStoneOpenings(int size = 15) {
    int c = size / 2;
    std::vector<Opening> openings;
    for (bool direct : {true, false}) {
        int wx = 1, wy = direct ? 0 : 1;
        std::set<std::pair<int, int>> seen;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                if ((dx == 0 && dy == 0) || (dx == wx && dy == wy)) continue;
                // Mirror that keeps the first two stones in place.
                std::pair<int, int> mirror = direct ? std::pair{dx, -dy} : std::pair{dy, dx};
                if (seen.count(mirror)) continue;
                seen.insert({dx, dy});
                openings.push_back({{c, c}, {c + wx, c + wy}, {c + dx, c + dy}});
            }
    }
    return openings;  // 13 direct + 13 indirect
}

}  // namespace gomoku::bench
