#include "platform/physics/Collider2D.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/scene/SceneManager.h"
#include "platform/scene/Transform.h"

namespace platform {

bool BoxCollider2D::OverlapPoint(Vector2 world) const {
    // In local space the box is axis-aligned, whatever the object's rotation and scale.
    Vector2 local = GetTransform()->InverseTransformPoint(world).XY() - offset;
    return std::fabs(local.x) <= size.x / 2 && std::fabs(local.y) <= size.y / 2;
}

bool CircleCollider2D::OverlapPoint(Vector2 world) const {
    const Transform* t = GetTransform();
    Vector2 centre = t->TransformPoint(offset).XY();
    Vector3 scale = t->GetLossyScale();
    float worldRadius = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    return Vector2::Distance(world, centre) <= worldRadius;
}

namespace {

// Enabled colliders of the loaded scenes in hierarchy order (active scene first).
std::vector<Collider2D*> LiveColliders() {
    std::vector<Collider2D*> out;
    for (LoadedScene* scene : {SceneManager::GetActiveScene(), SceneManager::GetPersistentScene()}) {
        if (!scene) continue;
        for (GameObject* root : scene->RootObjects())
            for (Collider2D* c : root->GetComponentsInChildren<Collider2D>())
                if (c->IsActiveAndEnabled()) out.push_back(c);
    }
    return out;
}

// Distance along the unit ray at which it first touches the collider, if it does.
std::optional<float> RayEntry(const Collider2D& collider, Vector2 origin, Vector2 dir, float maxDistance) {
    if (collider.OverlapPoint(origin)) return 0.0f;
    const Transform* t = collider.GetTransform();
    if (auto* box = dynamic_cast<const BoxCollider2D*>(&collider)) {
        // Slab test in the box's local space; the ray parameter stays in world units.
        Vector2 o = t->InverseTransformPoint(origin).XY() - box->offset;
        Vector2 e = t->InverseTransformPoint(origin + dir).XY() - box->offset - o;
        float tMin = 0, tMax = maxDistance;
        float lo[2] = {-box->size.x / 2, -box->size.y / 2}, hi[2] = {box->size.x / 2, box->size.y / 2};
        float os[2] = {o.x, o.y}, es[2] = {e.x, e.y};
        for (int axis = 0; axis < 2; ++axis) {
            if (std::fabs(es[axis]) < 1e-9f) {
                if (os[axis] < lo[axis] || os[axis] > hi[axis]) return std::nullopt;
                continue;
            }
            float a = (lo[axis] - os[axis]) / es[axis], b = (hi[axis] - os[axis]) / es[axis];
            if (a > b) std::swap(a, b);
            tMin = std::max(tMin, a);
            tMax = std::min(tMax, b);
            if (tMin > tMax) return std::nullopt;
        }
        return tMin;
    }
    if (auto* circle = dynamic_cast<const CircleCollider2D*>(&collider)) {
        Vector2 centre = t->TransformPoint(circle->offset).XY();
        Vector3 scale = t->GetLossyScale();
        float r = circle->radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        Vector2 m = origin - centre;
        float b = m.x * dir.x + m.y * dir.y;
        float c = m.x * m.x + m.y * m.y - r * r;
        float disc = b * b - c;
        if (disc < 0) return std::nullopt;
        float hit = -b - std::sqrt(disc);
        if (hit < 0 || hit > maxDistance) return std::nullopt;
        return hit;
    }
    return std::nullopt;
}

}  // namespace

Collider2D* Physics2D::OverlapPoint(Vector2 world) {
    Collider2D* top = nullptr;
    for (Collider2D* c : LiveColliders())
        if (c->OverlapPoint(world)) top = c;
    return top;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance) {
    float length = direction.Magnitude();
    if (length == 0 || distance <= 0) return {OverlapPoint(origin), origin};
    Vector2 dir = direction / length;
    RaycastHit2D best;
    float bestDistance = std::numeric_limits<float>::max();
    for (Collider2D* c : LiveColliders())
        if (auto d = RayEntry(*c, origin, dir, distance); d && *d <= bestDistance) {
            bestDistance = *d;
            best = {c, origin + dir * *d};
        }
    return best;
}

}  // namespace platform
