#pragma once
// A blinking label: drawn 0.8 seconds, hidden 0.6 seconds, while enabled.
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

class TextFlashEffect : public platform::Component {
public:
    static constexpr float SHOWN_SECONDS = 0.8f;
    static constexpr float HIDDEN_SECONDS = 0.6f;

    bool run = true;
    platform::Text* text = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Task _Flash();
};
