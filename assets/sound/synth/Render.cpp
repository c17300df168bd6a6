#include "assets/sound/synth/Render.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

constexpr double END_PADDING = 0.02;   // seconds of silence after the last sound
constexpr double FADE_OUT = 0.005;     // guards a one-shot against a click at its very end
constexpr double ECHO_SILENCE = 0.01;  // echo level treated as gone when sizing a one-shot

double EchoTail(const Echo& echo) {
    if (echo.time <= 0 || echo.mix <= 0) return 0;
    if (echo.feedback <= 0) return echo.time;
    return echo.time * std::ceil(std::log(ECHO_SILENCE) / std::log(echo.feedback));
}

size_t TrackLength(const Recipe& recipe, int rate) {
    double seconds = recipe.length;
    if (seconds <= 0) {
        for (const Voice& voice : recipe.voices) seconds = std::max(seconds, voice.End());
        seconds += EchoTail(recipe.echo) + END_PADDING;
    }
    return static_cast<size_t>(std::lround(seconds * rate));
}

// A feedback delay. On a loop it runs twice round the track and keeps the second
// pass, so the echoes from the end of the loop ring on into its start.
void ApplyEcho(std::vector<float>& track, const Echo& echo, bool loop, int rate) {
    if (echo.time <= 0 || echo.mix <= 0) return;
    size_t delay = std::max<size_t>(1, static_cast<size_t>(std::lround(echo.time * rate)));
    std::vector<double> line(delay, 0.0);
    size_t pos = 0;
    std::vector<float> dry = track;
    int passes = loop ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < dry.size(); ++i) {
            double delayed = line[pos];
            line[pos] = dry[i] + echo.feedback * delayed;
            pos = (pos + 1) % delay;
            if (pass == passes - 1) track[i] = static_cast<float>(dry[i] + echo.mix * delayed);
        }
    }
}

}  // namespace

std::vector<float> RenderRecipe(const Recipe& recipe, int rate) {
    const size_t length = TrackLength(recipe, rate);
    std::vector<float> track(length, 0.0f);
    for (const Voice& voice : recipe.voices) {
        size_t start = static_cast<size_t>(std::lround(voice.at * rate));
        std::vector<float> samples = RenderVoice(voice, rate);
        for (size_t i = 0; i < samples.size(); ++i) {
            size_t at = start + i;
            if (recipe.loop)
                at %= length;
            else if (at >= length)
                break;
            track[at] += samples[i];
        }
    }
    ApplyEcho(track, recipe.echo, recipe.loop, rate);

    if (!recipe.loop) {
        size_t fade = std::min(length, static_cast<size_t>(FADE_OUT * rate));
        for (size_t i = 0; i < fade; ++i) track[length - 1 - i] *= float(i) / fade;
    }
    float peak = 0;
    for (float s : track) peak = std::max(peak, std::fabs(s));
    if (peak > 0) {
        float gain = static_cast<float>(recipe.peak) / peak;
        for (float& s : track) s *= gain;
    }
    return track;
}

}  // namespace synth
