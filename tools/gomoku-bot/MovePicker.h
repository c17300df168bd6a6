#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>

namespace GomokuBot {

// One bot's view of the board of its current game and its choice of moves:
// random legal crossings, or the engine at a level when it is built in.
class MovePicker {
public:
    MovePicker(int level, uint32_t seed);
    ~MovePicker();

    void NewGame();
    // A stone the server relayed (own colour or not).
    void Placed(int x, int y, bool mine);
    // Takes back the last `steps` stones (an agreed undo).
    void TakeBack(int steps);
    // A free crossing to play; {-1, -1} on a full board.
    std::pair<int, int> Choose();
    int Stones() const { return stones; }

    static bool EngineAvailable();

private:
    std::array<uint8_t, 225> cells{};
    int stones = 0;
    int level;
    std::mt19937 random;
    struct EngineState;
    std::unique_ptr<EngineState> engine;
};

}  // namespace GomokuBot
