#pragma once
// A label whose opacity pulses between 1 and 0.5, turning one step early (0.51, 0.99).
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

class TextFocusEffect : public platform::Component {
public:
    platform::Text* text = nullptr;
    float from = 1;
    float target = 0.5f;
    float len = 0;

protected:
    void Update() override;
};
