#include "platform/render/SpriteRenderer.h"

#include <cmath>

#include "platform/scene/Transform.h"

namespace platform {

Rect SpriteRenderer::WorldBounds() const {
    if (!sprite) return {};
    const Transform* t = GetTransform();
    Vector3 position = t->GetPosition();
    Vector3 scale = t->GetLossyScale();
    Vector2 size = sprite->WorldSize();
    float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
    return {position.x - w * sprite->pivot.x, position.y - h * sprite->pivot.y, w, h};
}

}  // namespace platform
