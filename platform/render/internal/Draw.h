#pragma once
// Internal to the platform's drawing code: drawing textures in screen pixels with the origin
// at the lower left. With a software renderer pictures are composited by SoftwareFrame from
// pre-resized copies (area-averaged once, then cached), so scaled pictures look smooth and
// draw at the speed of a plain copy; a hardware renderer scales with linear filtering itself.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"
#include "platform/render/internal/SoftwareFrame.h"

#include <optional>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class DrawList;

struct DrawTarget {
    SDL_Renderer* renderer = nullptr;
    int width = 0, height = 0;       // pixels
    SoftwareFrame* frame = nullptr;  // set for a software renderer: drawing goes there
    DrawList* record = nullptr;      // set while recording: the calls are listed, not drawn
    SDL_Texture* canvas = nullptr;   // a GPU renderer's window canvas: drawing goes there
    std::optional<IntRect> damage;   // set for a partial frame: nothing is drawn outside it
};

// Starts a frame cleared to a colour, and hands it to the renderer at the end. `covered`: the
// frame's first call paints all of it opaquely (CoversFrame), so the clear is left out.
DrawTarget BeginFrame(SDL_Renderer* renderer, int width, int height, Color clear, bool covered = false);
// A window's frame, drawn on a canvas that keeps it (the software frame, or a target texture
// on a GPU renderer). With a damage rectangle (pixels, origin top left) only that part is
// cleared and drawn; the rest keeps the last window frame. A canvas of another size, or
// none yet, is drawn whole.
DrawTarget BeginWindowFrame(SDL_Renderer* renderer, int width, int height, Color clear,
                            std::optional<IntRect> damage, bool covered = false);
void EndFrame(const DrawTarget& target);
// Limits drawing to a rectangle (screen pixels, lower-left origin), or lifts the limit.
void SetClip(const DrawTarget& target, std::optional<Rect> clip);

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // texture pixels, row 0 at the top
};

// Draws the region of a texture into dst (screen pixels, lower-left origin), tinted and
// rotated by degrees counter-clockwise about pivot (a point of dst, 0–1 from its lower left).
void DrawTexture(const DrawTarget& target, Texture2D& texture, PixelRect src, Rect dst, Color tint,
                 float rotationDegrees = 0, Vector2 pivot = {0.5f, 0.5f}, bool flipX = false,
                 bool flipY = false);
// Whether DrawTexture with these arguments, on a software renderer, paints every pixel of a
// width × height frame opaquely: what the frame held and what was drawn before no longer
// shows (the table cloth under a whole scene). Always false for a hardware renderer.
bool CoversFrame(SDL_Renderer* renderer, int width, int height, Texture2D& texture, PixelRect src, Rect dst,
                 Color tint, float rotationDegrees);
// A filled rectangle (caret, fallbacks).
void FillRect(const DrawTarget& target, Rect dst, Color color);

}  // namespace platform
