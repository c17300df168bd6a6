// The advert service when adverts are switched off: it initialises and never loads anything.
#include "services/AdService.h"

namespace Pexa {
namespace {

class NoAdService : public AdService {
public:
    void Initialize(std::function<void()> done) override {
        if (done) done();
    }
    void SetTestDevices(const std::vector<std::string>&) override {}
    void SetEvents(Events) override {}
    void CreateBanner(const std::string&) override {}
    void LoadBanner() override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    void CreateInterstitial(const std::string&) override {}
    void LoadInterstitial() override {}
    void ShowInterstitial() override {}
    int BannerHeightPixels() override { return 0; }
};

}  // namespace

std::unique_ptr<AdService> CreateNoAdService() {
    return std::make_unique<NoAdService>();
}

}  // namespace Pexa
