#include "services/AdManager.h"

#include <algorithm>

#include "data/AppConfig.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"
#include "platform/services/MainThread.h"
#include "services/HouseAdService.h"

namespace Pexa {

void AdManager::UseServiceForNextStart(std::unique_ptr<AdService> next) {
    nextService = std::move(next);
}

void AdManager::OnCreate() {
    MonoSingleton<AdManager>::OnCreate();
    // Only the registered manager owns the SDK: every start of one creates a banner.
    if (instance() != this) return;
    if (!GetTransform()->GetParent()) platform::GameObject::DontDestroyOnLoad(GetGameObject());

    const AppConfig& config = AppConfig::Get();
    admob.android = {config.androidAppId, config.androidBannerId, config.androidInterstitialId};
    admob.iOS = {config.iosAppId, config.iosBannerId, config.iosInterstitialId};
    if (nextService)
        service = std::move(nextService);
    else
        service = config.adsEnabled ? CreateHouseAdService() : CreateNoAdService();
    RequestAppTrackingTransCompleted(0);
}

void AdManager::OnDestroy() {
    *alive = false;
    service.reset();
}

void AdManager::RequestAppTrackingTransCompleted(int) {
    InitializeSdk();
}

void AdManager::InitializeSdk() {
    // SDK events arrive on its threads; the handlers run on the main thread, and only while
    // this manager lives.
    std::weak_ptr<bool> token = alive;
    auto onMain = [this, token](void (AdManager::*handler)()) {
        return [this, token, handler] {
            platform::MainThread::Post([this, token, handler] {
                if (auto t = token.lock(); t && *t) (this->*handler)();
            });
        };
    };
    service->SetEvents({onMain(&AdManager::HandleOnAdLoaded), onMain(&AdManager::HandleOnAdFailedToLoad),
                        onMain(&AdManager::HandleOnInterstitalLoaded),
                        onMain(&AdManager::HandleOnInterstitalFailedToLoad),
                        onMain(&AdManager::HandleOnInterstitalClosed)});
    service->Initialize(onMain(&AdManager::OnSdkInitialized));
}

void AdManager::OnSdkInitialized() {
    const AppConfig& config = AppConfig::Get();
    service->SetTestDevices({config.testDevices.begin(), config.testDevices.end()});
    service->CreateBanner(admob.GetBannerId());
    LoadBanner();
    CreateAndLoadInterstitial();
}

void AdManager::LoadBanner() {
    service->LoadBanner();
}

void AdManager::ShowBanner() {
    if (!admob.isBannerLoaded) return;
    service->ShowBanner();
    IsBannerAlreadyShown = true;
    std::vector<IBannerShow*> listeners = admobAffectedObjected;
    for (IBannerShow* listener : listeners) listener->OnBannerShow();
}

void AdManager::HideBanner() {
    service->HideBanner();
}

void AdManager::CreateAndLoadInterstitial() {
    service->CreateInterstitial(admob.GetInterstitialId());
    LoadInterstital();
}

void AdManager::LoadInterstital() {
    service->LoadInterstitial();
}

void AdManager::ShowInterstital() {
    if (!admob.isInterstitalLoaded) return;
    ++interstitialShows;
    service->ShowInterstitial();
}

void AdManager::DimBanner(bool dim) {
    dimmers = std::max(0, dimmers + (dim ? 1 : -1));
    if (service) service->SetBannerDimmed(dimmers > 0);
}

int AdManager::GetBannerHeight() {
    return service ? service->BannerHeightPixels() : 0;
}

float AdManager::CalculateBannerHeight() {
    const int w = platform::Screen::Width(), hPixels = platform::Screen::Height();
    // Fixed for a screen size: a resized or turned window gets a banner of its own shape.
    if (trueBannerHeight > 0 && w == bannerScreenWidth && hPixels == bannerScreenHeight)
        return trueBannerHeight;
    bannerScreenWidth = w;
    bannerScreenHeight = hPixels;
    float h = static_cast<float>(GetBannerHeight());
    if (h <= 0) h = DEFAULT_BANNER_PIXELS;
    float width = static_cast<float>(w);
    float height = static_cast<float>(hPixels);
    trueBannerHeight = h / height * (height / width * 750.0f);
    return trueBannerHeight;
}

void AdManager::HandleOnAdLoaded() {
    admob.isBannerLoaded = true;
    ShowBanner();
}

bool AdManager::BannerExpected() const {
    return service && !bannerFailed && service->WillShowBanner() && service->BannerHeightPixels() > 0;
}

void AdManager::HandleOnAdFailedToLoad() {
    admob.isBannerLoaded = false;
    if (!bannerFailed && !IsBannerAlreadyShown) {
        bannerFailed = true;
        std::vector<IBannerShow*> listeners = admobAffectedObjected;
        for (IBannerShow* listener : listeners) listener->OnBannerGone();
    }
}
void AdManager::HandleOnInterstitalLoaded() {
    admob.isInterstitalLoaded = true;
}
void AdManager::HandleOnInterstitalFailedToLoad() {
    admob.isInterstitalLoaded = false;
}
void AdManager::HandleOnInterstitalClosed() {
    CreateAndLoadInterstitial();
}

void AdManager::AddListener(IBannerShow* listener) {
    if (std::find(admobAffectedObjected.begin(), admobAffectedObjected.end(), listener) ==
        admobAffectedObjected.end())
        admobAffectedObjected.push_back(listener);
}

void AdManager::RemoveListener(IBannerShow* listener) {
    std::erase(admobAffectedObjected, listener);
}

void AdManager::Join(IBannerShow* listener) {
    AddListener(listener);
    if (BannerSpaceTaken()) listener->OnBannerShow();
}

void AdManager::Leave(IBannerShow* listener) {
    if (HasInstance()) instance()->RemoveListener(listener);
}

}  // namespace Pexa
