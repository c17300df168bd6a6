#pragma once
// Internal to the UI: the laid-out UI of the loaded scenes in drawing order, shared by the
// renderer and the pointer hit test so that what is hit is exactly what is drawn.
#include <optional>
#include <vector>

#include "platform/ui/internal/UiFrame.h"

namespace platform {

class Canvas;
class Graphic;
class Selectable;

struct UiElement {
    Graphic* graphic = nullptr;
    UiFrame frame;
    std::optional<Rect> clip;  // canvas units; set inside a scroll view's viewport
};

struct UiCanvas {
    Canvas* canvas = nullptr;
    float scale = 1;                    // pixels per canvas unit
    std::vector<UiElement> elements;    // hierarchy order: later ones draw on top
    std::vector<Selectable*> controls;  // enabled controls on active objects
};

// Root canvases of the active and the persistent scene, in drawing order (increasing
// sortingOrder; equal orders in hierarchy order).
std::vector<UiCanvas> CollectUi();

// The top-most graphic that catches touches at a screen point (pixels, origin lower left).
// Background canvases (sortingOrder < 0) count only when includeBackground.
Graphic* HitTestUi(const std::vector<UiCanvas>& ui, Vector2 screen, bool includeBackground);

}  // namespace platform
