#include "board/BoardBannerFit.h"

#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"
#include "platform/ui/Canvas.h"
#include "services/AdManager.h"

// Runs after CameraConfig's Start (the scene adds this component after it), so the start size
// is known when a banner that is already up is applied here.
void BoardBannerFit::Start() {
    Pexa::AdManager::instance()->Join(this);
    registered = true;
    // After the camera's own listener (its Start ran first): the start size is new by then.
    resizeListener = platform::Screen::sizeChanged.AddListener([this](int w, int h) { Refit(w, h); });
}

void BoardBannerFit::OnDestroy() {
    if (registered) Pexa::AdManager::Leave(this);
    registered = false;
    if (resizeListener) platform::Screen::sizeChanged.RemoveListener(resizeListener);
    resizeListener = 0;
}

void BoardBannerFit::OnBannerShow() {
    if (applied || !cameraConfig || !cameraConfig->theCamera) return;
    applied = true;
    Fit();
}

// The banner whose place was kept will not come: the view takes the whole screen again.
void BoardBannerFit::OnBannerGone() {
    if (!applied || !cameraConfig) return;
    applied = false;
    GetTransform()->localPosition.y = 0;
    cameraConfig->landscapeBannerPixels = 0;
    cameraConfig->ApplyStartSize(platform::Screen::Width(), platform::Screen::Height());
}

// The banner's height and the screen's shape change with the window: fit again.
void BoardBannerFit::Refit(int, int) {
    landscape = platform::Screen::Height() < platform::Screen::Width();
    if (!applied || !cameraConfig) return;
    if (!landscape) cameraConfig->landscapeBannerPixels = 0;
    Fit();
}

void BoardBannerFit::Fit() {
    float banner = Pexa::AdManager::instance()->CalculateBannerHeight();
    float canvasHeight = platform::Canvas::ScreenCanvasSize().y;
    if (canvasHeight <= banner) return;
    float shiftUnits = banner - portraitGap;
    if (landscape) {
        // The start view is fitted into the band above the banner (the rig stays put).
        cameraConfig->landscapeBannerPixels =
            static_cast<int>(banner * platform::Canvas::ScreenScaleFactor() + 0.5f);
        cameraConfig->ApplyStartSize(platform::Screen::Width(), platform::Screen::Height());
        GetTransform()->localPosition.y = 0;
        return;
    }
    if (portraitTopClear > 0) {
        // The outer crossings' stones reach 3.75 world units from the centre, which the rise
        // moves up by shiftUnits: widen the view until they stay below the top panel.
        constexpr float STONE_REACH = 3.75f;
        const float room = canvasHeight / 2 - portraitTopClear - shiftUnits;
        const float needed = room > 0 ? STONE_REACH * canvasHeight / (2 * room) : 0;
        if (needed > cameraConfig->CAMERA_MAX_SIZE) {
            platform::Camera* camera = cameraConfig->theCamera;
            camera->orthographicSize *= needed / cameraConfig->CAMERA_MAX_SIZE;  // keeps the zoom
            cameraConfig->CAMERA_MAX_SIZE = needed;
        }
    }
    float worldPerUnit = 2 * cameraConfig->CAMERA_MAX_SIZE / canvasHeight;
    GetTransform()->localPosition.y = -shiftUnits * worldPerUnit;
}
