#include "shell/StackEffect.h"

#include "platform/core/Time.h"

void StackEffect::Start() {
    rect = GetComponent<platform::RectTransform>();
}

void StackEffect::Update() {
    if (!rect) return;
    float x = rect->GetOffsetMin().x;
    float t = platform::Mathf::Clamp01(platform::Time::deltaTime * 10);
    float next = x + (left - x) * t;
    // The whole page moves: its size stays, only its horizontal place changes.
    platform::Vector2 p = rect->GetAnchoredPosition();
    rect->SetAnchoredPosition({p.x + (next - x), p.y});
}
