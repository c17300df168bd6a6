#pragma once
// A step of a scene's layout that depends on the screen's shape (a fit scale, a landscape
// arrangement, a camera size): it runs once when added and again after every change of the
// screen's size, mid-scene, so the scene follows a resized or rotated window without being
// built again. Rules run in the order they were added (a scene's builder adds a parent's
// rule before its children's), whether or not their object is active, so a hidden dialog
// opens laid out for the current screen.
#include <functional>

#include "platform/scene/Component.h"

namespace platform {

class LayoutRule : public Component {
public:
    std::function<void()> apply;

    // Adds a rule to `owner` and applies it at once.
    static LayoutRule* Add(GameObject* owner, std::function<void()> apply);
    // Runs every rule of the loaded scenes; the loop calls it when the screen's size changes.
    static void ApplyAll();
    // Screen size in pixels the rules were last applied for.
    static int LaidOutWidth();
    static int LaidOutHeight();
    // Called by the loop at the input step of each frame: when the screen's size differs from
    // the one last laid out for, applies every rule and raises Screen::sizeChanged.
    static bool FollowScreen();
    // A new run's screen: its size is the one laid out for (no change to follow yet).
    static void ScreenOpened();

    LayoutRule();
    ~LayoutRule() override;
};

}  // namespace platform
