#pragma once
// A scene object: name, active flag, transform, components. Owned by its scene.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

namespace platform {

class Component;
class LoadedScene;

class GameObject : public Object {
public:
    ~GameObject() override;

    // Creates an object in the active scene (or under parent, in the parent's scene).
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // Copies an object through the prefab factory it was given (see SetPrefabFactory):
    // the factory builds a fresh object under parent, then name, active flag and local
    // transform values of the original are copied onto it.
    static GameObject* Instantiate(GameObject* original, Transform* parent);
    // Destroys the object, its children and their components at the end of the frame
    // (OnDisable/OnDestroy run at once; the memory is freed at the end of the frame).
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Keeps the object (a root object) alive across scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    Transform* GetTransform() { return &transform; }
    const Transform* GetTransform() const { return &transform; }
    LoadedScene* GetScene() const { return scene; }

    // activeSelf is this object's own flag; activeInHierarchy also needs every parent active.
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);

    // Path from the scene root, names joined by '/', e.g. "HUD/BottomBar/UndoButton".
    std::string Path() const;

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    using PrefabFactory = std::function<GameObject*(Transform* parent)>;
    void SetPrefabFactory(PrefabFactory factory) { prefabFactory = std::move(factory); }
    const PrefabFactory& GetPrefabFactory() const { return prefabFactory; }

private:
    friend class LoadedScene;
    friend class Transform;
    friend class Runtime;
    friend class LifecycleDriver;
    explicit GameObject(std::string name);
    void AttachComponent(std::unique_ptr<Component> c);

    Transform transform{*this};
    LoadedScene* scene = nullptr;
    bool activeSelf = true;
    std::vector<std::unique_ptr<Component>> components;
    PrefabFactory prefabFactory;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform.Children())
        if (auto* t = child->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    for (auto& c : components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) out.push_back(t);
    for (Transform* child : transform.Children()) {
        auto sub = child->GetGameObject()->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace platform

// Users of GameObject add and query components: make Component complete for them too.
#include "platform/scene/Component.h"
