#pragma once
// The stones of the line that ended a match, ringed on the board. The run of five or more is
// found through the newest stone; the rings come in one after another along it and then hold
// still. They stay while the finished position is on the board and go when it changes (a new
// game, an undo, a replay stepping back).
#include <utility>
#include <vector>

#include "board/BoardManager.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Component.h"

namespace game_scene {

class WinLineMarks : public platform::Component {
public:
    using Crossing = std::pair<int, int>;       // x, y
    static constexpr int MAX_RUN = 9;           // the longest run a 15 × 15 line can hold in one direction
    static constexpr float RING_DELAY = 0.07f;  // seconds between one ring and the next
    static constexpr float RING_GROW = 0.24f;   // seconds a ring takes to settle
    static constexpr int LAYER = BoardManager::LAYER_SELECT_SIGNAL + 1;

    // Creates Board/Stones/WinLine with its rings (hidden).
    static WinLineMarks* Build(BoardManager* board);
    // The crossings of the longest run of five or more through the stone on (x, y), in line
    // order; empty when there is none.
    static std::vector<Crossing> RunThrough(const BoardManager& board, int x, int y);

    // Rings the run through the newest stone; false (and nothing shown) when it is not part of one.
    bool ShowForNewestStone();
    void Hide();
    bool IsShown() const { return !crossings.empty(); }
    const std::vector<Crossing>& Crossings() const { return crossings; }
    // Whether the rings are still coming in (frames are needed).
    bool IsAnimating() const { return IsShown() && elapsed < Settle(); }

protected:
    void Update() override;

private:
    float Settle() const { return RING_DELAY * (crossings.size() - 1) + RING_GROW; }
    void Pose(float seconds);

    BoardManager* board = nullptr;
    std::vector<platform::SpriteRenderer*> rings;
    std::vector<Crossing> crossings;
    size_t shownStones = 0;  // the board's stone count when the run was ringed
    float elapsed = 0;
};

}  // namespace game_scene
