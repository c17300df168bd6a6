#pragma once
// Touch input for the current frame. On desktop the left mouse button acts as one touch
// (fingerId 0); ctrl + mouse wheel emulates a two-finger pinch (see docs/architecture.md).
// Headless runs inject touches through the scripted driver.
#include <vector>

#include "platform/core/Math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin lower left
    Vector2 deltaPosition;  // movement since the previous frame, pixels
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static int TouchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();
    static Vector2 MousePosition();  // last pointer position, pixels, origin lower left
    static bool GetMouseButton(int button);
    static bool GetKeyDown(int sdlKeycode);  // keys pressed this frame (Escape = back)

    // Backends and the scripted driver feed the state of the next frame here.
    static void BeginFrame();  // drops ended touches, clears deltas
    static void FeedTouch(int fingerId, TouchPhase phase, Vector2 position);
    static void FeedMouse(Vector2 position, bool leftDown);
    static void FeedKeyDown(int sdlKeycode);
    // Mouse wheel movement of this frame (lines; y > 0 away from the user).
    static void FeedWheel(Vector2 delta);
    static Vector2 MouseScrollDelta();
    // Whether a real mouse has reported (a desktop window): controls show a hover state then.
    static bool HasMouse();
    // Clears every touch, key and pointer state (tests, scene resets).
    static void Reset();
};

// Whether a touch (or the mouse pointer) is over an interactive UI element.
class EventSystem {
public:
    static bool IsPointerOverGameObject();              // the mouse pointer
    static bool IsPointerOverGameObject(int fingerId);  // a touch

    // Routes this frame's touches to the UI: presses go to the top-most interactive control,
    // drags and the wheel to scroll views. Runs once per frame (later calls in the same frame
    // do nothing); the first enabled Canvas calls it from its Update, and the loop may call
    // it earlier, right after input.
    static void Process();
};

}  // namespace platform
