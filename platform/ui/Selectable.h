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

    // State the UI input system keeps for the tint: a touch is held on the control, the
    // mouse pointer is over it.
    bool IsPressed() const { return pressed; }
    bool IsHighlighted() const { return hovered; }
    void SetPressed(bool value) { pressed = value; }
    void SetHighlighted(bool value) { hovered = value; }
    // The colour of the current state (disabled, pressed, highlighted or normal).
    Color StateColor() const;

protected:
    bool interactable = true;

private:
    bool pressed = false;
    bool hovered = false;
};

}  // namespace platform
