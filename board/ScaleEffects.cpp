#include "board/ScaleEffects.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"

void ScaleGrowIn::OnEnable() {
    GetTransform()->localScale = platform::Vector3::Zero();
}

void ScaleGrowIn::Update() {
    float t = std::clamp(platform::Time::deltaTime * rate, 0.0f, 1.0f);
    platform::Transform* tr = GetTransform();
    tr->localScale = platform::Vector3::Lerp(tr->localScale, target, t);
}
