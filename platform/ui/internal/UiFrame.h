#pragma once
// Internal to the UI: the laid-out frame of a UI object. Each object has a local frame whose
// origin is its pivot; its layout rectangle lives in that frame, and a scale-and-translate
// maps the frame into canvas units. Children are laid out against their parent's rectangle.
#include "platform/core/Math.h"

namespace platform {

class Transform;

struct UiFrame {
    Rect rect;                  // layout rectangle in the object's own frame
    float sx = 1, sy = 1;       // own frame -> canvas units
    float tx = 0, ty = 0;

    Vector2 ToCanvas(Vector2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    Rect CanvasRect() const;    // rect mapped into canvas units
};

// Frame of the root canvas (or of the screen's canvas when there is none).
UiFrame RootUiFrame(Vector2 canvasSize);
// Frame of an object laid out inside its parent's frame.
UiFrame ChildUiFrame(const UiFrame& parent, const Transform& child);
// Frame of any object, walking up to its canvas.
UiFrame UiFrameOf(const Transform& t);

}  // namespace platform
