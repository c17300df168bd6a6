#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/internal/UiFrame.h"

namespace platform {

namespace {

struct Extent {
    Rect view, content;
};

Extent Measure(const ScrollRect& s) {
    const RectTransform* view = s.viewport ? s.viewport : s.GetComponent<RectTransform>();
    Extent e;
    if (view) e.view = view->CanvasRect();
    if (s.content) e.content = s.content->CanvasRect();
    return e;
}

// Canvas units per unit of the content's parent frame (anchoredPosition lives there).
Vector2 ParentScale(const RectTransform& content) {
    const Transform* parent = content.GetTransform()->GetParent();
    if (!parent) return {1, 1};
    UiFrame f = UiFrameOf(*parent);
    return {f.ScaleX() > 0 ? f.ScaleX() : 1.0f, f.ScaleY() > 0 ? f.ScaleY() : 1.0f};
}

// Where the content's lower-left corner may be: the viewport stays covered; content smaller
// than the viewport sits at its top (left) edge.
float ClampEdge(float position, float contentSize, float viewStart, float viewSize, bool alignEnd) {
    if (contentSize <= viewSize) return alignEnd ? viewStart + viewSize - contentSize : viewStart;
    return Mathf::Clamp(position, viewStart + viewSize - contentSize, viewStart);
}

}  // namespace

float ScrollRect::GetVerticalNormalizedPosition() const {
    Extent e = Measure(*this);
    float range = e.content.height - e.view.height;
    if (range <= 0) return 1.0f;
    return Mathf::Clamp01((e.view.y - e.content.y) / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    if (!content) return;
    Extent e = Measure(*this);
    float range = e.content.height - e.view.height;
    if (range <= 0) return;
    float wantedBottom = e.view.y - Mathf::Clamp01(v) * range;
    Vector2 p = content->GetAnchoredPosition();
    content->SetAnchoredPosition({p.x, p.y + (wantedBottom - e.content.y) / ParentScale(*content).y});
}

void ScrollRect::ScrollBy(Vector2 delta) {
    velocity = {};
    Move(delta);
}

void ScrollRect::OnDrag(Vector2 delta) {
    dragging = true;
    Move(delta);
    // The release speed is the recent drag speed, smoothed over a few frames.
    float dt = Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60;
    Vector2 now = delta / dt;
    velocity = velocity * 0.5f + now * 0.5f;
}

void ScrollRect::OnEndDrag() {
    dragging = false;
    if (!inertia) velocity = {};
}

void ScrollRect::Update() {
    if (dragging || (velocity.x == 0 && velocity.y == 0)) return;
    float dt = Time::unscaledDeltaTime;
    Vector2 wanted = velocity * dt;
    Vector2 moved = Move(wanted);
    velocity = velocity * std::pow(decelerationRate, dt);
    // Stopped by an edge, or too slow to see.
    if (std::fabs(moved.x - wanted.x) > 0.01f || std::fabs(moved.y - wanted.y) > 0.01f ||
        velocity.Magnitude() < 5)
        velocity = {};
}

Vector2 ScrollRect::Move(Vector2 delta) {
    if (!content) return {};
    Extent e = Measure(*this);
    Vector2 move;
    if (horizontal)
        move.x =
            ClampEdge(e.content.x + delta.x, e.content.width, e.view.x, e.view.width, false) - e.content.x;
    if (vertical)
        move.y =
            ClampEdge(e.content.y + delta.y, e.content.height, e.view.y, e.view.height, true) - e.content.y;
    Vector2 scale = ParentScale(*content);
    Vector2 p = content->GetAnchoredPosition();
    content->SetAnchoredPosition({p.x + move.x / scale.x, p.y + move.y / scale.y});
    return move;
}

}  // namespace platform
