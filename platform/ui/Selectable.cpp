#include "platform/ui/Selectable.h"

namespace platform {

void Selectable::SetInteractable(bool value) {
    interactable = value;
    if (!value) pressed = false;
}

Color Selectable::StateColor() const {
    if (!interactable) return colors.disabledColor;
    if (pressed) return colors.pressedColor;
    if (hovered) return colors.highlightedColor;
    return colors.normalColor;
}

}  // namespace platform
