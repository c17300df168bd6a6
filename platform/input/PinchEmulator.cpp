#include "platform/input/PinchEmulator.h"

#include <cmath>

#include "platform/input/Input.h"

namespace platform {

void PinchEmulator::Feed(int phase) {
    Vector2 half{distance / 2, 0};
    Input::FeedTouch(FIRST_FINGER, static_cast<TouchPhase>(phase), centre - half);
    Input::FeedTouch(FIRST_FINGER + 1, static_cast<TouchPhase>(phase), centre + half);
}

void PinchEmulator::OnWheel(Vector2 pointer, float notches) {
    if (!active) {
        active = true;
        justBegan = true;
        centre = pointer;
        distance = START_DISTANCE;
        idleFrames = 0;
        Feed(static_cast<int>(TouchPhase::Began));
    }
    pendingNotches += notches;
}

void PinchEmulator::Step() {
    if (!active) return;
    if (justBegan) {  // the Began frame must pass before the fingers move
        justBegan = false;
        return;
    }
    if (pendingNotches != 0) {
        distance = std::clamp(distance * std::pow(STEP, pendingNotches), 20.0f, 4000.0f);
        pendingNotches = 0;
        idleFrames = 0;
        Feed(static_cast<int>(TouchPhase::Moved));
        return;
    }
    if (++idleFrames >= END_AFTER_IDLE_FRAMES) {
        Feed(static_cast<int>(TouchPhase::Ended));
        active = false;
    }
}

}  // namespace platform
