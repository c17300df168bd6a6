#pragma once
// The review's win-chance curve: one point per move (the player's chance after it, the
// player's side up), drawn into a texture of the control's own pixel size. Mistakes and
// blunders get a dot of their mark's colour, the current move a vertical rule. A tap picks
// the move under the finger (0: the empty board before the first move).
#include <cstdint>
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "records/MatchRecord.h"

class WinChanceCurve : public platform::Selectable {
public:
    struct Points {
        std::vector<float> playerChance;  // 0..1 after each move, in play order
        std::vector<records::MoveMark> marks;
    };

    platform::RawImage* image = nullptr;  // draws the texture; also the touch target
    // Raised with the number of moves to show (0..moves) when the curve is tapped.
    platform::Event<int> onPick;

    void SetPoints(Points points);
    // Moves shown on the board (0..moves); the rule stands on the newest of them.
    void SetShownMoves(int count);
    int Moves() const { return static_cast<int>(points.playerChance.size()); }

    // The picture of `points` with the rule after `shown` moves, RGBA, row 0 on top: the curve
    // (RenderBase), then the rule and the current move's dot over it (AddRule).
    static std::vector<std::uint8_t> Render(const Points& points, int shown, int width, int height);
    static std::vector<std::uint8_t> RenderBase(const Points& points, int width, int height);
    static void AddRule(const Points& points, int shown, int width, int height,
                        std::vector<std::uint8_t>& rgba);
    // Moves to show for a tap at `fraction` (0..1) of the width across `moves` moves: the
    // nearest point, where x = 0 stands for the empty board.
    static int MovesAt(float fraction, int moves);

    void OnPointerClick() override;
    // What a tap at this screen point (pixels) picks.
    void PickAt(platform::Vector2 screen);

protected:
    void LateUpdate() override;

private:
    void Redraw();
    Points points;
    std::vector<std::uint8_t> base;  // RenderBase at the current size; empty: to draw
    int shown = 0;
    bool dirty = true;
    int pixelWidth = 0, pixelHeight = 0;
};
