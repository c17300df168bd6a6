#include "services/HouseAdService.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRule.h"

namespace Pexa {

int SmartBannerHeightPixels(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return 0;
    // The density follows the short side: a turned phone keeps its pixels per dp.
    float density = std::min(screenWidth, screenHeight) / 360.0f;
    float heightDp = screenHeight / density;
    int bannerDp = heightDp > 720 ? 90 : heightDp > 400 ? 50 : 32;
    return static_cast<int>(bannerDp * density + 0.5f);
}

namespace {

using Clock = std::chrono::steady_clock;

// Raises events after a delay from its own thread, as an SDK's network callbacks do.
class EventThread {
public:
    EventThread() : worker([this] { Run(); }) {}
    ~EventThread() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }
    void After(int delayMs, std::function<void()> fn) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back({Clock::now() + std::chrono::milliseconds(delayMs), std::move(fn)});
        }
        wake.notify_all();
    }

private:
    struct Job {
        Clock::time_point due;
        std::function<void()> fn;
    };
    void Run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (jobs.empty()) {
                wake.wait(lock);
                continue;
            }
            auto next =
                std::min_element(jobs.begin(), jobs.end(), [](auto& a, auto& b) { return a.due < b.due; });
            if (Clock::now() < next->due) {
                wake.wait_until(lock, next->due);
                continue;
            }
            auto fn = std::move(next->fn);
            jobs.erase(next);
            lock.unlock();
            if (fn) fn();
            lock.lock();
        }
    }
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread worker;  // last: starts once the rest exists
};

class HouseAdService : public AdService {
public:
    explicit HouseAdService(HouseAdOptions o) : options(o) {}
    ~HouseAdService() override {
        thread.reset();  // joins: no event is raised after this
        for (auto* go : {banner.Get(), interstitial.Get()})
            if (go) platform::GameObject::Destroy(go);
    }

    void Initialize(std::function<void()> done) override {
        thread->After(options.loadDelayMs / 3, std::move(done));
    }
    void SetTestDevices(const std::vector<std::string>&) override {}
    void SetEvents(Events e) override { events = std::move(e); }

    void CreateBanner(const std::string&) override {}
    void LoadBanner() override {
        bool fails = options.bannerFails;
        thread->After(options.loadDelayMs,
                      [this, fails] { Raise(fails ? events.bannerFailed : events.bannerLoaded); });
    }
    void ShowBanner() override {
        if (banner) {
            banner->SetActive(true);
            return;
        }
        auto* root = MakeOverlay("HouseAdBanner", options.sortingOrder);
        auto* strip = platform::GameObject::Create("Banner", root->GetTransform());
        auto* rect = strip->AddComponent<platform::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 0};
        rect->pivot = {0.5f, 0};
        rect->SetAnchoredPosition({0, 0});
        // The strip is the art's own edge colour; the art keeps its shape in the middle of it
        // (a landscape strip is far wider than the picture).
        strip->AddComponent<platform::Image>()->color = BANNER_EDGE;
        auto* art = platform::GameObject::Create("Picture", strip->GetTransform());
        art->AddComponent<platform::RectTransform>()->Stretch();
        auto* image = art->AddComponent<platform::Image>();
        image->sprite = platform::Sprite::Load("art/house_ad_banner.png");
        image->preserveAspect = true;
        image->raycastTarget = false;
        // Over the picture while a dialog is open, as the dialog dims the screen above.
        auto* dim = platform::GameObject::Create("Dim", strip->GetTransform());
        dim->AddComponent<platform::RectTransform>()->Stretch();
        auto* shade = dim->AddComponent<platform::Image>();
        shade->color = DIM;
        dim->SetActive(dimmed);
        bannerDim = dim;
        // Its height follows the screen's size.
        platform::LayoutRule::Add(strip, [this, rect] {
            rect->sizeDelta = {0, BannerHeightPixels() / platform::Canvas::ScreenScaleFactor()};
        });
        banner = root;
    }
    void SetBannerDimmed(bool on) override {
        dimmed = on;
        if (auto* dim = bannerDim.Get()) dim->SetActive(on);
    }
    void HideBanner() override {
        if (banner) banner->SetActive(false);
    }

    void CreateInterstitial(const std::string&) override {}
    void LoadInterstitial() override {
        bool fails = options.interstitialFails;
        thread->After(options.loadDelayMs, [this, fails] {
            Raise(fails ? events.interstitialFailed : events.interstitialLoaded);
        });
    }
    void ShowInterstitial() override {
        if (interstitial) return;  // one at a time
        auto* root = MakeOverlay("HouseAdInterstitial", options.sortingOrder + 1);
        // The advert keeps its portrait shape on any screen, on a backdrop of its edge colour.
        auto* backdrop = platform::GameObject::Create("Backdrop", root->GetTransform());
        backdrop->AddComponent<platform::RectTransform>()->Stretch();
        backdrop->AddComponent<platform::Image>()->color = BANNER_EDGE;
        auto* full = platform::GameObject::Create("Advert", root->GetTransform());
        full->AddComponent<platform::RectTransform>()->Stretch();
        auto* picture = full->AddComponent<platform::Image>();
        picture->sprite = platform::Sprite::Load("art/house_ad_full.png");
        picture->color = platform::Color::White();
        picture->preserveAspect = true;

        auto* close = platform::GameObject::Create("CloseButton", root->GetTransform());
        close->AddComponent<platform::RectTransform>()->Place({1, 1}, {1, 1}, {96, 96}, {-24, -24});
        auto* closeImage = close->AddComponent<platform::Image>();
        closeImage->sprite = platform::Sprite::Load("art/button_round.png");
        auto* icon = platform::GameObject::Create("Icon", close->GetTransform());
        icon->AddComponent<platform::RectTransform>()->Stretch(18, 18, 18, 18);
        icon->AddComponent<platform::Image>()->sprite = platform::Sprite::Load("art/icon_close.png");
        auto* button = close->AddComponent<platform::Button>();
        button->targetGraphic = closeImage;
        button->onClick.AddListener([this] { CloseInterstitial(); });
        interstitial = root;
    }
    // A stand-in told to fail keeps no place for the banner (as an SDK without a fill would
    // not, after its first failure).
    bool WillShowBanner() override { return !options.bannerFails; }
    int BannerHeightPixels() override {
        return SmartBannerHeightPixels(platform::Screen::Width(), platform::Screen::Height());
    }

private:
    static platform::GameObject* MakeOverlay(const std::string& name, int order) {
        auto* root = platform::GameObject::Create(name);
        root->AddComponent<platform::RectTransform>();
        root->AddComponent<platform::Canvas>()->sortingOrder = order;
        platform::GameObject::DontDestroyOnLoad(root);
        return root;
    }
    void CloseInterstitial() {
        if (auto* go = interstitial.Get()) platform::GameObject::Destroy(go);
        interstitial = {};
        thread->After(0, [this] { Raise(events.interstitialClosed); });
    }
    static void Raise(const std::function<void()>& fn) {
        if (fn) fn();
    }

    static constexpr platform::Color BANNER_EDGE = platform::Color::FromBytes(23, 56, 63);
    static constexpr platform::Color DIM = platform::Color::FromBytes(0, 0, 0, 150);

    HouseAdOptions options;
    Events events;
    bool dimmed = false;
    platform::WeakRef<platform::GameObject> bannerDim;
    platform::WeakRef<platform::GameObject> banner;
    platform::WeakRef<platform::GameObject> interstitial;
    std::unique_ptr<EventThread> thread = std::make_unique<EventThread>();
};

}  // namespace

std::unique_ptr<AdService> CreateHouseAdService(HouseAdOptions options) {
    return std::make_unique<HouseAdService>(options);
}

}  // namespace Pexa
