#pragma once
// Draws a sprite at its object's world transform, tinted, ordered by sortingOrder
// (higher on top; equal orders draw in hierarchy order).
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"

namespace platform {

class SpriteRenderer : public Component {
public:
    SpritePtr sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false, flipY = false;

    // World-space bounds of the drawn sprite.
    Rect WorldBounds() const;
};

}  // namespace platform
