#include "shell/TextFocusEffect.h"

#include "platform/core/Time.h"

void TextFocusEffect::Update() {
    len += platform::Time::deltaTime;
    float v = from + (target - from) * platform::Mathf::Clamp01(len);
    if (v <= 0.51f) {
        from = 0.5f;
        target = 1;
        len = 0;
    } else if (v >= 0.99f) {
        from = 1;
        target = 0.5f;
        len = 0;
    }
    if (text) text->SetAlpha(v);
}
