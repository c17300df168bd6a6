#include "platform/render/internal/Resample.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Weights of the source samples that cover each destination sample along one axis.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Tap> Taps(int srcSize, int dstSize) {
    std::vector<Tap> taps(dstSize);
    double ratio = static_cast<double>(srcSize) / dstSize;
    for (int d = 0; d < dstSize; ++d) {
        Tap& tap = taps[d];
        if (ratio >= 1) {
            double a = d * ratio, b = (d + 1) * ratio;
            int first = static_cast<int>(std::floor(a)),
                last = std::min(srcSize - 1, static_cast<int>(std::ceil(b)) - 1);
            tap.first = first;
            for (int s = first; s <= last; ++s)
                tap.weights.push_back(
                    static_cast<float>((std::min<double>(b, s + 1) - std::max<double>(a, s)) / ratio));
        } else {
            double centre = (d + 0.5) * ratio - 0.5;
            int s0 = static_cast<int>(std::floor(centre));
            float f = static_cast<float>(centre - s0);
            int a = std::clamp(s0, 0, srcSize - 1), b = std::clamp(s0 + 1, 0, srcSize - 1);
            tap.first = a;
            if (b == a) {
                tap.weights = {1.0f};
            } else {
                tap.weights = {1 - f, f};
            }
        }
    }
    return taps;
}

}  // namespace

std::vector<std::uint8_t> ResampleRgba(const std::uint8_t* src, int srcWidth, int sx, int sy, int sw, int sh,
                                       int dw, int dh) {
    std::vector<std::uint8_t> out(static_cast<size_t>(dw) * dh * 4);
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return out;
    std::vector<Tap> xt = Taps(sw, dw), yt = Taps(sh, dh);
    // Horizontal pass into premultiplied floats, then vertical pass.
    std::vector<float> mid(static_cast<size_t>(dw) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        const std::uint8_t* row = src + (static_cast<size_t>(sy + y) * srcWidth + sx) * 4;
        for (int x = 0; x < dw; ++x) {
            float acc[4] = {0, 0, 0, 0};
            const Tap& t = xt[x];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const std::uint8_t* p = row + static_cast<size_t>(t.first + k) * 4;
                float a = p[3] / 255.0f * t.weights[k];
                acc[0] += p[0] * a;
                acc[1] += p[1] * a;
                acc[2] += p[2] * a;
                acc[3] += a;
            }
            std::copy(acc, acc + 4, &mid[(static_cast<size_t>(y) * dw + x) * 4]);
        }
    }
    for (int y = 0; y < dh; ++y) {
        const Tap& t = yt[y];
        for (int x = 0; x < dw; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = &mid[(static_cast<size_t>(t.first + k) * dw + x) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += p[c] * t.weights[k];
            }
            std::uint8_t* o = &out[(static_cast<size_t>(y) * dw + x) * 4];
            float alpha = acc[3];
            if (alpha > 1e-6f) {
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<std::uint8_t>(std::clamp(acc[c] / alpha + 0.5f, 0.0f, 255.0f));
            }
            o[3] = static_cast<std::uint8_t>(std::clamp(alpha * 255.0f + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

}  // namespace platform
