#pragma once
// Types shared by the board, the match flow and the online game.
#include <cstdint>

// Stone colour. Offline, Red is the local player (in two-player mode the first player,
// on the lower panel). Red draws as the white stone, Blue as the black one.
enum class ChessGroup : std::uint8_t { Red = 1, Blue = 2 };

inline ChessGroup OtherColour(ChessGroup c) {
    return c == ChessGroup::Red ? ChessGroup::Blue : ChessGroup::Red;
}

// Match mode of the game scene; nothing selects Review.
enum class ChessMode { SinglePlayer = 0, TwoPlayer = 1, Review = 2, Online = 3 };

// Stone skin: Default has a shadow and the Hit sound, Western no shadow and the Move sound.
enum class ChessSkin { Default = 0, Western = 1 };

// A crossing as the engine and the saved game pack it: (y << 16) | x.
inline constexpr std::int32_t PackMove(int x, int y) {
    return (y << 16) | x;
}
