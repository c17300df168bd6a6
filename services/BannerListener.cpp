#include "services/BannerListener.h"

#include "services/AdManager.h"

void BannerListener::Start() {
    Pexa::AdManager::instance()->Join(this);
    registered = true;
    // A hidden object starts when first shown: catch up with what the banner did meanwhile.
    if (onChange) onChange();
}

void BannerListener::OnBannerShow() {
    if (onChange) onChange();
}

void BannerListener::OnBannerGone() {
    if (onChange) onChange();
}

void BannerListener::OnDestroy() {
    if (registered) Pexa::AdManager::Leave(this);
    registered = false;
}
