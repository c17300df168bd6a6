#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace GomokuServer {

constexpr int BOARD_SIZE = 15;

// Stone colours as the client numbers them (ChessGroup): 1 red, 2 blue.
constexpr uint8_t EMPTY = 0;

struct Move {
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t colour = EMPTY;
};

// The stones of one running game and the order they were placed in.
class Board {
public:
    static bool OnBoard(int x, int y) { return x >= 0 && y >= 0 && x < BOARD_SIZE && y < BOARD_SIZE; }

    uint8_t At(int x, int y) const { return cells[y * BOARD_SIZE + x]; }
    bool IsFree(int x, int y) const { return OnBoard(x, y) && At(x, y) == EMPTY; }
    bool IsFull() const { return moves.size() == BOARD_SIZE * BOARD_SIZE; }
    const std::vector<Move>& Moves() const { return moves; }

    void Place(int x, int y, uint8_t colour);
    Move TakeBack();
    void Clear();

private:
    std::array<uint8_t, BOARD_SIZE * BOARD_SIZE> cells{};
    std::vector<Move> moves;
};

// True when the stone just placed at (x, y) wins. Without the blocked rule five
// or more in a row win; with it only exactly five win, and not when both ends of
// the five touch opponent stones (the board edge is not a block).
bool IsWinningMove(const Board& board, int x, int y, bool blockedRule);

}  // namespace GomokuServer
