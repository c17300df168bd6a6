// The software compositor's tinted drawing (faded panels, shadows, coloured labels) against
// the plain per-channel arithmetic it stands for: premultiplied colours scale by the tint's
// colour and then by its alpha, each step rounded down, and are laid over the frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/render/internal/SoftwareFrame.h"

namespace {

using namespace platform;

constexpr int SIZE = 48;
constexpr std::uint32_t BACKGROUND = 0x00336699u;

std::uint32_t Expected(std::uint32_t p, const Tint& t, std::uint32_t dst) {
    auto channel = [](std::uint32_t v, int shift) { return v >> shift & 0xFF; };
    std::uint32_t a = channel(p, 24) * t.a / 256;
    std::uint32_t inv = 256 - a;
    std::uint32_t out = 0;
    const int tints[] = {t.b, t.g, t.r};
    for (int k = 0; k < 3; ++k) {
        int shift = 8 * k;
        std::uint32_t c = channel(p, shift) * tints[k] / 256 * t.a / 256;
        out |= (c + channel(dst, shift) * inv / 256) << shift;
    }
    return out;
}

TEST(SoftwareFrameTest, TintedPicturesMatchThePerChannelArithmetic) {
    // Every kind of pixel: empty, opaque, and partly covered with colours up to their alpha.
    std::mt19937 random(7);
    std::vector<std::uint8_t> rgba(static_cast<size_t>(SIZE) * SIZE * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        int kind = random() % 4;
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>(random());
        rgba[i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(random());
    }
    PremultipliedImage image = Premultiply(rgba.data(), SIZE, SIZE);

    const Tint tints[] = {
        {256, 256, 256, 115}, {256, 256, 256, 1}, {0, 0, 0, 77}, {253, 246, 228, 256}, {240, 171, 61, 200}};
    for (const Tint& tint : tints)
        for (bool flipX : {false, true}) {
            SoftwareFrame frame;
            frame.Begin(SIZE, SIZE, BACKGROUND);
            frame.Blit(image, {0, 0, SIZE, SIZE}, 0, 0, tint, flipX, false);
            int wrong = 0;
            for (int y = 0; y < SIZE; ++y)
                for (int x = 0; x < SIZE; ++x) {
                    int sx = flipX ? SIZE - 1 - x : x;
                    std::uint32_t want = Expected(image.pixels[y * SIZE + sx], tint, BACKGROUND);
                    wrong += frame.Pixels()[y * frame.RowPixels() + x] != want;
                }
            EXPECT_EQ(wrong, 0) << "tint " << tint.r << " " << tint.g << " " << tint.b << " " << tint.a
                                << (flipX ? ", mirrored" : "");
        }
}

}  // namespace
