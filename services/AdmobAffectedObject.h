#pragma once
// A single control anchored to the bottom that moves above the advertising banner: from the
// start while a banner is expected (its place is kept), and again after every change of the
// screen's size.
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"
#include "services/IBannerShow.h"

class AdmobAffectedObject : public platform::Component, public IBannerShow {
public:
    static constexpr float WIDE_SCREEN_RATIO = 1.34f;  // height / width at or below: halve padding

    float top = 0;             // the position while the banner's place is kept
    float borderPadding = 50;  // halved on a wide screen (again after each resize)
    // Moves only while the screen is wider than high (a control that a portrait layout keeps
    // at the top).
    bool onlyLandscape = false;
    platform::RectTransform* rect = nullptr;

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
    float designPadding = -1;  // borderPadding as set, before a wide screen halves it
    float base = 0;            // the position the scene laid out
    float lastSet = 0;         // the position this component set last
    std::uint64_t resizeListener = 0;
};
