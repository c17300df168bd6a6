#pragma once
// Plain data of one stone: its colour, its component and its crossing.
#include <cstdint>

#include "board/ChessTypes.h"

class Chess;

struct ChessModel {
    ChessGroup chessGroup = ChessGroup::Red;
    Chess* monoObject = nullptr;
    std::uint8_t x = 0;  // column
    std::uint8_t y = 0;  // row
};
