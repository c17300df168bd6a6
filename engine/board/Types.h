#pragma once
// Basic board vocabulary shared by every engine layer.

#include <cstdint>

namespace gomoku {

enum Color : uint8_t { EMPTY = 0, BLACK = 1, WHITE = 2, WALL = 3 };

constexpr Color Opponent(Color c) {
    return Color(c ^ 3);
}
constexpr int ColorIndex(Color c) {
    return c - 1;
}

constexpr int MAX_SIZE = 20;
constexpr int MIN_SIZE = 5;
// Four cells of padding let line windows of radius four run off any edge
// without bounds checks: padding cells hold WALL.
constexpr int PAD = 4;
constexpr int STRIDE = MAX_SIZE + 2 * PAD;
constexpr int CELLS = STRIDE * STRIDE;

// A crossing as an index into the padded array.
using Pos = int16_t;
constexpr Pos NO_POS = -1;

constexpr Pos MakePos(int x, int y) {
    return Pos((y + PAD) * STRIDE + x + PAD);
}
constexpr int PosX(Pos p) {
    return p % STRIDE - PAD;
}
constexpr int PosY(Pos p) {
    return p / STRIDE - PAD;
}

// Row, column, diagonal and anti-diagonal steps.
constexpr int DIRECTIONS = 4;
constexpr int DIR[DIRECTIONS] = {1, STRIDE, STRIDE + 1, STRIDE - 1};

// Scores: a win found at ply n scores WIN - n so shorter wins are preferred.
constexpr int WIN = 30000;
constexpr int WIN_THRESHOLD = WIN - 1000;
constexpr int INF = 32000;

constexpr bool IsMateScore(int score) {
    return score >= WIN_THRESHOLD || score <= -WIN_THRESHOLD;
}

}  // namespace gomoku
