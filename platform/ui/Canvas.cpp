#include "platform/ui/Canvas.h"

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/Application.h"

namespace platform {

float Canvas::ScreenScaleFactor() {
    int width = Screen::Width();
    return width > 0 ? width / REFERENCE_WIDTH : 1.0f;
}

Vector2 Canvas::ScreenCanvasSize() {
    return {REFERENCE_WIDTH, Screen::Height() / ScreenScaleFactor()};
}

float Canvas::ScaleFactor() const {
    return ScreenScaleFactor();
}

Vector2 Canvas::CanvasSize() const {
    return ScreenCanvasSize();
}

Canvas* Canvas::Of(const Component* uiElement) {
    for (const Transform* t = uiElement->GetTransform(); t; t = t->GetParent())
        if (Canvas* c = t->GetGameObject()->GetComponent<Canvas>()) return c;
    return nullptr;
}

void Canvas::Update() {
    EventSystem::Process();
}

}  // namespace platform
