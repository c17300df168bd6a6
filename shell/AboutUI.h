#pragma once
// The about page: opens the store, the maker's pages and the cross-promotions.
// Link lists are indexed by platform: 0 Android, 1 iOS, 2 macOS.
#include <array>
#include <string>

#include "platform/scene/Component.h"

using PlatformLinks = std::array<std::string, 3>;

class AboutUI : public platform::Component {
public:
    static inline PlatformLinks rateLink;
    static inline PlatformLinks moreLink;
    std::string fanPage;
    PlatformLinks promoLinkA;
    PlatformLinks promoLinkB;
    PlatformLinks promoLinkC;

    void OnRate();
    void OnMoreGame();
    void OnFBPage();
    void OnPromoA();
    void OnPromoB();
    void OnPromoC();

    // The entry for the current platform; empty on platforms other than the three.
    static std::string ForCurrentPlatform(const PlatformLinks& links);
    // Opens the current platform's entry; does nothing when there is none.
    static void OpenForCurrentPlatform(const PlatformLinks& links);
    // Fills the links from the installation configuration.
    void LoadLinks();

protected:
    void Awake() override;
};
