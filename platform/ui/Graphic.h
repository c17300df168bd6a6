#pragma once
// Base of drawable UI elements: colour (with alpha) and whether it catches touches.
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Drawn or not, without changing layout (used by blinking labels).
    bool visible = true;

    RectTransform* GetRect() const { return GetComponent<RectTransform>(); }
    void SetAlpha(float a) { color.a = a; }

    // Multiplied into color when drawn: the state tint of a Selectable targeting this graphic
    // and the on/off fade of a Toggle's check mark. Refreshed by the UI every frame.
    Color stateTint = Color::White();
};

}  // namespace platform
