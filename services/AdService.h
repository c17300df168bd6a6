#pragma once
// What the ad manager needs from an advertising SDK. Events may be raised on any thread;
// the manager moves them to the main thread before it handles them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Pexa {

class AdService {
public:
    struct Events {
        std::function<void()> bannerLoaded;
        std::function<void()> bannerFailed;
        std::function<void()> interstitialLoaded;
        std::function<void()> interstitialFailed;
        std::function<void()> interstitialClosed;
    };

    virtual ~AdService() = default;
    // Reports completion through `done` (possibly on another thread).
    virtual void Initialize(std::function<void()> done) = 0;
    virtual void SetTestDevices(const std::vector<std::string>& ids) = 0;
    virtual void SetEvents(Events events) = 0;
    // Smart banner at the bottom edge: full width, height chosen by the SDK.
    virtual void CreateBanner(const std::string& bannerId) = 0;
    virtual void LoadBanner() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    // A dialog is open over the screen: the banner is dimmed with it (no-op by default).
    virtual void SetBannerDimmed(bool dimmed) { (void)dimmed; }
    virtual void CreateInterstitial(const std::string& interstitialId) = 0;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial() = 0;
    // Height of the smart banner on this screen in pixels; 0 or less when unknown.
    virtual int BannerHeightPixels() = 0;
    // Whether a banner is expected at all: screens keep its place while it loads.
    virtual bool WillShowBanner() { return BannerHeightPixels() > 0; }
};

// Nothing ever loads: adverts switched off.
std::unique_ptr<AdService> CreateNoAdService();

}  // namespace Pexa
