#pragma once
// An on/off control. onValueChanged fires on every change of isOn, whether the player or code
// made it (SetIsOn). In a group, turning one on turns the others off (each firing its event).
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

class ToggleGroup;

class Toggle : public Selectable {
public:
    Graphic* graphic = nullptr;  // the check mark, shown while on
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value);  // fires onValueChanged when it changes
    void SetIsOnWithoutNotify(bool value);
    void SetGroup(ToggleGroup* g);
    ToggleGroup* GetGroup() const { return group; }
    void OnPointerClick() override;

protected:
    void OnDestroy() override;

private:
    void Set(bool value, bool notify);
    bool isOn = false;
    ToggleGroup* group = nullptr;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    const std::vector<Toggle*>& Toggles() const { return toggles; }
    Toggle* ActiveToggle() const;
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }
    void SetAllTogglesOff();  // fires each change

protected:
    void OnDestroy() override;

private:
    friend class Toggle;
    std::vector<Toggle*> toggles;
};

}  // namespace platform
