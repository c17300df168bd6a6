#pragma once
// A stretched panel whose bottom edge clears the advertising banner: from the start while a
// banner is expected (its place is kept, so nothing moves when it arrives), and again after
// every change of the screen's size, which changes the banner's height.
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"
#include "services/IBannerShow.h"

class AdmobAffectedContent : public platform::Component, public IBannerShow {
public:
    float top = 0;  // the bottom edge's offset while the banner's place is kept
    platform::RectTransform* rect = nullptr;
    float borderPadding = 50;

    void OnBannerShow() override;
    void OnBannerGone() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Apply();
    void Relayout();
    bool registered = false;
    bool raised = false;
    float base = 0;     // the bottom edge's offset the scene laid out
    float lastSet = 0;  // the offset this component set last
    std::uint64_t resizeListener = 0;
};
