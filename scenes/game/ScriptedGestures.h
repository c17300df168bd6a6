#pragma once
// Touch gestures for the scripted driver and the scene tests, fed to Input one step per
// frame from the next Update on (a tap takes two frames, a pan or a pinch three).
#include "platform/core/Math.h"

namespace game_scene {

class ScriptedGestures {
public:
    // Press and release on one point.
    static void Tap(platform::Vector2 point);
    // The two halves of a tap, one step each, for a press held over several frames.
    static void Press(platform::Vector2 point);
    static void Release(platform::Vector2 point);
    // Two fingers either side of the screen centre move apart by delta px each (negative:
    // together) in one frame, then lift.
    static void Pinch(float delta);
    // One finger drags by delta in one frame from the screen centre, then lifts.
    static void Pan(platform::Vector2 delta);
    // Steps still to feed.
    static bool Busy();
    static void Clear();
    // The object that feeds the steps; the game scene creates it first of all its objects.
    static void CreateFeeder();
};

}  // namespace game_scene
