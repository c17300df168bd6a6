#pragma once
// C entry points of libGomokuEngine. All integers are 32-bit signed; a move
// is packed as (y << 16) | x. See docs/engine.md for the calls outside the
// usual order.

#include <cstdint>

#define GOMOKU_API extern "C" __attribute__((visibility("default")))

GOMOKU_API int32_t test(int32_t a);
GOMOKU_API void NewGame(int32_t boardSize, int32_t aiType);
GOMOKU_API void HumanGo(int32_t x, int32_t y);
GOMOKU_API int32_t GetMove(int32_t level, int32_t time);
GOMOKU_API int32_t IsWin();
GOMOKU_API void Undo();
GOMOKU_API void Free();
