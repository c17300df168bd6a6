#include "shell/AboutUI.h"

#include "data/AppConfig.h"
#include "platform/services/Application.h"

void AboutUI::Awake() {
    LoadLinks();
}

void AboutUI::LoadLinks() {
    const AppConfig& config = AppConfig::Get();
    rateLink = config.rateLink;
    moreLink = config.moreLink;
    fanPage = config.fanPage;
    promoLinkA = config.promoLinkA;
    promoLinkB = config.promoLinkB;
    promoLinkC = config.promoLinkC;
}

std::string AboutUI::ForCurrentPlatform(const PlatformLinks& links) {
    switch (platform::Application::Platform()) {
        case platform::RuntimePlatform::Android:
            return links[0];
        case platform::RuntimePlatform::IPhonePlayer:
            return links[1];
        case platform::RuntimePlatform::OSXPlayer:
            return links[2];
        default:
            return {};
    }
}

void AboutUI::OpenForCurrentPlatform(const PlatformLinks& links) {
    std::string url = ForCurrentPlatform(links);
    if (!url.empty()) platform::Application::OpenURL(url);
}

void AboutUI::OnRate() {
    OpenForCurrentPlatform(rateLink);
}
void AboutUI::OnMoreGame() {
    OpenForCurrentPlatform(moreLink);
}
void AboutUI::OnFBPage() {
    if (!fanPage.empty()) platform::Application::OpenURL(fanPage);
}
void AboutUI::OnPromoA() {
    OpenForCurrentPlatform(promoLinkA);
}
void AboutUI::OnPromoB() {
    OpenForCurrentPlatform(promoLinkB);
}
void AboutUI::OnPromoC() {
    OpenForCurrentPlatform(promoLinkC);
}
