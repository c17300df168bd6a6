/*
 * Resizes RGBA8 pixels in two passes, first across and then down, each a weighted sum along one
 * axis. Taps works out the weights, and ResampleRgbaWindow applies them through a float buffer
 * holding just the source rows it needs. ResampleRgba is the same work with a window as large as
 * the result. Taps takes positions in the full result, so a window gets the same weights as a
 * whole resize.
 */
#include "platform/render/internal/Resample.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Weights of the source samples that cover each destination sample along one axis.
struct Tap {
    // Counted from the start of the source region, not of the image; weights[k] belongs to sample
    // first + k.
    int first = 0;
    std::vector<float> weights;
};

// The taps of destination samples first .. first + count - 1.
std::vector<Tap> Taps(int srcSize, int dstSize, int firstDst, int count) {
    std::vector<Tap> taps(count);
    double ratio = static_cast<double>(srcSize) / dstSize;
    for (int i = 0; i < count; ++i) {
        const int d = firstDst + i;
        Tap& tap = taps[i];
        if (ratio >= 1) {
            // Each source sample weighs as much as its overlap with the span a to b, so the
            // weights add up to 1. From 5 samples to 2 the ratio is 2.5, and the first result
            // takes samples 0, 1 and 2 at 0.4, 0.4 and 0.2.
            double a = d * ratio, b = (d + 1) * ratio;
            int first = static_cast<int>(std::floor(a)),
                last = std::min(srcSize - 1, static_cast<int>(std::ceil(b)) - 1);
            tap.first = first;
            for (int s = first; s <= last; ++s)
                tap.weights.push_back(
                    static_cast<float>((std::min<double>(b, s + 1) - std::max<double>(a, s)) / ratio));
        } else {
            // Lines up sample centres. From 2 samples to 4, result 1 has its centre at 0.25 and
            // mixes samples 0 and 1 at 0.75 and 0.25.
            double centre = (d + 0.5) * ratio - 0.5;
            int s0 = static_cast<int>(std::floor(centre));
            float f = static_cast<float>(centre - s0);
            int a = std::clamp(s0, 0, srcSize - 1), b = std::clamp(s0 + 1, 0, srcSize - 1);
            tap.first = a;
            // Past the outermost centres both neighbours clamp to the same edge sample, which then
            // counts in full.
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
    return ResampleRgbaWindow(src, srcWidth, sx, sy, sw, sh, dw, dh, {0, 0, dw, dh});
}

std::vector<std::uint8_t> ResampleRgbaWindow(const std::uint8_t* src, int srcWidth, int sx, int sy, int sw,
                                             int sh, int dw, int dh, ResampleWindow window) {
    const int ow = std::clamp(window.w, 0, std::max(0, dw - window.x));
    const int oh = std::clamp(window.h, 0, std::max(0, dh - window.y));
    std::vector<std::uint8_t> out(static_cast<size_t>(ow) * oh * 4);
    // An empty region or a negative window start gives back the zero-filled buffer, which is
    // transparent.
    if (sw <= 0 || sh <= 0 || ow <= 0 || oh <= 0 || window.x < 0 || window.y < 0) return out;
    std::vector<Tap> xt = Taps(sw, dw, window.x, ow), yt = Taps(sh, dh, window.y, oh);
    // Only the source rows the window's vertical taps reach.
    int rowFirst = sh, rowLast = -1;
    for (const Tap& t : yt) {
        rowFirst = std::min(rowFirst, t.first);
        rowLast = std::max(rowLast, t.first + static_cast<int>(t.weights.size()) - 1);
    }
    const int rows = rowLast - rowFirst + 1;
    // Horizontal pass into premultiplied floats, then vertical pass.
    std::vector<float> mid(static_cast<size_t>(ow) * rows * 4);
    for (int y = 0; y < rows; ++y) {
        // Rows are srcWidth pixels apart with no padding. The cast makes the offset a size_t
        // before it is multiplied.
        const std::uint8_t* row = src + (static_cast<size_t>(sy + rowFirst + y) * srcWidth + sx) * 4;
        for (int x = 0; x < ow; ++x) {
            float acc[4] = {0, 0, 0, 0};
            const Tap& t = xt[x];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const std::uint8_t* p = row + static_cast<size_t>(t.first + k) * 4;
                // Colour is weighted by alpha as well, so a fully transparent pixel adds none of
                // its hidden colour.
                float a = p[3] / 255.0f * t.weights[k];
                acc[0] += p[0] * a;
                acc[1] += p[1] * a;
                acc[2] += p[2] * a;
                acc[3] += a;
            }
            std::copy(acc, acc + 4, &mid[(static_cast<size_t>(y) * ow + x) * 4]);
        }
    }
    for (int y = 0; y < oh; ++y) {
        const Tap& t = yt[y];
        for (int x = 0; x < ow; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                // Subtracting rowFirst turns a row of the region into a row of the buffer.
                const float* p = &mid[(static_cast<size_t>(t.first - rowFirst + k) * ow + x) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += p[c] * t.weights[k];
            }
            std::uint8_t* o = &out[(static_cast<size_t>(y) * ow + x) * 4];
            float alpha = acc[3];
            // Dividing by alpha undoes the premultiplying; near zero the colour stays 0. Opaque
            // red 200 averaged equally with a transparent pixel sums to 100 at alpha 0.5, giving
            // red 200 and alpha 128.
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
