#pragma once
// An advert service that answers at once (events still go through the main-thread hand-over)
// and counts what it was asked.
#include "services/AdService.h"

struct FakeAdCounts {
    int bannerShows = 0;
    int interstitialShows = 0;
    int interstitialLoads = 0;
    int heightQueries = 0;
};

class FakeAdService : public Pexa::AdService {
public:
    FakeAdService(FakeAdCounts* counts, int bannerPixels, bool interstitialLoads = true)
        : counts(counts), bannerPixels(bannerPixels), interstitialAnswers(interstitialLoads) {}
    void Initialize(std::function<void()> done) override { done(); }
    void SetTestDevices(const std::vector<std::string>&) override {}
    void SetEvents(Events e) override { events = std::move(e); }
    void CreateBanner(const std::string&) override {}
    void LoadBanner() override {
        if (bannerLoads) events.bannerLoaded();
    }
    void ShowBanner() override { ++counts->bannerShows; }
    void HideBanner() override {}
    void CreateInterstitial(const std::string&) override {}
    void LoadInterstitial() override {
        ++counts->interstitialLoads;
        if (interstitialAnswers) events.interstitialLoaded();
    }
    void ShowInterstitial() override { ++counts->interstitialShows; }
    int BannerHeightPixels() override {
        ++counts->heightQueries;
        return bannerPixels;
    }
    void Close() { events.interstitialClosed(); }

    bool bannerLoads = true;

private:
    FakeAdCounts* counts;
    int bannerPixels;
    bool interstitialAnswers;
    Events events;
};
