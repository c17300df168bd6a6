#pragma once
// High-quality resizing of RGBA8 pixels: area averaging when shrinking, bilinear when
// growing, with alpha premultiplied so that transparent edges do not darken.
#include <cstdint>
#include <vector>

namespace platform {

// Resizes the region (sx, sy, sw, sh) of an image (row 0 at the top) to dw × dh pixels.
std::vector<std::uint8_t> ResampleRgba(const std::uint8_t* src, int srcWidth, int sx, int sy, int sw, int sh,
                                       int dw, int dh);

}  // namespace platform
