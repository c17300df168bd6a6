#include "platform/ui/LayoutRule.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"

namespace platform {
namespace {

struct Registry {
    std::vector<LayoutRule*> rules;  // creation order
    int width = 0, height = 0;
};

Registry& R() {
    static Registry registry;
    return registry;
}

}  // namespace

LayoutRule::LayoutRule() {
    R().rules.push_back(this);
}

LayoutRule::~LayoutRule() {
    std::erase(R().rules, this);
}

LayoutRule* LayoutRule::Add(GameObject* owner, std::function<void()> apply) {
    auto* rule = owner->AddComponent<LayoutRule>();
    rule->apply = std::move(apply);
    if (rule->apply) rule->apply();
    R().width = Screen::Width();  // applied for this screen
    R().height = Screen::Height();
    return rule;
}

void LayoutRule::ApplyAll() {
    Registry& r = R();
    r.width = Screen::Width();
    r.height = Screen::Height();
    // A copy: a rule may build or destroy objects (and with them rules).
    std::vector<LayoutRule*> rules = r.rules;
    for (LayoutRule* rule : rules) {
        if (std::find(r.rules.begin(), r.rules.end(), rule) == r.rules.end()) continue;
        GameObject* owner = rule->GetGameObject();
        if (!owner || owner->IsDestroyed() || !rule->apply) continue;
        try {
            rule->apply();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("layout rule of ") + owner->GetName() + ": " + e.what());
        }
    }
}

int LayoutRule::LaidOutWidth() {
    return R().width;
}

int LayoutRule::LaidOutHeight() {
    return R().height;
}

void LayoutRule::ScreenOpened() {
    R().width = Screen::Width();
    R().height = Screen::Height();
}

bool LayoutRule::FollowScreen() {
    Registry& r = R();
    int w = Screen::Width(), h = Screen::Height();
    if (w == r.width && h == r.height) return false;
    bool first = r.width == 0;
    ApplyAll();
    if (!first) {
        Debug::Log("screen resized to " + std::to_string(w) + "x" + std::to_string(h));
        Screen::sizeChanged.Invoke(w, h);
    }
    return true;
}

}  // namespace platform
