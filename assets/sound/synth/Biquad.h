#pragma once
// Second-order filter with the usual audio-cookbook coefficients.

#include <cmath>
#include <numbers>

namespace synth {

class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };

    void Set(Kind kind, double cutoff, double q, double rate) {
        // Keep the cutoff below Nyquist, where the formulas blow up.
        cutoff = std::fmin(cutoff, rate * 0.45);
        double w = 2 * std::numbers::pi * cutoff / rate;
        double alpha = std::sin(w) / (2 * q);
        double c = std::cos(w);
        double a0 = 1 + alpha;
        switch (kind) {
            case Kind::LowPass:
                b0 = (1 - c) / 2;
                b1 = 1 - c;
                b2 = (1 - c) / 2;
                break;
            case Kind::HighPass:
                b0 = (1 + c) / 2;
                b1 = -(1 + c);
                b2 = (1 + c) / 2;
                break;
            case Kind::BandPass:
                b0 = alpha;
                b1 = 0;
                b2 = -alpha;
                break;
        }
        a1 = -2 * c;
        a2 = 1 - alpha;
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 /= a0;
        a2 /= a0;
    }

    double Process(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

}  // namespace synth
