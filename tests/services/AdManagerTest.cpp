// Banner height in layout units, banner-aware layout and the interstitial flow.
#include "services/AdManager.h"

#include "services/AdmobAffectedContent.h"
#include "services/AdmobAffectedObject.h"
#include "tests/shell/FakeAdService.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::GameObject;
using platform::Runtime;

class AdManagerTest : public ShellTest {
protected:
    Pexa::AdManager* StartAds(int bannerPixels, bool bannerLoads = true, bool interstitialLoads = true) {
        auto service = std::make_unique<FakeAdService>(&counts, bannerPixels, interstitialLoads);
        service->bannerLoads = bannerLoads;
        fake = service.get();
        Pexa::AdManager::UseServiceForNextStart(std::move(service));
        Pexa::AdManager* ads = Pexa::AdManager::instance();
        Runtime::RunFrames(3);  // initialisation and load events cross to the main thread
        return ads;
    }
    template <class T>
    T* Affected(float lowerOffsetOrY) {
        auto* go = GameObject::Create("Affected");
        go->SetActive(false);
        auto* rect = go->AddComponent<platform::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, std::is_same_v<T, AdmobAffectedContent> ? 1.0f : 0.0f};
        rect->sizeDelta = {0, std::is_same_v<T, AdmobAffectedContent> ? 0.0f : 100.0f};
        rect->pivot = {0.5f, 0};
        rect->SetAnchoredPosition({0, lowerOffsetOrY});
        auto* c = go->AddComponent<T>();
        go->SetActive(true);
        Runtime::RunFrame();
        return c;
    }
    FakeAdCounts counts;
    FakeAdService* fake = nullptr;
};

TEST_F(AdManagerTest, BannerHeightOnA1080PixelScreenIs104Units) {
    Restart(1080, 1920);
    Pexa::AdManager* ads = StartAds(150, false);
    EXPECT_NEAR(ads->CalculateBannerHeight(), 104.17f, 0.005f);
    auto* content = Affected<AdmobAffectedContent>(0);
    EXPECT_NEAR(content->top, 154.17f, 0.005f);
    // Its place is kept while the banner loads, so nothing moves when it arrives.
    EXPECT_NEAR(content->rect->GetOffsetMin().y, 154.17f, 0.005f);
    ads->HandleOnAdLoaded();
    EXPECT_NEAR(content->rect->GetOffsetMin().y, 154.17f, 0.005f);
}

TEST_F(AdManagerTest, ZeroPixelsCountAsFiftyAndTheHeightIsAskedOnce) {
    Pexa::AdManager* ads = StartAds(0);
    float first = ads->CalculateBannerHeight();
    EXPECT_FLOAT_EQ(first, 50.0f * 750 / 750);
    ads->CalculateBannerHeight();
    EXPECT_EQ(counts.heightQueries, 1);
}

TEST_F(AdManagerTest, BottomControlHalvesItsPaddingOnAWideScreen) {
    const std::pair<int, float> screens[] = {{1440, 25}, {1920, 50}};  // 4:3 and 16:9, 1080 wide
    for (auto [height, padding] : screens) {
        Restart(1080, height);
        StartAds(150);
        auto* control = Affected<AdmobAffectedObject>(20);
        EXPECT_EQ(control->borderPadding, padding) << height;
        EXPECT_NEAR(control->rect->GetAnchoredPosition().y, 20 + 104.17f + padding, 0.01f);
    }
}

TEST_F(AdManagerTest, ScreenOpenedAfterTheBannerIsLaidOutAtOnce) {
    Pexa::AdManager* ads = StartAds(100);
    ASSERT_TRUE(ads->IsBannerAlreadyShown);
    EXPECT_EQ(counts.bannerShows, 1);
    auto* content = Affected<AdmobAffectedContent>(10);
    EXPECT_FLOAT_EQ(content->rect->GetOffsetMin().y, 10 + 100 + 50);
    GameObject::Destroy(content->GetGameObject());
    Runtime::RunFrame();
    EXPECT_TRUE(ads->admobAffectedObjected.empty());
}

TEST_F(AdManagerTest, FailedBannerStaysHiddenAndListenersStay) {
    Pexa::AdManager* ads = StartAds(100, false);
    auto* content = Affected<AdmobAffectedContent>(0);
    ads->HandleOnAdFailedToLoad();
    EXPECT_FALSE(ads->admob.isBannerLoaded);
    EXPECT_EQ(content->rect->GetOffsetMin().y, 0);
    EXPECT_EQ(counts.bannerShows, 0);
}

TEST_F(AdManagerTest, InterstitialShowsOnlyWhenLoadedAndReloadsAfterClosing) {
    Pexa::AdManager* ads = StartAds(100, true, false);
    ads->ShowInterstital();  // nothing loaded: nothing shown, nothing queued
    ads->HandleOnInterstitalLoaded();
    Runtime::RunFrames(3);
    EXPECT_EQ(counts.interstitialShows, 0);
    ads->ShowInterstital();
    EXPECT_EQ(counts.interstitialShows, 1);
    int loads = counts.interstitialLoads;
    fake->Close();
    Runtime::RunFrame();
    EXPECT_EQ(counts.interstitialLoads, loads + 1);
    ads->HandleOnInterstitalFailedToLoad();
    ads->ShowInterstital();
    EXPECT_EQ(counts.interstitialShows, 1);
}

TEST_F(AdManagerTest, OneManagerForTheWholeRun) {
    Pexa::AdManager* ads = StartAds(100);
    platform::SceneManager::LoadScene("shell_test_empty");
    Runtime::RunFrames(2);
    EXPECT_EQ(Pexa::AdManager::instance(), ads);
}

}  // namespace
