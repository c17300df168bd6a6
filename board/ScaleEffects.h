#pragma once
// Grow-in of a marker: when enabled its scale becomes zero, then eases toward its rest scale.
// The board zeroes the last-move mark's scale on every move, which replays the effect.
#include "platform/scene/Component.h"

class ScaleGrowIn : public platform::Component {
protected:
    ScaleGrowIn(platform::Vector3 target, float rate) : target(target), rate(rate) {}
    void OnEnable() override;
    void Update() override;

private:
    platform::Vector3 target;
    float rate;
};

class SelectionFlash : public ScaleGrowIn {
public:
    SelectionFlash() : ScaleGrowIn({0.65f, 0.65f, 1}, 100) {}
};

class MoveablePoint : public ScaleGrowIn {
public:
    MoveablePoint() : ScaleGrowIn({2.5f, 2.5f, 1}, 10) {}
    int x = 0;
    int y = 0;
};
