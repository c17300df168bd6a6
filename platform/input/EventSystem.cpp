#include <algorithm>
#include <map>

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/internal/UiTree.h"

namespace platform {

namespace {

// Pixels a touch must travel before it drags a scroll view instead of pressing a control.
constexpr float DRAG_THRESHOLD_PIXELS = 10;
// Canvas units one wheel notch scrolls.
constexpr float WHEEL_STEP = 60;

struct Press {
    WeakRef<Selectable> target;
    WeakRef<ScrollRect> scroll;
    Vector2 start;
    bool dragging = false;
};

struct RoutingState {
    std::map<int, Press> presses;
    WeakRef<Selectable> hovered;
    Vector2 lastPointer{-1, -1};
    std::int64_t lastFrame = -1;
};

RoutingState& State() {
    static RoutingState state;
    return state;
}

// The first component of type T on the object or its parents; a handler deeper in the tree
// takes the event even when it is not interactable, as it covers whatever lies under it.
template <class T>
T* FindUp(GameObject* go) {
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->GetParent())
        if (T* c = t->GetGameObject()->GetComponent<T>(); c && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

Selectable* SelectableAt(const std::vector<UiCanvas>& ui, Vector2 screen) {
    Graphic* hit = HitTestUi(ui, screen, true);
    return hit ? FindUp<Selectable>(hit->GetGameObject()) : nullptr;
}

float ScaleAt(const std::vector<UiCanvas>& ui) {
    return ui.empty() ? Canvas::ScreenScaleFactor() : ui.back().scale;
}

void Release(Press& press, bool inside) {
    if (Selectable* s = press.target.Get()) {
        s->SetPressed(false);
        s->OnPointerUp(inside);
        if (inside && s->IsInteractable()) s->OnPointerClick();
    }
    press.target = WeakRef<Selectable>();
}

}  // namespace

bool EventSystem::IsPointerOverGameObject() {
    return HitTestUi(CollectUi(), Input::MousePosition(), false) != nullptr;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) {
    for (const Touch& t : Input::Touches())
        if (t.fingerId == fingerId) return HitTestUi(CollectUi(), t.position, false) != nullptr;
    return false;
}

void EventSystem::Process() {
    RoutingState& s = State();
    if (s.lastFrame == Time::frameCount) return;
    s.lastFrame = Time::frameCount;

    // Nothing to route: no touch, no wheel, the pointer where it was (most headless frames).
    Vector2 wheel = Input::MouseScrollDelta();
    bool idle = Input::Touches().empty() && s.presses.empty() && wheel.x == 0 && wheel.y == 0 &&
                Input::MousePosition() == s.lastPointer;
    if (idle) return;
    s.lastPointer = Input::MousePosition();

    std::vector<UiCanvas> ui = CollectUi();
    for (const Touch& touch : Input::Touches()) {
        if (touch.phase == TouchPhase::Began) {
            Graphic* hit = HitTestUi(ui, touch.position, true);
            GameObject* go = hit ? hit->GetGameObject() : nullptr;
            Press press;
            press.target = WeakRef<Selectable>(FindUp<Selectable>(go));
            press.scroll = WeakRef<ScrollRect>(FindUp<ScrollRect>(go));
            press.start = touch.position;
            Selectable* target = press.target.Get();
            if (InputField* focused = InputField::Focused(); focused && focused != target)
                focused->DeactivateInputField();
            if (target && target->IsInteractable()) {
                target->SetPressed(true);
                target->OnPointerDown();
            } else {
                press.target = WeakRef<Selectable>();
            }
            s.presses[touch.fingerId] = press;
            continue;
        }
        auto it = s.presses.find(touch.fingerId);
        if (it == s.presses.end()) continue;
        Press& press = it->second;
        if (touch.phase == TouchPhase::Moved && press.scroll.Get()) {
            if (!press.dragging && Vector2::Distance(touch.position, press.start) > DRAG_THRESHOLD_PIXELS) {
                press.dragging = true;
                Release(press, false);  // a drag is not a click
                press.scroll.Get()->OnDrag((touch.position - press.start) / ScaleAt(ui));
            } else if (press.dragging) {
                press.scroll.Get()->OnDrag(touch.deltaPosition / ScaleAt(ui));
            }
        }
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            if (ScrollRect* scroll = press.scroll.Get(); scroll && press.dragging) scroll->OnEndDrag();
            bool inside = touch.phase == TouchPhase::Ended && press.target.Get() &&
                          SelectableAt(ui, touch.position) == press.target.Get();
            Release(press, inside);
            s.presses.erase(it);
        }
    }

    // Touches that vanished without ending (input reset) release their controls.
    for (auto it = s.presses.begin(); it != s.presses.end();) {
        bool live = std::any_of(Input::Touches().begin(), Input::Touches().end(),
                                [&](const Touch& t) { return t.fingerId == it->first; });
        if (live) {
            ++it;
            continue;
        }
        Release(it->second, false);
        if (ScrollRect* scroll = it->second.scroll.Get(); scroll && it->second.dragging) scroll->OnEndDrag();
        it = s.presses.erase(it);
    }

    // Mouse hover for the highlighted tint, and the wheel for scroll views.
    Selectable* hover = Input::HasMouse() ? SelectableAt(ui, Input::MousePosition()) : nullptr;
    if (Selectable* old = s.hovered.Get(); old && old != hover) old->SetHighlighted(false);
    if (hover) hover->SetHighlighted(true);
    s.hovered = WeakRef<Selectable>(hover);
    if (wheel.x != 0 || wheel.y != 0) {
        Graphic* hit = HitTestUi(ui, Input::MousePosition(), true);
        if (ScrollRect* scroll = hit ? FindUp<ScrollRect>(hit->GetGameObject()) : nullptr)
            scroll->ScrollBy({wheel.x * WHEEL_STEP, -wheel.y * WHEEL_STEP});
    }
}

}  // namespace platform
