#pragma once
// Keeps the board clear of the advertising banner. Placed on the parent of the board camera:
// when the banner shows, portrait moves the view so the board rises with the bottom HUD;
// landscape, where the board fills the screen's height, also zooms out to fit above it.
#include "board/CameraConfig.h"
#include "platform/scene/Component.h"
#include "services/IBannerShow.h"

class BoardBannerFit : public platform::Component, public IBannerShow {
public:
    CameraConfig* cameraConfig = nullptr;
    bool landscape = false;
    float portraitGap = 9;  // canvas units of the banner that the HUD's margins absorb
    bool applied = false;

    void OnBannerShow() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool registered = false;
};
