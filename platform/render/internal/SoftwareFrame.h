#pragma once
// The software renderer's own compositor. SDL's software blitter spends 2.5 ns per blended
// pixel and 9 ns once a tint applies (every label, every faded picture); this one works on
// premultiplied pixels in a frame buffer of its own and hands SDL one opaque copy per frame.
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// Colour multiplier on the 0–256 scale (256 = unchanged).
struct Tint {
    int r = 256, g = 256, b = 256, a = 256;
    bool IsIdentity() const { return r == 256 && g == 256 && b == 256 && a == 256; }
};

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;  // pixels, origin top left
};

// Premultiplied 0xAARRGGBB pixels, row 0 at the top, with each row cut into runs of empty,
// fully covered and partly covered pixels: empty runs are skipped and covered ones copied.
struct PixelRun {
    enum Kind : std::uint8_t { Empty, Covered, Partial };
    int start = 0, length = 0;
    Kind kind = Empty;
};

struct PremultipliedImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<PixelRun> runs;
    std::vector<std::uint32_t> rowRuns;  // index of each row's first run; height + 1 entries
};
PremultipliedImage Premultiply(const std::uint8_t* rgba, int width, int height);

class SoftwareFrame {
public:
    // The frame is drawn in `memory` (`rowPixels` pixels a row: the renderer's own texture,
    // so that it need not be copied there), or in a buffer of its own when that is null.
    // Starts a frame cleared to a colour; `cleared` false leaves the clear out, for a frame
    // whose first picture covers all of it.
    void Begin(int width, int height, std::uint32_t clearRgb, bool cleared = true,
               std::uint32_t* memory = nullptr, int rowPixels = 0);
    // Starts a frame of the same size that keeps the last one (which `memory` holds, when
    // given) outside `area`, which is cleared (unless `cleared` is false, as above).
    void BeginPart(IntRect area, std::uint32_t clearRgb, bool cleared = true, std::uint32_t* memory = nullptr,
                   int rowPixels = 0);
    void SetClip(std::optional<IntRect> clip);
    // Copies a region 1:1 to (dx, dy), tinted.
    void Blit(const PremultipliedImage& image, IntRect src, int dx, int dy, Tint tint, bool flipX,
              bool flipY);
    // Draws a region into a w × h rectangle at (dx, dy) with nearest sampling: for pictures
    // whose size changes every frame.
    void BlitScaled(const PremultipliedImage& image, IntRect src, int dx, int dy, int w, int h, Tint tint,
                    bool flipX, bool flipY);
    // Draws a region into an arbitrary rectangle rotated about a point (bilinear sampling;
    // best from a source already resized to about the drawn size): the rare turned picture.
    void BlitRotated(const PremultipliedImage& image, IntRect src, float dx, float dy, float dw, float dh,
                     float degrees, float pivotX, float pivotY, Tint tint, bool flipX, bool flipY);
    void Fill(IntRect area, Tint colour);
    int Width() const { return width; }
    int Height() const { return height; }
    // The pixels (0x00RRGGBB), `RowPixels` apart from one row to the next.
    const std::uint32_t* Pixels() const { return base; }
    int RowPixels() const { return stride; }

private:
    void Use(std::uint32_t* memory, int rowPixels);
    std::uint32_t* Out(int y) { return base + static_cast<size_t>(y) * stride; }
    IntRect Clipped(IntRect r) const;
    int width = 0, height = 0;
    IntRect clip;
    std::uint32_t* base = nullptr;
    int stride = 0;
    std::vector<std::uint32_t> own;
};

}  // namespace platform
