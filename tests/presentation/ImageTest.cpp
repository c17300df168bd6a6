// Encoding and decoding pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/image/ImageCodec.h"

namespace presentation_test {
namespace {

using namespace platform;

Texture2D Gradient(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = 128;
            p[3] = 255;
        }
    return Texture2D(w, h, std::move(px));
}

double MeanAbsoluteError(const Texture2D& a, const Texture2D& b) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i) {
        if (i % 4 == 3) continue;
        sum += std::abs(a.Pixels()[i] - b.Pixels()[i]);
        ++n;
    }
    return sum / n;
}

TEST(ImageCodec, JpegRoundTripKeepsSizeAndColoursWithinTheQuality) {
    Texture2D original = Gradient(96, 64);
    std::vector<std::uint8_t> high = ImageCodec::EncodeToJPG(original, 95);
    std::vector<std::uint8_t> low = ImageCodec::EncodeToJPG(original, 10);
    ASSERT_GT(high.size(), 100u);
    EXPECT_EQ(high[0], 0xFF);  // JPEG start of image
    EXPECT_EQ(high[1], 0xD8);
    EXPECT_LT(low.size(), high.size());
    TexturePtr decoded = ImageCodec::Decode(high);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width(), 96);
    EXPECT_EQ(decoded->Height(), 64);
    EXPECT_LT(MeanAbsoluteError(original, *decoded), 3.0);
    TexturePtr rough = ImageCodec::Decode(low);
    ASSERT_TRUE(rough);
    EXPECT_LT(MeanAbsoluteError(original, *rough), 20.0);
}

TEST(ImageCodec, PngRoundTripIsExactIncludingAlpha) {
    Texture2D original = Gradient(17, 9);
    std::vector<std::uint8_t> px = original.Pixels();
    px[3] = 0;
    px[7] = 77;
    original.SetPixels(px);
    TexturePtr decoded = ImageCodec::Decode(ImageCodec::EncodeToPNG(original));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Pixels(), original.Pixels());
}

TEST(ImageCodec, UnreadableBytesGiveNothing) {
    EXPECT_EQ(ImageCodec::Decode({}), nullptr);
    EXPECT_EQ(ImageCodec::Decode({0x89, 'P', 'N', 'G', 1, 2, 3}), nullptr);
    std::vector<std::uint8_t> cut = ImageCodec::EncodeToJPG(Gradient(32, 32), 80);
    cut.resize(cut.size() / 3);
    TexturePtr partial = ImageCodec::Decode(cut);  // decoders may show the part they got
    if (partial) EXPECT_EQ(partial->Width(), 32);
    EXPECT_TRUE(ImageCodec::EncodeToJPG(Texture2D(0, 0)).empty());
}

}  // namespace
}  // namespace presentation_test
