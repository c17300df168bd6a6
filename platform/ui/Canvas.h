#pragma once
// Root of a UI tree. Scales canvas units to pixels so the canvas is referenceWidth units wide.
// Canvases with sortingOrder < 0 draw behind the world (backgrounds), others on top,
// in increasing sortingOrder.
#include "platform/scene/Component.h"

namespace platform {

class Canvas : public Component {
public:
    static inline constexpr float REFERENCE_WIDTH = 750;
    int sortingOrder = 0;

    float ScaleFactor() const;                      // pixels per canvas unit
    Vector2 CanvasSize() const;                     // in canvas units (750 × screen height / scale)
    static Canvas* Of(const Component* uiElement);  // nearest canvas above
    // The same figures for UI that is not under a canvas: the screen's own scale.
    static float ScreenScaleFactor();
    static Vector2 ScreenCanvasSize();

protected:
    void Update() override;  // drives EventSystem::Process once per frame
};

}  // namespace platform
