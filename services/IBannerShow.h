#pragma once
// Screens that move up when the advertising banner appears.
class IBannerShow {
public:
    virtual ~IBannerShow() = default;
    virtual void OnBannerShow() = 0;
};
