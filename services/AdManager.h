#pragma once
// Shows the bottom banner (kept for the whole run once loaded) and full-screen interstitials,
// and moves registered screens up by the banner's height. One for the whole run: its object
// survives scene loads. Advert SDK events are handled on the main thread.
#include <memory>
#include <vector>

#include "platform/scene/MonoSingleton.h"
#include "services/AdService.h"
#include "services/AdmobModel.h"
#include "services/IBannerShow.h"

namespace Pexa {

class AdManager : public platform::MonoSingleton<AdManager> {
public:
    static constexpr int DEFAULT_BANNER_PIXELS = 50;

    AdmobModel admob;
    bool IsBannerAlreadyShown = false;
    std::vector<IBannerShow*> admobAffectedObjected;
    float trueBannerHeight = -1;
    int bannerScreenWidth = 0, bannerScreenHeight = 0;  // the screen trueBannerHeight is for

    void RequestAppTrackingTransCompleted(int code);
    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    void CreateAndLoadInterstitial();
    void LoadInterstital();
    // Shows the loaded interstitial; before one has loaded it does nothing (nothing queued).
    void ShowInterstital();
    int GetBannerHeight();
    // Open dialogs count up and down; the banner is dimmed while any is open.
    void DimBanner(bool dim);
    // Banner height in layout units (750 wide), fixed for a screen size.
    float CalculateBannerHeight();
    float GetTopIndicatorHeight() { return 0; }
    float GetBottomIndicatorHeight() { return 0; }
    bool isBannerLoaded() const { return admob.isBannerLoaded; }
    // A banner is on its way (a service that shows one, and it has not failed): screens keep
    // its place from the start, so nothing moves when it arrives.
    bool BannerExpected() const;
    // The banner is up, or its place is kept.
    bool BannerSpaceTaken() const { return isBannerLoaded() || IsBannerAlreadyShown || BannerExpected(); }

    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad();
    void HandleOnInterstitalLoaded();
    void HandleOnInterstitalFailedToLoad();
    void HandleOnInterstitalClosed();

    void AddListener(IBannerShow* listener);
    void RemoveListener(IBannerShow* listener);
    // Registers a banner-aware screen and moves it at once when the banner is already up.
    void Join(IBannerShow* listener);
    // Unregisters; safe when the ad manager itself is already gone (quit, scene unload).
    static void Leave(IBannerShow* listener);

    // The service used by the next AdManager to start (tests install a stand-in with other
    // options, or none). Without one, the configuration decides: house adverts or none.
    static void UseServiceForNextStart(std::unique_ptr<AdService> service);
    AdService* Service() const { return service.get(); }
    int InterstitialShowCount() const { return interstitialShows; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void InitializeSdk();
    void OnSdkInitialized();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::unique_ptr<AdService> service;
    int interstitialShows = 0;
    int dimmers = 0;
    bool bannerFailed = false;
    static inline std::unique_ptr<AdService> nextService;
};

}  // namespace Pexa
