#pragma once
// Base of the app's singleton components.
// - The first component of type T created registers itself as the instance; a later one stays
//   alive but unregistered.
// - instance() returns the registered component. When there is none, or its object has been
//   destroyed (its scene was unloaded), the loaded scenes are searched for a component of
//   type T; failing that, an object named "Singleton of " + the type's full name (with its
//   namespace, e.g. "Singleton of Pexa::AdManager") is created in the active scene, T is added
//   and its virtual Init() is called. That object is not kept across scene loads.
// - Quitting the application clears every instance (ClearAllInstances, called by the runtime).
#include <string>
#include <typeinfo>

#include "platform/scene/Component.h"
#include "platform/scene/SceneManager.h"

namespace platform {

std::string DemangledTypeName(const char* mangled);
// Each singleton type adds its reset function here once; the runtime calls them on quit.
void RegisterSingletonReset(void (*reset)());
void ClearAllInstances();

template <class T>
class MonoSingleton : public Component {
public:
    static T* instance() {
        if (T* live = registered.Get()) return live;
        registered = WeakRef<T>();
        if (T* found = FindObjectOfType<T>(true)) {
            registered = WeakRef<T>(found);
            return found;
        }
        GameObject* go = GameObject::Create("Singleton of " + DemangledTypeName(typeid(T).name()));
        T* created = go->AddComponent<T>();  // registers through OnCreate
        registered = WeakRef<T>(created);
        static_cast<MonoSingleton<T>*>(created)->Init();
        return created;
    }
    static bool HasInstance() { return registered.Get() != nullptr; }

    // Called once on a singleton that instance() had to create. Does nothing by default.
    virtual void Init() {}

protected:
    void OnCreate() override {
        static bool resetRegistered = (RegisterSingletonReset(&Reset), true);
        (void)resetRegistered;
        if (!registered.Get()) registered = WeakRef<T>(static_cast<T*>(this));
    }

private:
    static void Reset() { registered = WeakRef<T>(); }
    static inline WeakRef<T> registered;
};

}  // namespace platform
