#include "services/BannerDimmer.h"

#include "services/AdManager.h"

void BannerDimmer::OnEnable() {
    // Only where adverts run: a dialog must not start the advert service.
    if (dimming || !Pexa::AdManager::HasInstance()) return;
    Pexa::AdManager::instance()->DimBanner(true);
    dimming = true;
}

void BannerDimmer::OnDisable() {
    if (!dimming) return;
    dimming = false;
    if (Pexa::AdManager::HasInstance()) Pexa::AdManager::instance()->DimBanner(false);
}
