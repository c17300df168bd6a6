#pragma once
// 2D colliders in world space for the point test; no dynamics.
#include <optional>

#include "platform/scene/Component.h"

namespace platform {

class Collider2D : public Component {
public:
    Vector2 offset{0, 0};
    virtual bool OverlapPoint(Vector2 world) const = 0;
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};  // local units, scaled by the object's world scale
    bool OverlapPoint(Vector2 world) const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool OverlapPoint(Vector2 world) const override;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    // The top-most (last in hierarchy order) enabled collider containing the point.
    static Collider2D* OverlapPoint(Vector2 world);
    // A ray of zero length is the point test; the hit point is the origin then.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 1e9f);
};

}  // namespace platform
