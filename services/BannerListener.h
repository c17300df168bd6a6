#pragma once
// Runs a function when the advert banner shows, or when the banner whose place was kept
// will not come: layout that reserves the banner's place lays itself out again.
#include <functional>

#include "platform/scene/Component.h"
#include "services/IBannerShow.h"

class BannerListener : public platform::Component, public IBannerShow {
public:
    std::function<void()> onChange;

    void OnBannerShow() override;
    void OnBannerGone() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool registered = false;
};
