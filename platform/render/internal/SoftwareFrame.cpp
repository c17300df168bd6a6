/*
 * Composes a frame on the CPU by blending premultiplied pixels into 32-bit memory. Premultiply
 * prepares a picture as pixels plus per-row runs; Blit uses the runs to skip or copy whole spans,
 * while the scaled and rotated paths sample pixel by pixel. Begin or BeginPart has to come first,
 * because it chooses the memory and resets the clip that the drawing calls cut their target area
 * to. Tints are applied to the source pixel before it is blended.
 */
#include "platform/render/internal/SoftwareFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// dst * (256 - a) / 256 on the red-blue and the green lanes at once.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    // Taking 256 rather than 255 lets a shift replace the division. Alpha 0 gives 256 and keeps
    // dst exactly; alpha 255 gives 1, and 255 * 1 >> 8 is 0, so dst vanishes.
    std::uint32_t inv = 256 - (src >> 24);
    // Red and blue sit 16 bits apart, and 255 * 256 still fits in 16 bits, so neither product
    // spills into the other. The mask drops the fraction of red that the shift leaves in the green
    // lane.
    std::uint32_t rb = ((dst & 0x00FF00FFu) * inv >> 8) & 0x00FF00FFu;
    std::uint32_t g = ((dst & 0x0000FF00u) * inv >> 8) & 0x0000FF00u;
    // No channel carries into the next as long as src is premultiplied (each colour at most its
    // alpha): with alpha 128, at most 128 + (255 * 128 >> 8) = 255.
    return (src + rb + g) & 0x00FFFFFFu;
}

// Tints a single pixel without building tables, for BlitRotated. With tint fields in 0 to 256 the
// colours stay at or below the alpha, as Over needs: opaque white at t.a = 128 becomes 127 in all
// four channels.
inline std::uint32_t Tinted(std::uint32_t p, const Tint& t) {
    std::uint32_t a = (p >> 24) * t.a >> 8;
    // Colour channels are premultiplied: they scale by the colour and by the alpha.
    std::uint32_t r = (((p >> 16) & 0xFF) * t.r >> 8) * t.a >> 8;
    std::uint32_t g = (((p >> 8) & 0xFF) * t.g >> 8) * t.a >> 8;
    std::uint32_t b = ((p & 0xFF) * t.b >> 8) * t.a >> 8;
    return a << 24 | r << 16 | g << 8 | b;
}

// Tinted with the same results at a fraction of the cost per pixel (a faded panel, a
// shadow): a tint of the alpha alone scales both lanes at once; any other looks each channel
// up in tables built once per picture drawn.
class Tinter {
public:
    // An alpha-only tint leaves the tables unfilled; operator() tests the same flag before it
    // would read them.
    explicit Tinter(const Tint& t) : alphaOnly(t.r == 256 && t.g == 256 && t.b == 256), ta(t.a) {
        if (alphaOnly) return;
        // The shifts are in the same order as in Tinted, so the rounding matches: 200 with t.r =
        // 128 and t.a = 128 gives 100, then 50.
        for (std::uint32_t c = 0; c < 256; ++c) {
            a[c] = static_cast<std::uint8_t>(c * t.a >> 8);
            r[c] = static_cast<std::uint8_t>((c * t.r >> 8) * t.a >> 8);
            g[c] = static_cast<std::uint8_t>((c * t.g >> 8) * t.a >> 8);
            b[c] = static_cast<std::uint8_t>((c * t.b >> 8) * t.a >> 8);
        }
    }
    std::uint32_t operator()(std::uint32_t p) const {
        // Red and blue are scaled in place and shifted back down. Alpha and green are shifted down
        // first, so their product already lands in the right bytes and needs just the mask.
        if (alphaOnly)
            return (((p & 0x00FF00FFu) * ta >> 8) & 0x00FF00FFu) |
                   (((p >> 8) & 0x00FF00FFu) * ta & 0xFF00FF00u);
        return static_cast<std::uint32_t>(a[p >> 24]) << 24 |
               static_cast<std::uint32_t>(r[(p >> 16) & 0xFF]) << 16 |
               static_cast<std::uint32_t>(g[(p >> 8) & 0xFF]) << 8 | b[p & 0xFF];
    }

private:
    bool alphaOnly;
    std::uint32_t ta;
    std::uint8_t a[256], r[256], g[256], b[256];
};

}  // namespace

// Expects width * height * 4 tightly packed bytes in R, G, B, A order with straight alpha.
PremultipliedImage Premultiply(const std::uint8_t* rgba, int width, int height) {
    PremultipliedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    image.rowRuns.reserve(height + 1);
    for (int y = 0; y < height; ++y) {
        // Row y owns the runs from rowRuns[y] up to, but not including, rowRuns[y + 1].
        image.rowRuns.push_back(static_cast<std::uint32_t>(image.runs.size()));
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
            std::uint32_t a = p[3];
            // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255
            // returns the colour unchanged and alpha 0 gives 0.
            std::uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            image.pixels[static_cast<size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
            PixelRun::Kind kind = a == 0 ? PixelRun::Empty : a == 255 ? PixelRun::Covered : PixelRun::Partial;
            // Testing x first keeps a run from crossing into the next row and keeps back() off an
            // empty list. Alphas 0, 0, 255, 90 become Empty of length 2, Covered of 1 and Partial
            // of 1.
            if (x > 0 && image.runs.back().kind == kind)
                ++image.runs.back().length;
            else
                image.runs.push_back({x, 1, kind});
        }
    }
    // The closing entry gives the last row an end, so the drawing loops can read rowRuns[sy + 1]
    // for it too.
    image.rowRuns.push_back(static_cast<std::uint32_t>(image.runs.size()));
    return image;
}

// Needs width and height set already. Resizing the own buffer to an unchanged size keeps its
// pixels, which is how a part frame retains the previous picture there.
void SoftwareFrame::Use(std::uint32_t* memory, int rowPixels) {
    if (memory) {
        base = memory;
        stride = rowPixels;
    } else {
        own.resize(static_cast<size_t>(width) * height);
        base = own.data();
        stride = width;
    }
}

void SoftwareFrame::Begin(int w, int h, std::uint32_t clearRgb, bool cleared, std::uint32_t* memory,
                          int rowPixels) {
    // The size goes in first: BeginPart derives both the clip and the size of the own buffer from
    // it.
    width = w;
    height = h;
    BeginPart({0, 0, w, h}, clearRgb, cleared, memory, rowPixels);
}

void SoftwareFrame::BeginPart(IntRect area, std::uint32_t clearRgb, bool cleared, std::uint32_t* memory,
                              int rowPixels) {
    // Drops a clip left from the previous frame, which would otherwise cut the area to be cleared.
    clip = {0, 0, width, height};
    Use(memory, rowPixels);
    if (!cleared) return;
    IntRect r = Clipped(area);
    for (int y = r.y; y < r.y + r.h; ++y) std::fill(Out(y) + r.x, Out(y) + r.x + r.w, clearRgb & 0x00FFFFFFu);
}

void SoftwareFrame::SetClip(std::optional<IntRect> c) {
    // Starting again from the whole frame makes a new clip replace the old one instead of
    // narrowing it further.
    clip = {0, 0, width, height};
    if (c) clip = Clipped(*c);
}

// Disjoint rectangles give a width or height of 0, never a negative one. With a clip of 100 x 100
// at the origin, {-10, 90, 30, 20} becomes {0, 90, 20, 10}.
IntRect SoftwareFrame::Clipped(IntRect r) const {
    int x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
    int x1 = std::min(r.x + r.w, clip.x + clip.w), y1 = std::min(r.y + r.h, clip.y + clip.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Just the destination is clipped, so src itself must lie inside the image.
void SoftwareFrame::Blit(const PremultipliedImage& image, IntRect src, int dx, int dy, Tint tint, bool flipX,
                         bool flipY) {
    IntRect area = Clipped({dx, dy, src.w, src.h});
    if (area.w <= 0 || area.h <= 0 || tint.a <= 0) return;
    const bool plain = tint.IsIdentity();
    std::optional<Tinter> tinted;
    if (!plain) tinted.emplace(tint);
    for (int y = area.y; y < area.y + area.h; ++y) {
        int sy = flipY ? src.y + src.h - 1 - (y - dy) : src.y + (y - dy);
        const std::uint32_t* row = image.pixels.data() + static_cast<size_t>(sy) * image.width;
        std::uint32_t* out = Out(y);
        if (flipX) {
            // Source column sx lands at out[mirror - sx]; the row's runs still skip what is
            // empty and copy what is covered (a card turned to the player across is mostly that).
            const int mirror = dx + src.x + src.w - 1;
            // With dx = 10, src.x = 0 and src.w = 4, mirror is 13. If columns 12 and 13 are
            // visible, from is 0 and to is 2: source column 0 lands at 13 and column 1 at 12.
            const int from = mirror - (area.x + area.w - 1), to = mirror - area.x + 1;
            for (std::uint32_t k = image.rowRuns[sy]; k < image.rowRuns[sy + 1]; ++k) {
                const PixelRun& run = image.runs[k];
                int a = std::max(from, run.start), b = std::min(to, run.start + run.length);
                if (a >= b || run.kind == PixelRun::Empty) continue;
                // A tint can change the colour or make the pixel translucent, so covered runs are
                // copied directly just when there is none.
                if (run.kind == PixelRun::Covered && plain) {
                    for (int sx = a; sx < b; ++sx) out[mirror - sx] = row[sx];
                    continue;
                }
                for (int sx = a; sx < b; ++sx) {
                    std::uint32_t p = plain ? row[sx] : (*tinted)(row[sx]);
                    out[mirror - sx] = Over(p, out[mirror - sx]);
                }
            }
            continue;
        }
        // Source columns [from, to) land at out[x + shift].
        int from = src.x + (area.x - dx), to = from + area.w, shift = dx - src.x;
        for (std::uint32_t k = image.rowRuns[sy]; k < image.rowRuns[sy + 1]; ++k) {
            const PixelRun& run = image.runs[k];
            int a = std::max(from, run.start), b = std::min(to, run.start + run.length);
            if (a >= b || run.kind == PixelRun::Empty) continue;
            if (run.kind == PixelRun::Covered && plain) {
                // With dx = 10 and src.x = 4 the shift is 6, so source column 5 lands at out[11].
                std::memcpy(out + a + shift, row + a, static_cast<size_t>(b - a) * 4);
                continue;
            }
            for (int x = a; x < b; ++x) {
                std::uint32_t p = plain ? row[x] : (*tinted)(row[x]);
                out[x + shift] = Over(p, out[x + shift]);
            }
        }
    }
}

void SoftwareFrame::BlitScaled(const PremultipliedImage& image, IntRect src, int dx, int dy, int w, int h,
                               Tint tint, bool flipX, bool flipY) {
    IntRect area = Clipped({dx, dy, w, h});
    if (area.w <= 0 || area.h <= 0 || tint.a <= 0) return;
    // The column mapping is the same for each row, so its divisions are done once per call.
    std::vector<int> columns(area.w);
    for (int x = 0; x < area.w; ++x) {
        // Offset 5 in a width of 8 over 4 source columns gives 5 * 4 / 8 = 2. The offset is below
        // w, so u stays below src.w; a w of 0 has already returned through the empty area.
        int u = static_cast<int>((static_cast<std::int64_t>(area.x + x - dx) * src.w) / w);
        columns[x] = src.x + (flipX ? src.w - 1 - u : u);
    }
    const bool plain = tint.IsIdentity();
    std::optional<Tinter> tinted;
    if (!plain) tinted.emplace(tint);
    for (int y = area.y; y < area.y + area.h; ++y) {
        int v = static_cast<int>((static_cast<std::int64_t>(y - dy) * src.h) / h);
        const std::uint32_t* row =
            image.pixels.data() + static_cast<size_t>(src.y + (flipY ? src.h - 1 - v : v)) * image.width;
        std::uint32_t* out = Out(y) + area.x;
        for (int x = 0; x < area.w; ++x) {
            std::uint32_t p = row[columns[x]];
            if (!plain) p = (*tinted)(p);
            std::uint32_t a = p >> 24;
            if (a == 255)
                out[x] = p;
            else if (a != 0)
                out[x] = Over(p, out[x]);
        }
    }
}

void SoftwareFrame::BlitRotated(const PremultipliedImage& image, IntRect src, float dx, float dy, float dw,
                                float dh, float degrees, float pivotX, float pivotY, Tint tint, bool flipX,
                                bool flipY) {
    // Works backwards: the turned corners give a bounding box, and each pixel in it is rotated
    // back to find its source, which leaves no holes.
    if (dw <= 0 || dh <= 0 || tint.a <= 0) return;
    // Screen y points down, so a counter-clockwise turn on screen is a negative angle here.
    float rad = -degrees * 3.14159265f / 180.0f, c = std::cos(rad), s = std::sin(rad);
    float cx = dx + pivotX, cy = dy + pivotY;
    float corners[4][2] = {{dx, dy}, {dx + dw, dy}, {dx, dy + dh}, {dx + dw, dy + dh}};
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (auto& k : corners) {
        float ox = k[0] - cx, oy = k[1] - cy;
        float rx = cx + ox * c - oy * s, ry = cy + ox * s + oy * c;
        minX = std::min(minX, rx), maxX = std::max(maxX, rx), minY = std::min(minY, ry),
        maxY = std::max(maxY, ry);
    }
    // Rounding outwards keeps the pixels that the turned edges only partly touch.
    IntRect area = Clipped({static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                            static_cast<int>(std::ceil(maxX) - std::floor(minX)),
                            static_cast<int>(std::ceil(maxY) - std::floor(minY))});
    bool plain = tint.IsIdentity();
    // Premultiplied texel, transparent outside the region: the rectangle's edges come out
    // smooth as well.
    auto texel = [&](int sx, int sy) -> std::uint32_t {
        if (sx < 0 || sy < 0 || sx >= src.w || sy >= src.h) return 0;
        if (flipX) sx = src.w - 1 - sx;
        if (flipY) sy = src.h - 1 - sy;
        return image.pixels[static_cast<size_t>(src.y + sy) * image.width + src.x + sx];
    };
    float kx = src.w / dw, ky = src.h / dh;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            // Back to the unrotated rectangle, then into the source region (bilinear).
            float ox = x + 0.5f - cx, oy = y + 0.5f - cy;
            // The signs of s are opposite to those used for the corners, which undoes the turn.
            // The half-pixel offsets line up centres: unrotated, unscaled and with dx = 0, x = 3
            // gives ux = 3, so no blur is added.
            float ux = (cx + ox * c + oy * s - dx) * kx - 0.5f, uy = (cy - ox * s + oy * c - dy) * ky - 0.5f;
            // Positions between -1 and 0 are kept, since they blend the first texel with the
            // transparent border.
            if (ux < -1 || uy < -1 || ux >= src.w || uy >= src.h) continue;
            int x0 = static_cast<int>(std::floor(ux)), y0 = static_cast<int>(std::floor(uy));
            int fx = static_cast<int>((ux - x0) * 256), fy = static_cast<int>((uy - y0) * 256);
            std::uint32_t q[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1)};
            // The four weights add up to 65536: fx = 64 and fy = 0 give 49152, 16384, 0 and 0.
            int w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
            std::uint32_t p = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t sum = 0;
                for (int k = 0; k < 4; ++k) sum += ((q[k] >> shift) & 0xFF) * w[k];
                // Adding 32768 rounds to nearest; even 255 * 65536 plus that fits in 32 bits.
                p |= ((sum + 32768) >> 16) << shift;
            }
            if (!plain) p = Tinted(p, tint);
            if (p >> 24 == 0) continue;
            std::uint32_t& out = Out(y)[x];
            out = Over(p, out);
        }
}

void SoftwareFrame::Fill(IntRect r, Tint colour) {
    IntRect area = Clipped(r);
    if (area.w <= 0 || area.h <= 0 || colour.a <= 0) return;
    // Maps the 0 to 256 scale to a byte: 256 becomes 255 and 128 becomes 127.
    std::uint32_t a = std::min(255, colour.a * 255 >> 8);
    // The tint holds straight colour, so it is premultiplied here for Over: full red at half alpha
    // gives 255 * 127 / 255 = 127.
    std::uint32_t p = a << 24 |
                      static_cast<std::uint32_t>(std::min(255, colour.r * 255 >> 8) * a / 255) << 16 |
                      static_cast<std::uint32_t>(std::min(255, colour.g * 255 >> 8) * a / 255) << 8 |
                      static_cast<std::uint32_t>(std::min(255, colour.b * 255 >> 8) * a / 255);
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::uint32_t* out = Out(y);
        for (int x = area.x; x < area.x + area.w; ++x) out[x] = Over(p, out[x]);
    }
}

}  // namespace platform
