#pragma once
// Two-finger pinch for desktops: ctrl + mouse wheel around the pointer becomes touches 1 and
// 2 that begin on either side of the pointer, move apart (wheel away from the user) or
// together (towards), and end a few frames after the wheel stops. Game code sees exactly
// what a phone reports for a pinch.
#include "platform/core/Math.h"

namespace platform {

class PinchEmulator {
public:
    static inline constexpr int FIRST_FINGER = 1;
    static inline constexpr float START_DISTANCE = 200;  // pixels between the two fingers
    static inline constexpr float STEP = 1.15f;          // distance factor per wheel notch
    static inline constexpr int END_AFTER_IDLE_FRAMES = 3;

    // A wheel movement with ctrl held (notches > 0: spread the fingers).
    void OnWheel(Vector2 pointer, float notches);
    // Once per frame after Input::BeginFrame: moves or ends the emulated touches.
    void Step();
    bool Active() const { return active; }

private:
    void Feed(int phase);
    bool active = false;
    bool justBegan = false;
    Vector2 centre;
    float distance = START_DISTANCE;
    float pendingNotches = 0;
    int idleFrames = 0;
};

}  // namespace platform
