#include "board/BoardBannerFit.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "services/AdManager.h"

// Runs after CameraConfig's Start (the scene adds this component after it), so the start size
// is known when a banner that is already up is applied here.
void BoardBannerFit::Start() {
    Pexa::AdManager::instance()->Join(this);
    registered = true;
}

void BoardBannerFit::OnDestroy() {
    if (registered) Pexa::AdManager::Leave(this);
    registered = false;
}

void BoardBannerFit::OnBannerShow() {
    if (applied || !cameraConfig || !cameraConfig->theCamera) return;
    applied = true;
    float banner = Pexa::AdManager::instance()->CalculateBannerHeight();
    float canvasHeight = platform::Canvas::ScreenCanvasSize().y;
    if (canvasHeight <= banner) return;
    platform::Camera* camera = cameraConfig->theCamera;
    float shiftUnits = banner - portraitGap;
    if (landscape) {
        // Fit the same view into the band above the banner, centred in it.
        float size = cameraConfig->CAMERA_MAX_SIZE * canvasHeight / (canvasHeight - banner);
        camera->orthographicSize = size;
        cameraConfig->CAMERA_MAX_SIZE = size;
        shiftUnits = banner / 2;
    }
    float worldPerUnit = 2 * cameraConfig->CAMERA_MAX_SIZE / canvasHeight;
    GetTransform()->localPosition.y = -shiftUnits * worldPerUnit;
}
