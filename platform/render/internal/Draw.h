#pragma once
// Internal to the platform's drawing code: drawing textures on an SDL renderer in screen
// pixels with the origin at the lower left. The software renderer gets pre-resized copies
// (area-averaged once, then cached), so that scaled pictures look smooth and draw at the
// speed of a plain copy; a hardware renderer scales with linear filtering itself.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

struct DrawTarget {
    SDL_Renderer* renderer = nullptr;
    int width = 0, height = 0;  // pixels
    bool software = true;
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // texture pixels, row 0 at the top
};

// Draws the region of a texture into dst (screen pixels, lower-left origin), tinted and
// rotated by degrees counter-clockwise about pivot (a point of dst, 0–1 from its lower left).
void DrawTexture(const DrawTarget& target, Texture2D& texture, PixelRect src, Rect dst, Color tint,
                 float rotationDegrees = 0, Vector2 pivot = {0.5f, 0.5f}, bool flipX = false, bool flipY = false);
// A filled rectangle (caret, fallbacks).
void FillRect(const DrawTarget& target, Rect dst, Color color);


}  // namespace platform
