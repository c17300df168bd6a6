#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/internal/UiFrame.h"

namespace platform {

namespace {
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

Rect UiFrame::CanvasRect() const {
    Vector2 corners[4] = {ToCanvas({rect.x, rect.y}), ToCanvas({rect.x + rect.width, rect.y}),
                          ToCanvas({rect.x, rect.y + rect.height}),
                          ToCanvas({rect.x + rect.width, rect.y + rect.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect UiFrame::UnrotatedCanvasRect() const {
    Vector2 centre = ToCanvas(rect.Center());
    float w = rect.width * ScaleX(), h = rect.height * ScaleY();
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

UiFrame RootUiFrame(Vector2 canvasSize) {
    UiFrame f;
    f.rect = {0, 0, canvasSize.x, canvasSize.y};
    return f;
}

namespace {
// A canvas on a root object, or on an object outside any layout, starts a UI tree.
const Canvas* RootCanvasOf(const Transform& t) {
    const Canvas* canvas = t.GetGameObject()->GetComponent<Canvas>();
    if (!canvas) return nullptr;
    const Transform* parent = t.GetParent();
    return !parent || !parent->GetGameObject()->GetComponent<RectTransform>() ? canvas : nullptr;
}
}  // namespace

UiFrame ChildUiFrame(const UiFrame& parent, const Transform& child) {
    if (const Canvas* canvas = RootCanvasOf(child)) return RootUiFrame(canvas->CanvasSize());
    const GameObject* go = child.GetGameObject();
    Vector3 scale = child.localScale;
    Vector2 pivotPos;
    UiFrame f;
    if (const RectTransform* rt = go->GetComponent<RectTransform>()) {
        const Rect& p = parent.rect;
        Vector2 amin{p.x + p.width * rt->anchorMin.x, p.y + p.height * rt->anchorMin.y};
        Vector2 amax{p.x + p.width * rt->anchorMax.x, p.y + p.height * rt->anchorMax.y};
        Vector2 size = rt->sizeDelta + (amax - amin);
        Vector2 reference{Lerp(amin.x, amax.x, rt->pivot.x), Lerp(amin.y, amax.y, rt->pivot.y)};
        pivotPos = reference + child.localPosition.XY();
        f.rect = {-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y};
    } else {
        // A plain object inside the UI passes its parent's area on to its children.
        pivotPos = child.localPosition.XY();
        float ix = scale.x != 0 ? 1 / scale.x : 0, iy = scale.y != 0 ? 1 / scale.y : 0;
        f.rect = {(parent.rect.x - pivotPos.x) * ix, (parent.rect.y - pivotPos.y) * iy,
                  parent.rect.width * ix, parent.rect.height * iy};
    }
    // Own frame -> parent frame: scale, then rotation about the pivot, then the pivot's place.
    float rad = child.localEulerAngles.z * 0.0174532925f;
    float c = std::cos(rad), s = std::sin(rad);
    float l00 = c * scale.x, l01 = -s * scale.y, l10 = s * scale.x, l11 = c * scale.y;
    f.m00 = parent.m00 * l00 + parent.m01 * l10;
    f.m01 = parent.m00 * l01 + parent.m01 * l11;
    f.m10 = parent.m10 * l00 + parent.m11 * l10;
    f.m11 = parent.m10 * l01 + parent.m11 * l11;
    Vector2 t = parent.ToCanvas(pivotPos);
    f.tx = t.x;
    f.ty = t.y;
    return f;
}

UiFrame UiFrameOf(const Transform& t) {
    if (const Canvas* canvas = RootCanvasOf(t)) return RootUiFrame(canvas->CanvasSize());
    UiFrame parent = t.GetParent() ? UiFrameOf(*t.GetParent()) : RootUiFrame(Canvas::ScreenCanvasSize());
    return ChildUiFrame(parent, t);
}

Vector2 RectTransform::GetAnchoredPosition() const {
    return GetTransform()->localPosition.XY();
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    Transform* t = GetTransform();
    t->localPosition = {p.x, p.y, t->localPosition.z};
}

Vector2 RectTransform::GetOffsetMin() const {
    Vector2 a = GetAnchoredPosition();
    return {a.x - sizeDelta.x * pivot.x, a.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::GetOffsetMax() const {
    Vector2 a = GetAnchoredPosition();
    return {a.x + sizeDelta.x * (1 - pivot.x), a.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 max = GetOffsetMax();
    sizeDelta = max - v;
    SetAnchoredPosition({v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y});
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 min = GetOffsetMin();
    sizeDelta = v - min;
    SetAnchoredPosition({min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y});
}

Vector2 RectTransform::GetSize() const {
    Rect r = UiFrameOf(*GetTransform()).rect;
    return {r.width, r.height};
}

void RectTransform::SetSizeWithCurrentAnchors(bool vertical, float size) {
    Vector2 current = GetSize();
    if (vertical)
        sizeDelta.y += size - current.y;
    else
        sizeDelta.x += size - current.x;
}

Rect RectTransform::CanvasRect() const {
    return UiFrameOf(*GetTransform()).CanvasRect();
}

Rect RectTransform::ScreenRect() const {
    Rect r = CanvasRect();
    const Canvas* canvas = Canvas::Of(this);
    float s = canvas ? canvas->ScaleFactor() : Canvas::ScreenScaleFactor();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    SetOffsetMin({left, bottom});
    SetOffsetMax({-right, -top});
}

void RectTransform::Place(Vector2 anchor, Vector2 pivotPoint, Vector2 size, Vector2 position) {
    anchorMin = anchorMax = anchor;
    pivot = pivotPoint;
    sizeDelta = size;
    SetAnchoredPosition(position);
}

}  // namespace platform
