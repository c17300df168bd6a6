#include "services/HouseAdService.h"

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

namespace Pexa {

int SmartBannerHeightPixels(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return 0;
    float density = screenWidth / 360.0f;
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
        float height = BannerHeightPixels() / platform::Canvas::ScreenScaleFactor();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 0};
        rect->pivot = {0.5f, 0};
        rect->sizeDelta = {0, height};
        rect->SetAnchoredPosition({0, 0});
        auto* image = strip->AddComponent<platform::Image>();
        image->sprite = platform::Sprite::Load("art/house_ad_banner.png");
        banner = root;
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
        auto* full = platform::GameObject::Create("Advert", root->GetTransform());
        full->AddComponent<platform::RectTransform>()->Stretch();
        auto* picture = full->AddComponent<platform::Image>();
        picture->sprite = platform::Sprite::Load("art/house_ad_full.png");
        picture->color = platform::Color::White();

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

    HouseAdOptions options;
    Events events;
    platform::WeakRef<platform::GameObject> banner;
    platform::WeakRef<platform::GameObject> interstitial;
    std::unique_ptr<EventThread> thread = std::make_unique<EventThread>();
};

}  // namespace

std::unique_ptr<AdService> CreateHouseAdService(HouseAdOptions options) {
    return std::make_unique<HouseAdService>(options);
}

}  // namespace Pexa
