#pragma once
// A single control anchored to the bottom that moves above the advertising banner.
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"
#include "services/IBannerShow.h"

class AdmobAffectedObject : public platform::Component, public IBannerShow {
public:
    static constexpr float WIDE_SCREEN_RATIO = 1.34f;  // height / width at or below: halve padding

    float top = 0;
    float borderPadding = 50;
    platform::RectTransform* rect = nullptr;

    void OnBannerShow() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool registered = false;
};
