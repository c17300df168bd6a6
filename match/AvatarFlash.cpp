#include "match/AvatarFlash.h"

#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"

void AvatarFlash::OnEnable() {
    sumTime = 0;
    halfCycle = 0;
    GetTransform()->localScale = colr[0];
}

void AvatarFlash::Update() {
    if (!IsPulsing()) return;
    sumTime += platform::Time::deltaTime;
    while (sumTime >= HALF_CYCLE_SECONDS && IsPulsing()) {
        sumTime -= HALF_CYCLE_SECONDS;
        ++halfCycle;
    }
    if (!IsPulsing()) {
        GetTransform()->localScale = colr[0];
        return;
    }
    float t = platform::Mathf::Clamp01(sumTime / HALF_CYCLE_SECONDS);
    bool growing = halfCycle % 2 == 0;
    GetTransform()->localScale =
        growing ? platform::Vector3::Lerp(colr[0], colr[1], t) : platform::Vector3::Lerp(colr[1], colr[0], t);
}
