/*
 * Creates scene objects, links them into the hierarchy and reports changes of the active flag. The
 * scene's list owns the objects, while parent and child links are plain pointers. Callbacks,
 * destruction and moves between scenes are left to LifecycleDriver.
 */
#include "platform/scene/GameObject.h"

#include <cassert>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/LifecycleDriver.h"
#include "platform/scene/SceneManager.h"

namespace platform {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    if (parent && parent->GetGameObject()->IsDestroyed()) {
        Debug::LogWarning("GameObject::Create: parent of '" + name + "' is destroyed; created at the root");
        parent = nullptr;
    }
    // A child joins its parent's scene even when another one is active, so that a tree stays in
    // one scene.
    LoadedScene* scene = parent ? parent->GetGameObject()->GetScene() : SceneManager::GetActiveScene();
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    go->scene = scene;
    scene->objects.push_back(std::move(owned));
    if (parent) {
        go->transform.parent = parent;
        parent->children.push_back(&go->transform);
    }
    return go;
}

GameObject* GameObject::Instantiate(GameObject* original, Transform* parent) {
    if (!original || original->IsDestroyed()) return nullptr;
    if (!original->prefabFactory) {
        Debug::LogError("Instantiate: '" + original->GetName() + "' has no prefab factory");
        return nullptr;
    }
    GameObject* copy = original->prefabFactory(parent);
    if (!copy) return nullptr;
    copy->SetName(original->GetName());
    copy->transform.localPosition = original->transform.localPosition;
    copy->transform.localScale = original->transform.localScale;
    copy->transform.localEulerAngles = original->transform.localEulerAngles;
    // Passing the factory on lets the copy be instantiated in turn.
    copy->prefabFactory = original->prefabFactory;
    // Comes last so that callbacks set off by the change see the copied name and transform.
    copy->SetActive(original->activeSelf);
    return copy;
}

void GameObject::Destroy(GameObject* object) {
    LifecycleDriver::Destroy(object);
}

void GameObject::Destroy(Component* component) {
    LifecycleDriver::Destroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    // MoveToScene takes an object and its descendants, so the move starts at the root to keep the
    // tree whole.
    GameObject* root = object;
    while (root->transform.GetParent()) root = root->transform.GetParent()->GetGameObject();
    LifecycleDriver::MoveToScene(root, SceneManager::GetPersistentScene());
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o;
         o = o->transform.GetParent() ? o->transform.GetParent()->gameObject : nullptr)
        if (!o->activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value || IsDestroyed()) return;
    // Has to be read before the flag changes. Under an inactive parent both states are false, and
    // the driver then does nothing.
    bool wasActive = ActiveInHierarchy();
    activeSelf = value;
    LifecycleDriver::ActiveMayHaveChanged(this, wasActive);
}

std::string GameObject::Path() const {
    std::string path = GetName();
    for (const Transform* p = transform.GetParent(); p; p = p->GetParent())
        path = p->GetGameObject()->GetName() + "/" + path;
    return path;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    assert(!IsDestroyed() && "AddComponent on a destroyed object");
    // The link is set before ComponentAdded, whose OnCreate and Awake may already ask for the
    // object.
    c->gameObject = this;
    Component* raw = c.get();
    components.push_back(std::move(c));
    LifecycleDriver::ComponentAdded(raw);
}

}  // namespace platform
