#include "platform/ui/Toggle.h"

#include <algorithm>

namespace platform {

void Toggle::Set(bool value, bool notify) {
    if (isOn == value) return;
    isOn = value;
    // The others of the group turn off (each raising its own event) before this one reports.
    if (value && group)
        for (Toggle* other : std::vector<Toggle*>(group->toggles))
            if (other != this && other->isOn) other->Set(false, notify);
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOn(bool value) {
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (group == g) return;
    if (group) std::erase(group->toggles, this);
    group = g;
    if (!group) return;
    group->toggles.push_back(this);
    // Joining while on makes this the group's one toggle that is on.
    if (isOn)
        for (Toggle* other : std::vector<Toggle*>(group->toggles))
            if (other != this && other->isOn) other->Set(false, true);
}

void Toggle::OnPointerClick() {
    if (!IsInteractable() || !IsActiveAndEnabled()) return;
    // In a group that must keep one toggle on, the one that is on stays on.
    if (isOn && group && !group->allowSwitchOff) return;
    SetIsOn(!isOn);
}

void Toggle::OnDestroy() {
    SetGroup(nullptr);
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : toggles)
        if (t->IsOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    for (Toggle* t : std::vector<Toggle*>(toggles)) t->SetIsOn(false);
}

void ToggleGroup::OnDestroy() {
    for (Toggle* t : std::vector<Toggle*>(toggles)) t->SetGroup(nullptr);
}

}  // namespace platform
