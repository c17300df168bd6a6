#include "match/AvatarFlash.h"

#include "platform/scene/GameObject.h"

void AvatarFlash::Update() {
    if (sumTime >= 1) {
        ++colorIndex;
        sumTime = 0;
    }
    float t = platform::Mathf::Clamp01(sumTime);
    bool even = colorIndex % 2 == 0;
    GetTransform()->localScale =
        even ? platform::Vector3::Lerp(colr[1], colr[0], t) : platform::Vector3::Lerp(colr[0], colr[1], t);
    sumTime += STEP;
}
