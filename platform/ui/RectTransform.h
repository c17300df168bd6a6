#pragma once
// Layout rectangle of a UI object, relative to its parent's rectangle, in canvas units
// (the canvas is 750 units wide whatever the screen; height follows the aspect ratio).
// anchoredPosition is the object's Transform localPosition.xy: the pivot's offset from the
// anchor reference point. Offsets follow the usual rules:
//   offsetMin = anchoredPosition - sizeDelta * pivot           (lower-left, "lower offset" = y)
//   offsetMax = anchoredPosition + sizeDelta * (1 - pivot)
#include "platform/scene/Component.h"

namespace platform {

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    Vector2 GetAnchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    Vector2 GetOffsetMin() const;
    Vector2 GetOffsetMax() const;
    void SetOffsetMin(Vector2 v);  // keeps offsetMax
    void SetOffsetMax(Vector2 v);  // keeps offsetMin
    // Size of the laid-out rectangle (sizeDelta plus the anchors' spread over the parent).
    Vector2 GetSize() const;
    void SetSizeWithCurrentAnchors(bool vertical, float size);

    // Rectangle in canvas units within the canvas (lower-left origin), and on screen in pixels.
    Rect CanvasRect() const;
    Rect ScreenRect() const;

    // Convenience for scene building: stretch to fill the parent with the given insets.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Point anchor at (ax, ay) of the parent, pivot (px, py), size and position.
    void Place(Vector2 anchor, Vector2 pivotPoint, Vector2 size, Vector2 position);
};

}  // namespace platform
