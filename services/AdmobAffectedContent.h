#pragma once
// A stretched panel whose bottom edge clears the advertising banner once it shows.
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"
#include "services/IBannerShow.h"

class AdmobAffectedContent : public platform::Component, public IBannerShow {
public:
    float top = 0;
    platform::RectTransform* rect = nullptr;
    float borderPadding = 50;

    void OnBannerShow() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool registered = false;
};
