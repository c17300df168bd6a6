#pragma once
// Scrolls a content rectangle larger than its viewport by dragging or the mouse wheel.
#include "platform/ui/RectTransform.h"

namespace platform {

class ScrollRect : public Component {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // clips the content; defaults to this object's rect
    bool horizontal = false;
    bool vertical = true;
    // 0 = bottom/left, 1 = top/right.
    float GetVerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    void ScrollBy(Vector2 canvasUnits);
};

}  // namespace platform
