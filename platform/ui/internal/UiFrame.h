#pragma once
// Internal to the UI: the laid-out frame of a UI object. Each object has a local frame whose
// origin is its pivot; its layout rectangle lives in that frame, and a scale-and-translate
// maps the frame into canvas units. Children are laid out against their parent's rectangle.
#include <cmath>

#include "platform/core/Math.h"

namespace platform {

class Transform;

struct UiFrame {
    Rect rect;  // layout rectangle in the object's own frame
    // Own frame -> canvas units: scale and rotation (m), then translation (t).
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
    float tx = 0, ty = 0;

    Vector2 ToCanvas(Vector2 p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty}; }
    float ScaleX() const { return std::hypot(m00, m10); }
    float ScaleY() const { return std::hypot(m01, m11); }
    float RotationDegrees() const { return std::atan2(m10, m00) * 57.2957795f; }
    // Bounding box of the rectangle in canvas units (the rectangle itself unless rotated).
    Rect CanvasRect() const;
    // The rectangle as drawn before its rotation: its centre where it lands, its scaled size.
    Rect UnrotatedCanvasRect() const;
};

// Frame of the root canvas (or of the screen's canvas when there is none).
UiFrame RootUiFrame(Vector2 canvasSize);
// Frame of an object laid out inside its parent's frame.
UiFrame ChildUiFrame(const UiFrame& parent, const Transform& child);
// Frame of any object, walking up to its canvas.
UiFrame UiFrameOf(const Transform& t);

}  // namespace platform
