#include "assets/sound/synth/Recipe.h"
#include "assets/sound/synth/Render.h"
#include "assets/sound/synth/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace synth {
namespace {

Recipe Parse(const char* text) {
    auto parsed = ParseRecipe(text);
    EXPECT_TRUE(parsed.recipe) << parsed.error;
    return parsed.recipe.value_or(Recipe{});
}

float Peak(const std::vector<float>& track) {
    float peak = 0;
    for (float s : track) peak = std::max(peak, std::fabs(s));
    return peak;
}

double Rms(const std::vector<float>& track, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(track[i]) * track[i];
    return std::sqrt(sum / double(to - from));
}

TEST(Render, OneShotEndsAfterTheLastVoiceAndIsScaledToPeak) {
    Recipe r = Parse("peak 0.5\ntone at=0.1 dur=0.2 release=0.1 amp=0.1\nnoise dur=0.05 amp=2\n");
    std::vector<float> track = RenderRecipe(r, 1000);
    EXPECT_EQ(track.size(), 420u);  // 0.1 + 0.2 + 0.1 s, and 0.02 s of padding
    EXPECT_NEAR(Peak(track), 0.5, 1e-6);
    EXPECT_EQ(track.back(), 0.0f);
}

TEST(Render, LoopWrapsTailsIntoTheStart) {
    // A note that starts just before the end of a one-second loop must sound at its start.
    Recipe r = Parse("length 1\nloop on\ntone at=0.9 dur=0.3 release=0.0 freq=100\n");
    std::vector<float> track = RenderRecipe(r, 8000);
    ASSERT_EQ(track.size(), 8000u);
    EXPECT_GT(Rms(track, 0, 1200), 0.3);      // the wrapped part, 0.0-0.15 s
    EXPECT_LT(Rms(track, 2000, 7000), 1e-6);  // silence in between
    EXPECT_GT(Rms(track, 7400, 8000), 0.3);   // the note's start
    // Seamless: the step from the last sample to the first is an ordinary sine step.
    EXPECT_LT(std::fabs(track.front() - track.back()), 0.1);
}

TEST(Render, LoopEchoRingsOnIntoTheStart) {
    Recipe r =
        Parse("length 1\nloop on\necho time=0.2 feedback=0.5 mix=0.5\ntone at=0.85 dur=0.05 release=0\n");
    std::vector<float> track = RenderRecipe(r, 8000);
    EXPECT_GT(Rms(track, 400, 800), 0.01);  // the first echo lands at 0.05-0.1 s
}

TEST(Render, SameRecipeSameSamples) {
    const char* text =
        "noise dur=0.1 lp=2000 lp_to=200\npluck freq=220 dur=0.2\ntone wave=square freq=300 to=600 "
        "vibrato=6:0.02\n";
    EXPECT_EQ(RenderRecipe(Parse(text)), RenderRecipe(Parse(text)));
}

TEST(Render, PluckIsInTune) {
    // The string repeats itself once a period: find the lag where it matches itself best.
    Recipe r = Parse("pluck freq=110 dur=1 ring=0.9999\n");
    std::vector<float> track = RenderRecipe(r, 44100);
    size_t bestLag = 0;
    double best = -1e9;
    for (size_t lag = 250; lag < 600; ++lag) {
        double sum = 0;
        for (size_t i = 11025; i < 22050; ++i) sum += double(track[i]) * track[i + lag];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    EXPECT_NEAR(44100.0 / double(bestLag), 110.0, 0.5);
}

TEST(Wav, HeaderAndSamples) {
    std::vector<uint8_t> wav = EncodeWav({0.0f, 1.0f, -1.0f, 2.0f, 0.5f}, 44100);
    ASSERT_EQ(wav.size(), 44u + 10u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    auto u16 = [&](size_t at) { return unsigned(wav[at] | wav[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(u32(4), 36u + 10u);
    EXPECT_EQ(u16(20), 1u);  // PCM
    EXPECT_EQ(u16(22), 1u);  // mono
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 88200u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(40), 10u);
    auto sample = [&](int i) { return int16_t(u16(44 + 2 * i)); };
    EXPECT_EQ(sample(0), 0);
    EXPECT_EQ(sample(1), 32767);
    EXPECT_EQ(sample(2), -32767);
    EXPECT_EQ(sample(3), 32767);  // clipped, not wrapped round
    EXPECT_EQ(sample(4), 16384);
}

}  // namespace
}  // namespace synth
