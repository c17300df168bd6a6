#pragma once
// Ad unit identifiers per platform and the load flags of the ad service.
#include <string>

namespace Pexa {

struct AdmobAdUnit {
    std::string appId;
    std::string bannerId;
    std::string interstitalId;
};

struct AdmobModel {
    AdmobAdUnit android;
    AdmobAdUnit iOS;
    bool isBannerLoaded = false;
    bool isInterstitalLoaded = false;

    // The field of `android` on Android, of `iOS` on iOS, else the empty text.
    std::string GetAppId() const;
    std::string GetBannerId() const;
    std::string GetInterstitialId() const;

private:
    const AdmobAdUnit* Current() const;
};

}  // namespace Pexa
