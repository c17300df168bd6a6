#pragma once
// The board camera: its start size by screen shape, and the easing back into its zoom and
// pan limits after a gesture.
#include <cstdint>

#include "platform/render/Camera.h"
#include "platform/scene/Component.h"

class CameraConfig : public platform::Component {
public:
    static constexpr float SCREEN_WIDTH = 750, SCREEN_HEIGHT = 1334;
    static constexpr float SCREEN_WIDTH_LAND = 1200, SCREEN_HEIGHT_LAND = 900;
    static constexpr float CAMERA_MIN_SIZE = 3;
    static constexpr float CAMERA_LEFT_SIDE = 2, CAMERA_TOP_SIDE = 2;
    static constexpr float START_SIZE = 6.7f;
    static constexpr float LANDSCAPE_SIZE = 4.5f;
    static constexpr float EASE_RATE = 10;
    // The board with its frame is 8 world units wide; in portrait the start view leaves this
    // share of the screen's width free on either side (16 px at 750 wide).
    static constexpr float BOARD_HALF_WIDTH = 4;
    static constexpr float PORTRAIT_SIDE_MARGIN = 16.0f / 750;

    // Landscape: the HUD's column on the left takes this share of the screen's width; the
    // board is fitted, centred, into the rest, above the banner, with this margin (a share of
    // the screen's height) above and below.
    static constexpr float LANDSCAPE_COLUMN_SHARE = 222.0f / 750;
    static constexpr float LANDSCAPE_MARGIN = 10.0f / 750;

    float CAMERA_MAX_SIZE = START_SIZE;
    // Landscape: pixels at the bottom the advert banner covers (BoardBannerFit sets it).
    int landscapeBannerPixels = 0;
    platform::Camera* theCamera = nullptr;
    platform::Vector3 camPos;
    static inline platform::Vector3 CamRealPos{0, 0, -10};
    // Where the camera rests: (0, 0, -10), or the landscape position. The pan target starts
    // there and returns there after an over-zoom (a fixed (0, 0, -10) would drag the
    // landscape view off its place within a second).
    platform::Vector3 homePosition{0, 0, -10};

    // Size and position for a screen of this many pixels (first frame, and after a resize).
    // The player's zoom and pan are kept: the view keeps its share of the start size and its
    // offset from where it rests.
    void ApplyStartSize(int screenWidth, int screenHeight);
    // The landscape start view: the size, and the camera's position that centres the board in
    // the part of the screen right of the HUD's column and above `bannerPixels`.
    struct View {
        float size;
        platform::Vector3 position;
    };
    static View LandscapeStartView(int screenWidth, int screenHeight, int bannerPixels);
    // The portrait start size: the old view's size, widened where the board would not fit.
    static float PortraitStartSize(int screenWidth, int screenHeight);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::uint64_t resizeListener = 0;
};
