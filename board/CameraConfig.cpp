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
}

void CameraConfig::ApplyStartSize(int screenWidth, int screenHeight) {
    if (!theCamera || screenWidth <= 0) return;
    float size = START_SIZE;
    float aspect = static_cast<float>(screenHeight) / screenWidth;
    if (aspect < 1) {
        theCamera->GetTransform()->SetPosition({-1.65f, -0.42f, -10});
        size = LANDSCAPE_SIZE;
    } else {
        size = PortraitStartSize(screenWidth, screenHeight);
    }
    theCamera->orthographicSize = size;
    CAMERA_MAX_SIZE = size;
    homePosition = theCamera->GetTransform()->localPosition;
    CamRealPos = homePosition;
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
