#pragma once
// High-quality resizing of RGBA8 pixels: area averaging when shrinking, bilinear when
// growing, with alpha premultiplied so that transparent edges do not darken.
#include <cstdint>
#include <vector>

namespace platform {

// Resizes the region (sx, sy, sw, sh) of an image (row 0 at the top) to dw × dh pixels.
std::vector<std::uint8_t> ResampleRgba(const std::uint8_t* src, int srcWidth, int sx, int sy, int sw, int sh,
                                       int dw, int dh);

// A window of the dw × dh result (its pixels, cut to the result).
struct ResampleWindow {
    int x = 0, y = 0, w = 0, h = 0;
};
// The same pixels ResampleRgba gives inside the window, made without the rest: a picture
// drawn far larger than the screen is resized in the tiles the screen shows.
std::vector<std::uint8_t> ResampleRgbaWindow(const std::uint8_t* src, int srcWidth, int sx, int sy, int sw,
                                             int sh, int dw, int dh, ResampleWindow window);

}  // namespace platform
