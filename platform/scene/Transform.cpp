#include "platform/scene/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/LifecycleDriver.h"

namespace platform {
namespace {

constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

// One level of the hierarchy: scale, then rotate about z, then translate.
Vector3 ApplyLocal(const Transform& t, Vector3 p) {
    float sx = p.x * t.localScale.x, sy = p.y * t.localScale.y;
    float a = t.localEulerAngles.z * DEG_TO_RAD;
    float c = std::cos(a), s = std::sin(a);
    return {t.localPosition.x + c * sx - s * sy, t.localPosition.y + s * sx + c * sy,
            t.localPosition.z + p.z * t.localScale.z};
}

float SafeDivide(float v, float by) {
    return by == 0 ? 0 : v / by;
}

Vector3 InverseLocal(const Transform& t, Vector3 q) {
    Vector3 d = q - t.localPosition;
    float a = -t.localEulerAngles.z * DEG_TO_RAD;
    float c = std::cos(a), s = std::sin(a);
    float rx = c * d.x - s * d.y, ry = s * d.x + c * d.y;
    return {SafeDivide(rx, t.localScale.x), SafeDivide(ry, t.localScale.y), SafeDivide(d.z, t.localScale.z)};
}

bool IsLive(const Transform* t) {
    return !t->GetGameObject()->IsDestroyed();
}

}  // namespace

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    // The frame frees a destroyed object with all its children; a live child under it
    // would be left with a dangling parent.
    if (newParent && newParent->gameObject->IsDestroyed()) {
        Debug::LogWarning("Transform::SetParent: '" + newParent->gameObject->GetName() + "' is destroyed; '" +
                          gameObject->GetName() + "' keeps its parent");
        return;
    }
    for (Transform* p = newParent; p; p = p->parent)
        if (p == this) {
            assert(!"SetParent would make an object its own ancestor");
            return;
        }
    Vector3 worldPos = GetPosition();
    Vector3 worldScale = GetLossyScale();
    float worldRot = GetWorldRotationZ();
    bool wasActive = gameObject->ActiveInHierarchy();

    if (parent) std::erase(parent->children, this);
    parent = newParent;
    if (parent) {
        parent->children.push_back(this);
        LifecycleDriver::MoveToScene(gameObject, parent->gameObject->GetScene());
    }
    if (worldPositionStays) {
        Vector3 parentScale = parent ? parent->GetLossyScale() : Vector3::One();
        localScale = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                      SafeDivide(worldScale.z, parentScale.z)};
        localEulerAngles.z = worldRot - (parent ? parent->GetWorldRotationZ() : 0);
        SetPosition(worldPos);
    }
    LifecycleDriver::ActiveMayHaveChanged(gameObject, wasActive);
}

int Transform::GetSiblingIndex() const {
    if (!parent) return LifecycleDriver::RootIndex(gameObject);
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return static_cast<int>(it - parent->children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent) {
        LifecycleDriver::SetRootIndex(gameObject, index);
        return;
    }
    auto& list = parent->children;
    std::erase(list, this);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(const std::string& path) const {
    if (path.empty()) return nullptr;
    const Transform* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* child : at->children)
            if (IsLive(child) && child->gameObject->GetName() == name) {
                next = child;
                break;
            }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(at);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    for (const Transform* t = this; t; t = t->parent) local = ApplyLocal(*t, local);
    return local;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    if (parent) world = parent->InverseTransformPoint(world);
    return InverseLocal(*this, world);
}

Vector3 Transform::GetPosition() const {
    return parent ? parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

Vector3 Transform::GetLossyScale() const {
    Vector3 s = localScale;
    for (const Transform* t = parent; t; t = t->parent)
        s = {s.x * t->localScale.x, s.y * t->localScale.y, s.z * t->localScale.z};
    return s;
}

float Transform::GetWorldRotationZ() const {
    float z = 0;
    for (const Transform* t = this; t; t = t->parent) z += t->localEulerAngles.z;
    return z;
}

}  // namespace platform
