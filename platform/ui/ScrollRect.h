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

    // After a drag the content glides on, slowing to this fraction of its speed per second.
    bool inertia = true;
    float decelerationRate = 0.135f;
    // Called by the UI input system while a touch drags the view, and when it lets go.
    void OnDrag(Vector2 canvasUnits);
    void OnEndDrag();
    Vector2 Velocity() const { return velocity; }  // canvas units per second

protected:
    void Update() override;

private:
    Vector2 Move(Vector2 canvasUnits);  // scrolls within the limits; returns how far it went
    Vector2 velocity;
    bool dragging = false;
};

}  // namespace platform
