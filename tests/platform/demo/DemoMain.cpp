// platform_demo: one scene with a counter that a script can check, on the real main loop.
//   Counter/Label  frames counts Update calls; ticks counts the seconds of a frame-stepped task.
#include "platform/app/Runtime.h"
#include "platform/app/ScriptDriver.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"

namespace {

using namespace platform;

class Counter : public Component {
public:
    int frames = 0;
    int ticks = 0;

protected:
    void Start() override { StartCoroutine(_CountSeconds()); }
    void Update() override { ++frames; }

private:
    Task _CountSeconds() {
        for (;;) {
            co_await WaitForSeconds(1);
            ++ticks;
        }
    }
};

void BuildDemo(LoadedScene&) {
    GameObject* root = GameObject::Create("Counter");
    GameObject* label = GameObject::Create("Label", root->GetTransform());
    label->AddComponent<Counter>();
}

const bool registered = [] {
    SceneManager::Register("demo", BuildDemo);
    auto read = [](int Counter::*field) -> ScriptDriver::Property {
        return [field](GameObject& o) -> std::optional<std::string> {
            Counter* c = o.GetComponent<Counter>();
            if (!c) return std::nullopt;
            return std::to_string(c->*field);
        };
    };
    ScriptDriver::RegisterProperty("frames", read(&Counter::frames));
    ScriptDriver::RegisterProperty("ticks", read(&Counter::ticks));
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return platform::Runtime::Main(argc, argv, "demo");
}
