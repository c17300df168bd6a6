#pragma once
// The turn flash at the avatar of the side to move: when that side's turn begins it pulses
// between two scales for a few half-cycles, then rests at the small one, so that a game
// waiting for a move draws nothing (the panel's rim keeps the turn visible at rest).
#include <array>

#include "platform/scene/Component.h"

class AvatarFlash : public platform::Component {
public:
    static constexpr float HALF_CYCLE_SECONDS = 25.0f / 60.0f;
    static constexpr int HALF_CYCLES = 4;  // grow, shrink, grow, shrink: ends at rest
    std::array<platform::Vector3, 2> colr{platform::Vector3(1, 1, 1), platform::Vector3(2, 2, 2)};

    bool IsPulsing() const { return halfCycle < HALF_CYCLES; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    float sumTime = 0;  // seconds into the current half-cycle
    int halfCycle = 0;
};
