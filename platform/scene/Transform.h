#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
// For objects with a RectTransform, localPosition.xy is the anchored position.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : gameObject(&owner) {}

    GameObject* GetGameObject() const { return gameObject; }

    Transform* GetParent() const { return parent; }
    // Reparents; keeps the local values (not the world values) unless worldPositionStays.
    void SetParent(Transform* newParent, bool worldPositionStays = false);
    const std::vector<Transform*>& Children() const { return children; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int i) const { return children.at(i); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // Direct child by name, or a path of names separated by '/'; nullptr when absent.
    Transform* Find(const std::string& path) const;

    Vector3 localPosition{0, 0, 0};
    Vector3 localScale{1, 1, 1};
    Vector3 localEulerAngles{0, 0, 0};  // degrees; only z is used by the 2D renderer

    // World-space position; world = parent world transform applied to the local values.
    Vector3 GetPosition() const;
    void SetPosition(Vector3 world);
    Vector3 GetLossyScale() const;
    float GetWorldRotationZ() const;
    // Converts a world point into this transform's local space, and back.
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformPoint(Vector3 local) const;

private:
    friend class GameObject;
    friend class LifecycleDriver;
    GameObject* gameObject;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
};

}  // namespace platform
