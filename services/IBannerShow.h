#pragma once
// Screens that move up when the advertising banner appears.
class IBannerShow {
public:
    virtual ~IBannerShow() = default;
    virtual void OnBannerShow() = 0;
    // The banner that had its place kept will not come (it failed to load).
    virtual void OnBannerGone() {}
};
