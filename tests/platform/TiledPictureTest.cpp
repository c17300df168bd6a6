// A picture drawn far larger than the frame (the table cloth under a zoomed board) is resized
// in tiles, only where the frame shows it: the pixels are those of resizing it whole, at every
// window and tile edge, panned and after a new size settles.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/render/internal/Draw.h"
#include "platform/render/internal/Resample.h"

namespace {

using namespace platform;

// An opaque picture of uneven stripes: every resized pixel depends on its neighbours.
std::vector<std::uint8_t> Picture(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t>(x * x + y * 5);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 23);
            p[3] = 255;
        }
    return px;
}

TEST(TiledPictureTest, AWindowOfAResizeIsThatPartOfTheWholeResize) {
    const std::vector<std::uint8_t> src = Picture(60, 90);
    struct Case {
        int sx, sy, sw, sh, dw, dh;
    };
    // Growing (as the cloth), shrinking, and one axis each way.
    for (const Case& c :
         {Case{0, 0, 60, 90, 217, 325}, Case{5, 7, 50, 80, 19, 31}, Case{0, 3, 60, 80, 150, 40}}) {
        const std::vector<std::uint8_t> whole =
            ResampleRgba(src.data(), 60, c.sx, c.sy, c.sw, c.sh, c.dw, c.dh);
        for (ResampleWindow w :
             {ResampleWindow{0, 0, c.dw, c.dh}, ResampleWindow{3, 2, 7, 9},
              ResampleWindow{c.dw - 5, c.dh - 4, 64, 64}, ResampleWindow{c.dw / 2, 0, 1, c.dh}}) {
            const std::vector<std::uint8_t> part =
                ResampleRgbaWindow(src.data(), 60, c.sx, c.sy, c.sw, c.sh, c.dw, c.dh, w);
            const int ow = std::min(w.w, c.dw - w.x), oh = std::min(w.h, c.dh - w.y);
            ASSERT_EQ(part.size(), static_cast<size_t>(ow) * oh * 4) << "cut to the result";
            for (int y = 0; y < oh; ++y)
                for (int x = 0; x < ow; ++x)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(part[(static_cast<size_t>(y) * ow + x) * 4 + k],
                                  whole[(static_cast<size_t>(y + w.y) * c.dw + x + w.x) * 4 + k])
                            << c.dw << "x" << c.dh << " window at " << w.x << "," << w.y << " pixel " << x
                            << "," << y;
        }
    }
}

TEST(TiledPictureTest, AHugePictureDrawsAsItsWholeResizeWhereverItIsPannedAndZoomed) {
    constexpr int W = 300, H = 200;  // a frame smaller than one tile row: several tiles meet in it
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer) << SDL_GetError();
    Texture2D texture(60, 90, Picture(60, 90));

    struct View {
        int w, h;    // drawn size, far over the frame's
        float x, y;  // lower left corner in screen pixels (up is +y)
    };
    // The first size at once; then panned at that size; then a new size, drawn twice (the
    // first frame of a new size samples plainly, the next is the settled one checked).
    const View views[] = {{1300, 1950, -400, -700}, {1300, 1950, -655, -1021}, {1900, 2850, -900, -1300}};
    for (const View& v : views) {
        for (int pass = 0; pass < 2; ++pass) {
            DrawTarget target = BeginFrame(renderer, W, H, Color::FromBytes(0, 0, 0));
            DrawTexture(target, texture, {0, 0, 60, 90},
                        Rect{v.x, v.y, static_cast<float>(v.w), static_cast<float>(v.h)}, Color::White());
            EndFrame(target);
        }
        const std::vector<std::uint8_t> whole =
            ResampleRgba(texture.Pixels().data(), 60, 0, 0, 60, 90, v.w, v.h);
        const int left = static_cast<int>(v.x), top = static_cast<int>(H - (v.y + v.h));
        const auto* frame = static_cast<const std::uint32_t*>(surface->pixels);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint8_t* p = &whole[(static_cast<size_t>(y - top) * v.w + (x - left)) * 4];
                const std::uint32_t want = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
                ASSERT_EQ(frame[static_cast<size_t>(y) * surface->pitch / 4 + x] & 0xFFFFFFu, want)
                    << v.w << "x" << v.h << " at " << v.x << "," << v.y << ": pixel " << x << "," << y;
            }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
