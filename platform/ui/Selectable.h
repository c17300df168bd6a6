#pragma once
// Base of interactive controls: interactable flag and the tint of the target graphic by state.
#include "platform/ui/Graphic.h"

namespace platform {

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor = Color::FromBytes(245, 245, 245);
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);
};

class Selectable : public Component {
public:
    Graphic* targetGraphic = nullptr;  // tinted by state; also the touch target
    ColorBlock colors;

    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool value);

    // Called by the UI input system (and the scripted driver's press command).
    virtual void OnPointerDown() {}
    virtual void OnPointerUp(bool inside) {}
    virtual void OnPointerClick() {}

protected:
    bool interactable = true;
};

}  // namespace platform
