#pragma once
// The stand-in advertising SDK of builds without one. It behaves as the SDK does: loads
// report success (or failure) after a short delay from a thread of its own, the banner is a
// bottom strip of the smart-banner height with the house banner art, and an interstitial is
// a full-screen house advert with a close button.
#include <memory>

#include "services/AdService.h"

namespace Pexa {

struct HouseAdOptions {
    int loadDelayMs = 150;  // real time from a load request to its event
    bool bannerFails = false;
    bool interstitialFails = false;
    int sortingOrder = 2000;  // above every canvas, the loading panel too, as native SDK views are
};

std::unique_ptr<AdService> CreateHouseAdService(HouseAdOptions options = {});

// Smart-banner height in pixels for a screen: 50 density-independent pixels on screens up
// to 720 dp high, 90 above, at a density of width / 360 (so 150 on a 1080-pixel phone).
int SmartBannerHeightPixels(int screenWidth, int screenHeight);

}  // namespace Pexa
