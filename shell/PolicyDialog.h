#pragma once
// The privacy policy dialog of the menu.
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

class PolicyDialog : public platform::Component {
public:
    platform::Text* AndroidPolicy = nullptr;
    platform::Text* iOSPolicy = nullptr;

    void OnExitButton();

protected:
    void Start() override;
};
