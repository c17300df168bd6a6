#include "tools/gomoku-bot/MovePicker.h"

#include <vector>

#ifdef GOMOKU_BOT_HAS_ENGINE
#include "engine/api/Engine.h"
#endif

namespace GomokuBot {

#ifdef GOMOKU_BOT_HAS_ENGINE
struct MovePicker::EngineState {
    gomoku::Engine engine{15, size_t(4) << 20};
    std::vector<std::pair<int, int>> moves;
};
bool MovePicker::EngineAvailable() {
    return true;
}
#else
struct MovePicker::EngineState {};
bool MovePicker::EngineAvailable() {
    return false;
}
#endif

MovePicker::MovePicker(int level, uint32_t seed) : level(level), random(seed) {
#ifdef GOMOKU_BOT_HAS_ENGINE
    if (level > 0) {
        engine = std::make_unique<EngineState>();
        engine->engine.Seed(seed);
    }
#endif
}

MovePicker::~MovePicker() = default;

void MovePicker::NewGame() {
    cells.fill(0);
    stones = 0;
#ifdef GOMOKU_BOT_HAS_ENGINE
    if (engine) {
        engine->engine.NewGame(15);
        engine->moves.clear();
    }
#endif
}

void MovePicker::Placed(int x, int y, bool mine) {
    if (x < 0 || y < 0 || x > 14 || y > 14 || cells[y * 15 + x]) return;
    cells[y * 15 + x] = mine ? 1 : 2;
    ++stones;
#ifdef GOMOKU_BOT_HAS_ENGINE
    if (engine) {
        engine->engine.Place(x, y, mine ? gomoku::BLACK : gomoku::WHITE);
        engine->moves.push_back({x, y});
    }
#endif
}

void MovePicker::TakeBack(int steps) {
#ifdef GOMOKU_BOT_HAS_ENGINE
    if (engine) {
        for (int i = 0; i < steps && !engine->moves.empty(); ++i) {
            auto [x, y] = engine->moves.back();
            engine->moves.pop_back();
            engine->engine.Undo();
            cells[y * 15 + x] = 0;
            --stones;
        }
        return;
    }
#endif
    (void)steps;  // random bots never ask for undos
}

std::pair<int, int> MovePicker::Choose() {
    if (stones >= 225) return {-1, -1};
#ifdef GOMOKU_BOT_HAS_ENGINE
    if (engine) {
        engine->engine.SetSideToMove(gomoku::BLACK);
        gomoku::Pos p = engine->engine.GenerateMove(level, 200);
        if (p != gomoku::NO_POS) {
            engine->engine.Undo();  // recorded when the server relays it back
            return {gomoku::PosX(p), gomoku::PosY(p)};
        }
    }
#endif
    // Random play near the centre first keeps games short enough to end in five.
    for (int tries = 0; tries < 64; ++tries) {
        std::normal_distribution<double> d(7.0, 3.0);
        int x = int(d(random) + 0.5), y = int(d(random) + 0.5);
        if (x >= 0 && y >= 0 && x < 15 && y < 15 && !cells[y * 15 + x]) return {x, y};
    }
    std::vector<int> free;
    for (int i = 0; i < 225; ++i)
        if (!cells[i]) free.push_back(i);
    int pick = free[random() % free.size()];
    return {pick % 15, pick / 15};
}

}  // namespace GomokuBot
