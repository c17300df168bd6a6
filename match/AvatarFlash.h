#pragma once
// The turn flash behind the avatar of the side to move: pulses between two scales, one
// half-cycle every 25 frames whatever the frame time.
#include <array>

#include "platform/scene/Component.h"

class AvatarFlash : public platform::Component {
public:
    static constexpr float STEP = 0.04f;
    float sumTime = 0;
    std::array<platform::Vector3, 2> colr{platform::Vector3(1, 1, 1), platform::Vector3(2, 2, 2)};
    int colorIndex = 0;

protected:
    void Update() override;
};
