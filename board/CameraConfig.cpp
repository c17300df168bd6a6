#include "board/CameraConfig.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"

using platform::Vector3;

void CameraConfig::Start() {
    platform::Screen::sleepTimeout = platform::Screen::NEVER_SLEEP;
    platform::Application::targetFrameRate = 60;
    ApplyStartSize(platform::Screen::Width(), platform::Screen::Height());
    resizeListener =
        platform::Screen::sizeChanged.AddListener([this](int w, int h) { ApplyStartSize(w, h); });
}

void CameraConfig::OnDestroy() {
    if (resizeListener) platform::Screen::sizeChanged.RemoveListener(resizeListener);
    resizeListener = 0;
}

void CameraConfig::ApplyStartSize(int screenWidth, int screenHeight) {
    if (!theCamera || screenWidth <= 0 || screenHeight <= 0) return;
    platform::Transform* t = theCamera->GetTransform();
    // What the player made of the view: its zoom against the start size, its pan.
    const float zoom = CAMERA_MAX_SIZE > 0 ? theCamera->orthographicSize / CAMERA_MAX_SIZE : 1;
    const Vector3 pan = t->localPosition - homePosition;
    const Vector3 panTarget = CamRealPos - homePosition;
    float size = START_SIZE;
    Vector3 home{0, 0, -10};
    if (screenHeight < screenWidth) {
        View view = LandscapeStartView(screenWidth, screenHeight, landscapeBannerPixels);
        size = view.size;
        home = view.position;
    } else {
        size = PortraitStartSize(screenWidth, screenHeight);
    }
    CAMERA_MAX_SIZE = size;
    theCamera->orthographicSize = size * zoom;
    homePosition = home;
    t->localPosition = home + pan;
    CamRealPos = home + panTarget;
}

CameraConfig::View CameraConfig::LandscapeStartView(int screenWidth, int screenHeight, int bannerPixels) {
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    const float column = w * LANDSCAPE_COLUMN_SHARE;
    const float banner = std::clamp(static_cast<float>(bannerPixels), 0.0f, h / 2);
    const float margin = w * LANDSCAPE_MARGIN;
    const float freeWidth = w - column, freeHeight = h - banner;
    const float boardPixels = std::max(1.0f, std::min(freeWidth, freeHeight) - 2 * margin);
    const float pixelsPerUnit = boardPixels / (2 * BOARD_HALF_WIDTH);
    // The board's centre (the world's origin) lands in the middle of the free part.
    const float centreX = column + freeWidth / 2, centreY = banner + freeHeight / 2;
    return {h / (2 * pixelsPerUnit),
            {(w / 2 - centreX) / pixelsPerUnit, (h / 2 - centreY) / pixelsPerUnit, -10}};
}

float CameraConfig::PortraitStartSize(int screenWidth, int screenHeight) {
    float aspect = static_cast<float>(screenHeight) / screenWidth;
    float size = START_SIZE / SCREEN_HEIGHT * SCREEN_WIDTH * aspect;
    if (aspect < 1.5f) size += 1.3f;
    // Half the view's width must hold the board's half width and the margin.
    float fitHalfWidth = BOARD_HALF_WIDTH / (1 - 2 * PORTRAIT_SIDE_MARGIN);
    return std::max(size, fitHalfWidth * aspect);
}

// After the board's Update, so a pan of this frame moves the camera in the same frame.
void CameraConfig::LateUpdate() {
    if (!theCamera) return;
    float dt = platform::Time::deltaTime;
    float t = std::clamp(dt * EASE_RATE, 0.0f, 1.0f);
    auto ease = [t](float a, float b) { return a + (b - a) * t; };
    platform::Transform* tr = theCamera->GetTransform();

    float& size = theCamera->orthographicSize;
    if (size < CAMERA_MIN_SIZE - 0.01f) {
        size = ease(size, CAMERA_MIN_SIZE);
    } else if (size > CAMERA_MAX_SIZE + 0.01f) {
        size = ease(size, CAMERA_MAX_SIZE);
        CamRealPos = homePosition;
    }

    Vector3 world = tr->GetPosition();
    if (world.x < -CAMERA_LEFT_SIDE)
        tr->SetPosition({ease(world.x, -CAMERA_LEFT_SIDE), world.y, world.z});
    else if (world.x > CAMERA_LEFT_SIDE)
        tr->SetPosition({ease(world.x, CAMERA_LEFT_SIDE), world.y, world.z});

    camPos = tr->localPosition;
    if (camPos.y < -CAMERA_TOP_SIDE)
        camPos.y = ease(camPos.y, -CAMERA_TOP_SIDE);
    else if (camPos.y > CAMERA_TOP_SIDE)
        camPos.y = ease(camPos.y, CAMERA_TOP_SIDE);
    tr->localPosition = camPos;

    tr->localPosition = Vector3::MoveTowards(tr->localPosition, CamRealPos, dt * EASE_RATE);
}
