#pragma once
// Keeps the board clear of the advertising banner. Placed on the parent of the board camera:
// when the banner shows, portrait moves the view so the board rises with the bottom HUD;
// landscape, where the board fills the screen's height, also zooms out to fit above it.
#include <cstdint>

#include "board/CameraConfig.h"
#include "platform/scene/Component.h"
#include "services/IBannerShow.h"

class BoardBannerFit : public platform::Component, public IBannerShow {
public:
    CameraConfig* cameraConfig = nullptr;
    bool landscape = false;
    float portraitGap = 9;  // canvas units of the banner that the HUD's margins absorb
    // Portrait: canvas units at the top the HUD keeps (the opponent's panel). A board raised
    // above the banner that would reach under it is shown smaller (short 4:3 screens).
    float portraitTopClear = 0;
    bool applied = false;

    void OnBannerShow() override;
    void OnBannerGone() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Fit();
    void Refit(int screenWidth, int screenHeight);
    bool registered = false;
    std::uint64_t resizeListener = 0;
};
