// Properties of UI controls for the scripted driver's `check` command:
//   text         label text (a Text on the object, else its InputField's text)
//   interactable a control's interactable flag        isOn   a toggle's state
//   alpha        the graphic's colour alpha (0–1)      color  "R,G,B,A" on the 0–255 scale
//   visible      the graphic's drawn flag             preferredHeight  of a label, canvas units
#include <cmath>

#include "platform/app/ScriptDriver.h"
#include "platform/app/ScriptProperties.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace platform {

namespace {

std::optional<std::string> Flag(bool value) {
    return value ? "true" : "false";
}

int Byte(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

void RegisterUiScriptProperties() {
    ScriptDriver::RegisterProperty("text", [](GameObject& o) -> std::optional<std::string> {
        if (auto* t = o.GetComponent<Text>()) return t->GetText();
        if (auto* f = o.GetComponent<InputField>()) return f->GetText();
        return std::nullopt;
    });
    ScriptDriver::RegisterProperty("interactable", [](GameObject& o) -> std::optional<std::string> {
        if (auto* s = o.GetComponent<Selectable>()) return Flag(s->IsInteractable());
        return std::nullopt;
    });
    ScriptDriver::RegisterProperty("isOn", [](GameObject& o) -> std::optional<std::string> {
        if (auto* t = o.GetComponent<Toggle>()) return Flag(t->IsOn());
        return std::nullopt;
    });
    ScriptDriver::RegisterProperty("alpha", [](GameObject& o) -> std::optional<std::string> {
        if (auto* g = o.GetComponent<Graphic>()) return FormatScriptNumber(g->color.a);
        return std::nullopt;
    });
    ScriptDriver::RegisterProperty("color", [](GameObject& o) -> std::optional<std::string> {
        auto* g = o.GetComponent<Graphic>();
        if (!g) return std::nullopt;
        const Color& c = g->color;
        return std::to_string(Byte(c.r)) + "," + std::to_string(Byte(c.g)) + "," + std::to_string(Byte(c.b)) +
               "," + std::to_string(Byte(c.a));
    });
    ScriptDriver::RegisterProperty("visible", [](GameObject& o) -> std::optional<std::string> {
        if (auto* g = o.GetComponent<Graphic>()) return Flag(g->visible);
        return std::nullopt;
    });
    ScriptDriver::RegisterProperty("preferredHeight", [](GameObject& o) -> std::optional<std::string> {
        if (auto* t = o.GetComponent<Text>()) return FormatScriptNumber(t->PreferredHeight());
        return std::nullopt;
    });
}

}  // namespace platform
