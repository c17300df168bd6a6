#include "shell/TextFocusEffect.h"

#include "platform/core/Time.h"

void TextFocusEffect::Update() {
    len += platform::Time::deltaTime;
    float v = from + (target - from) * platform::Mathf::Clamp01(len);
    // Turn only at the bound being approached: checking both bounds every frame would turn
    // again on the first step away from 0.5 (0.5 + 0.5 × 1/60 is still below 0.51) and hold
    // the label at half opacity on any frame rate above 50.
    bool falling = target < from;
    if (falling && v <= 0.51f) {
        from = 0.5f;
        target = 1;
        len = 0;
    } else if (!falling && v >= 0.99f) {
        from = 1;
        target = 0.5f;
        len = 0;
    }
    if (text) text->SetAlpha(v);
}
