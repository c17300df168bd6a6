#pragma once
// Base of scene objects and components: a name, and a liveness token so that
// WeakRef<T> can tell when the object has been destroyed.
#include <memory>
#include <string>

namespace platform {

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& GetName() const { return name; }
    void SetName(std::string n) { name = std::move(n); }

    // True from the moment Destroy() is called on it (or on its owner) until it is freed
    // at the end of the frame. A destroyed object must no longer be used by game code.
    bool IsDestroyed() const { return destroyed; }
    const std::shared_ptr<bool>& AliveToken() const { return alive; }

protected:
    Object() = default;
    explicit Object(std::string n) : name(std::move(n)) {}
    void MarkDestroyed();

private:
    std::string name;
    bool destroyed = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// A non-owning reference that turns null once its target is destroyed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) : ptr(p) {
        if (p) token = p->AliveToken();
    }
    T* Get() const {
        auto t = token.lock();
        return (t && *t && ptr && !ptr->IsDestroyed()) ? ptr : nullptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T* ptr = nullptr;
    std::weak_ptr<bool> token;
};

}  // namespace platform
