#include "assets/sound/synth/Voice.h"

#include "assets/sound/synth/Biquad.h"

#include <cmath>
#include <numbers>

namespace synth {
namespace {

constexpr double TAU = 2 * std::numbers::pi;
constexpr int FILTER_UPDATE = 16;  // samples between cutoff updates of a sweep

class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    double Next()  // uniform in [-1, 1)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }

private:
    uint32_t state;
};

// Smooths the steps of square and saw waves so high notes do not alias.
double PolyBlep(double phase, double step) {
    if (phase < step) {
        double t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        double t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

double Oscillator(Wave wave, double phase, double step) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(TAU * phase);
        case Wave::Triangle:
            return 1 - 4 * std::fabs(phase - 0.5);
        case Wave::Saw:
            return 2 * phase - 1 - PolyBlep(phase, step);
        case Wave::Square: {
            double s = phase < 0.5 ? 1 : -1;
            s += PolyBlep(phase, step);
            s -= PolyBlep(std::fmod(phase + 0.5, 1.0), step);
            return s;
        }
    }
    return 0;
}

class FilterChain {
public:
    FilterChain(const FilterSpec& spec, double rate) : spec(spec), rate(rate) {
        if (spec.highPass > 0) highPass.Set(Biquad::Kind::HighPass, spec.highPass, spec.q, rate);
        if (spec.bandPass > 0) bandPass.Set(Biquad::Kind::BandPass, spec.bandPass, spec.q, rate);
        if (spec.lowPass > 0) lowPass.Set(Biquad::Kind::LowPass, spec.lowPass, spec.q, rate);
    }

    double Process(double x, int index, double progress) {
        if (spec.lowPass > 0 && spec.lowPassTo > 0 && index % FILTER_UPDATE == 0) {
            double cutoff = spec.lowPass * std::pow(spec.lowPassTo / spec.lowPass, progress);
            lowPass.Set(Biquad::Kind::LowPass, cutoff, spec.q, rate);
        }
        if (spec.highPass > 0) x = highPass.Process(x);
        if (spec.bandPass > 0) x = bandPass.Process(x);
        if (spec.lowPass > 0) x = lowPass.Process(x);
        return x;
    }

private:
    FilterSpec spec;
    double rate;
    Biquad highPass, bandPass, lowPass;
};

double Frequency(const Voice& voice, double t) {
    double f = voice.freq;
    if (voice.freqTo > 0) f *= std::pow(voice.freqTo / voice.freq, std::fmin(t / voice.dur, 1.0));
    if (voice.vibratoDepth > 0) f *= 1 + voice.vibratoDepth * std::sin(TAU * voice.vibratoRate * t);
    return f;
}

}  // namespace

double EnvelopeLevel(const Envelope& env, double dur, double t) {
    auto held = [&](double time) {
        if (time < env.attack) return time / env.attack;
        double fall = std::exp(-(time - env.attack) / env.decay);
        return env.sustain + (1 - env.sustain) * fall;
    };
    if (t < dur) return held(t);
    if (env.release <= 0 || t >= dur + env.release) return 0;
    // The release fades from wherever the held part stopped, so a note cut
    // during its attack does not jump to full level.
    double r = (t - dur) / env.release;
    return held(dur) * (1 - r) * (1 - r);
}

std::vector<float> RenderVoice(const Voice& voice, int rate) {
    const int count = static_cast<int>(std::ceil((voice.dur + voice.env.release) * rate));
    std::vector<float> out(count);
    FilterChain filter(voice.filter, rate);
    Noise noise(voice.seed);

    std::vector<double> phases(voice.partials.size() + 1, 0.0);
    std::vector<double> string;  // Karplus-Strong delay line
    size_t stringPos = 0;
    if (voice.kind == VoiceKind::Pluck) {
        // The averaging filter delays by half a sample; take it off the length to stay in tune.
        string.resize(std::max<size_t>(2, static_cast<size_t>(std::lround(rate / voice.freq - 0.5))));
        double mean = 0;
        for (double& s : string) mean += s = noise.Next();
        // Take out the burst's average: the string would otherwise ring on with an offset.
        mean /= double(string.size());
        for (double& s : string) s -= mean;
    }

    for (int i = 0; i < count; ++i) {
        double t = double(i) / rate;
        double progress = std::fmin(t / voice.dur, 1.0);
        double level = EnvelopeLevel(voice.env, voice.dur, t);
        double x = 0;
        switch (voice.kind) {
            case VoiceKind::Noise:
                x = noise.Next();
                break;
            case VoiceKind::Pluck: {
                size_t next = (stringPos + 1) % string.size();
                x = string[stringPos];
                string[stringPos] = voice.ring * 0.5 * (string[stringPos] + string[next]);
                stringPos = next;
                break;
            }
            case VoiceKind::Tone: {
                double f = Frequency(voice, t);
                double step = f / rate;
                x = Oscillator(voice.wave, phases[0], step);
                phases[0] = std::fmod(phases[0] + step, 1.0);
                for (size_t p = 0; p < voice.partials.size(); ++p) {
                    const Partial& partial = voice.partials[p];
                    double extraFade =
                        std::fmin(1.0, std::exp(-t * (partial.decayScale - 1) / voice.env.decay));
                    double pstep = step * partial.ratio;
                    if (pstep < 0.5) x += partial.amp * extraFade * std::sin(TAU * phases[p + 1]);
                    phases[p + 1] = std::fmod(phases[p + 1] + pstep, 1.0);
                }
                break;
            }
        }
        out[i] = static_cast<float>(voice.amp * level * filter.Process(x, i, progress));
    }
    return out;
}

}  // namespace synth
