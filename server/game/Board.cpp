#include "server/game/Board.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace GomokuServer {

void Board::Place(int x, int y, uint8_t colour) {
    assert(IsFree(x, y) && "the room validates a move before placing it");
    cells[y * BOARD_SIZE + x] = colour;
    moves.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), colour});
}

Move Board::TakeBack() {
    assert(!moves.empty() && "the room checks there is a stone to take back");
    Move last = moves.back();
    moves.pop_back();
    cells[last.y * BOARD_SIZE + last.x] = EMPTY;
    return last;
}

void Board::Clear() {
    cells.fill(EMPTY);
    moves.clear();
}

bool IsWinningMove(const Board& board, int x, int y, bool blockedRule) {
    const uint8_t own = board.At(x, y);
    if (own == EMPTY) return false;
    constexpr int DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& d : DIRECTIONS) {
        // Walk out both ways; each walk ends on the first crossing that is not own.
        int ax = x, ay = y, bx = x, by = y;
        while (Board::OnBoard(ax + d[0], ay + d[1]) && board.At(ax + d[0], ay + d[1]) == own) {
            ax += d[0];
            ay += d[1];
        }
        while (Board::OnBoard(bx - d[0], by - d[1]) && board.At(bx - d[0], by - d[1]) == own) {
            bx -= d[0];
            by -= d[1];
        }
        const int length = std::max(std::abs(ax - bx), std::abs(ay - by)) + 1;
        if (!blockedRule) {
            if (length >= 5) return true;
            continue;
        }
        if (length != 5) continue;
        auto blocks = [&](int cx, int cy) {
            return Board::OnBoard(cx, cy) && board.At(cx, cy) != EMPTY && board.At(cx, cy) != own;
        };
        if (!(blocks(ax + d[0], ay + d[1]) && blocks(bx - d[0], by - d[1]))) return true;
    }
    return false;
}

}  // namespace GomokuServer
