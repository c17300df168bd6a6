// The stand-in SDK: events from its own thread, a bottom banner and a closable full-screen
// advert with the house art; off when the configuration says so.
#include "services/HouseAdService.h"

#include <chrono>
#include <thread>

#include "platform/ui/Button.h"
#include "services/AdManager.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::Runtime;
using platform::SceneManager;

class HouseAdServiceTest : public ShellTest {
protected:
    // Frames until cond holds, at most two seconds of real time.
    bool RunUntil(const std::function<bool()>& cond) {
        for (int i = 0; i < 400 && !cond(); ++i) {
            Runtime::RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return cond();
    }
};

TEST_F(HouseAdServiceTest, SmartBannerHeights) {
    EXPECT_EQ(Pexa::SmartBannerHeightPixels(1080, 1920), 150);
    EXPECT_EQ(Pexa::SmartBannerHeightPixels(1080, 2400), 270);  // 800 dp high: 90 dp
    EXPECT_EQ(Pexa::SmartBannerHeightPixels(1536, 2048), 213);  // 480 dp high: 50 dp
    EXPECT_EQ(Pexa::SmartBannerHeightPixels(0, 0), 0);
}

TEST_F(HouseAdServiceTest, LoadsOnItsThreadShowsBannerAndClosableInterstitial) {
    Pexa::HouseAdOptions options;
    options.loadDelayMs = 20;
    Pexa::AdManager::UseServiceForNextStart(Pexa::CreateHouseAdService(options));
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    ASSERT_TRUE(RunUntil([&] { return ads->IsBannerAlreadyShown && ads->admob.isInterstitalLoaded; }));
    platform::GameObject* banner = SceneManager::FindByPath("HouseAdBanner/Banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_NEAR(banner->GetComponent<platform::RectTransform>()->GetSize().y, ads->CalculateBannerHeight(),
                0.5f);

    ads->ShowInterstital();
    platform::GameObject* close = SceneManager::FindByPath("HouseAdInterstitial/CloseButton");
    ASSERT_NE(close, nullptr);
    ads->admob.isInterstitalLoaded = false;
    close->GetComponent<platform::Button>()->OnPointerClick();
    EXPECT_TRUE(RunUntil([&] { return ads->admob.isInterstitalLoaded; }));  // the next one loaded
    EXPECT_EQ(SceneManager::FindByPath("HouseAdInterstitial"), nullptr);
}

TEST_F(HouseAdServiceTest, FailedLoadsClearTheFlags) {
    Pexa::HouseAdOptions options;
    options.loadDelayMs = 10;
    options.bannerFails = options.interstitialFails = true;
    Pexa::AdManager::UseServiceForNextStart(Pexa::CreateHouseAdService(options));
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    RunUntil([] { return false; });  // let every event arrive
    EXPECT_FALSE(ads->admob.isBannerLoaded || ads->IsBannerAlreadyShown || ads->admob.isInterstitalLoaded);
    EXPECT_EQ(SceneManager::FindByPath("HouseAdBanner"), nullptr);
}

TEST_F(HouseAdServiceTest, AdvertsSwitchedOffInTheConfiguration) {
    Pexa::AdManager* ads = Pexa::AdManager::instance();  // the fixture's configuration: off
    RunUntil([] { return false; });
    EXPECT_FALSE(ads->admob.isBannerLoaded);
    EXPECT_EQ(SceneManager::FindByPath("HouseAdBanner"), nullptr);
}

}  // namespace
