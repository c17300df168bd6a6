#include "platform/app/ScriptProperties.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "platform/app/ScriptDriver.h"
#include "platform/scene/MonoSingleton.h"
#include "platform/scene/SceneManager.h"

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

ScriptDriver::Property Number(float (*read)(GameObject&)) {
    return [read](GameObject& o) -> std::optional<std::string> { return FormatScriptNumber(read(o)); };
}

Json ObjectJson(GameObject& o) {
    Json j;
    j["name"] = o.GetName();
    j["active"] = o.ActiveSelf();
    Vector3 p = o.GetTransform()->localPosition;
    j["localPosition"] = {p.x, p.y};
    Json components = Json::array();
    for (auto& c : o.Components())
        if (!c->IsDestroyed()) components.push_back(DemangledTypeName(typeid(*c).name()));
    j["components"] = components;
    Json children = Json::array();
    for (Transform* child : o.GetTransform()->Children())
        if (!child->GetGameObject()->IsDestroyed()) children.push_back(ObjectJson(*child->GetGameObject()));
    if (!children.empty()) j["children"] = children;
    return j;
}

Json SceneJson(LoadedScene& scene) {
    Json roots = Json::array();
    for (GameObject* root : scene.RootObjects()) roots.push_back(ObjectJson(*root));
    return {{"scene", scene.GetName()}, {"objects", roots}};
}

}  // namespace

std::string FormatScriptNumber(double value) {
    if (value == 0) value = 0;  // no "-0"
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    return buf;
}

std::vector<std::pair<std::string, ScriptDriver::Property>> BuiltInScriptProperties() {
    auto text = [](std::string (*read)(GameObject&)) -> ScriptDriver::Property {
        return [read](GameObject& o) -> std::optional<std::string> { return read(o); };
    };
    auto flag = [](bool (*read)(GameObject&)) -> ScriptDriver::Property {
        return [read](GameObject& o) -> std::optional<std::string> { return read(o) ? "true" : "false"; };
    };
    std::vector<std::pair<std::string, ScriptDriver::Property>> out;
    out.emplace_back("exists", flag([](GameObject&) { return true; }));
    out.emplace_back("active", flag([](GameObject& o) { return o.ActiveInHierarchy(); }));
    out.emplace_back("activeSelf", flag([](GameObject& o) { return o.ActiveSelf(); }));
    out.emplace_back("name", text([](GameObject& o) { return o.GetName(); }));
    out.emplace_back("path", text([](GameObject& o) { return o.Path(); }));
    out.emplace_back("childCount", Number([](GameObject& o) {
                         float n = 0;
                         for (Transform* c : o.GetTransform()->Children())
                             n += c->GetGameObject()->IsDestroyed() ? 0 : 1;
                         return n;
                     }));
    out.emplace_back("position.x", Number([](GameObject& o) { return o.GetTransform()->GetPosition().x; }));
    out.emplace_back("position.y", Number([](GameObject& o) { return o.GetTransform()->GetPosition().y; }));
    out.emplace_back("localPosition.x",
                     Number([](GameObject& o) { return o.GetTransform()->localPosition.x; }));
    out.emplace_back("localPosition.y",
                     Number([](GameObject& o) { return o.GetTransform()->localPosition.y; }));
    out.emplace_back("scale.x", Number([](GameObject& o) { return o.GetTransform()->localScale.x; }));
    return out;
}

std::string DumpSceneTreeJson() {
    Json scenes = Json::array();
    scenes.push_back(SceneJson(*SceneManager::GetActiveScene()));
    scenes.push_back(SceneJson(*SceneManager::GetPersistentScene()));
    return Json{{"scenes", scenes}}.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
