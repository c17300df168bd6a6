#pragma once
// A sound recipe: global settings and the list of voices that sound in it.
// The text format is described in assets/README.md.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

enum class VoiceKind { Tone, Noise, Pluck };
enum class Wave { Sine, Triangle, Square, Saw };

struct Envelope {
    double attack = 0.005;  // seconds of linear rise
    double decay = 0.1;     // time constant of the fall from 1 toward sustain
    double sustain = 1.0;   // level held until the voice's duration ends
    double release = 0.05;  // seconds of fade to silence after the duration
};

struct FilterSpec {
    double lowPass = 0;    // cutoff in Hz, 0 = off
    double lowPassTo = 0;  // cutoff at the end of the duration (exponential sweep), 0 = fixed
    double highPass = 0;
    double bandPass = 0;
    double q = 0.707;
};

// One extra sine above the fundamental: bells and wood are inharmonic.
struct Partial {
    double ratio = 1;  // frequency as a multiple of the voice's frequency
    double amp = 1;
    double decayScale = 1;  // > 1 fades faster than the voice's envelope
};

struct Voice {
    VoiceKind kind = VoiceKind::Tone;
    Wave wave = Wave::Sine;
    double at = 0;     // start, seconds
    double dur = 0.1;  // held length, seconds (the release follows)
    double freq = 440;
    double freqTo = 0;  // glide target over the duration, 0 = none
    double amp = 0.5;
    Envelope env;
    FilterSpec filter;
    std::vector<Partial> partials;
    double vibratoRate = 0;
    double vibratoDepth = 0;  // fraction of the frequency
    double ring = 0.996;      // plucked string: feedback per period
    uint32_t seed = 1;

    double End() const { return at + dur + env.release; }
};

struct Echo {
    double time = 0;  // seconds, 0 = off
    double feedback = 0;
    double mix = 0;
};

struct Recipe {
    double length = 0;  // seconds; 0 = until the last voice and the echo have died away
    double tempo = 120;
    bool loop = false;  // sound past the end wraps to the start so the file repeats seamlessly
    double peak = 0.9;  // the mix is scaled so its loudest sample reaches this level
    Echo echo;
    std::vector<Voice> voices;
};

struct ParseResult {
    std::optional<Recipe> recipe;
    std::string error;  // "line N: ..." when recipe is empty
};

ParseResult ParseRecipe(std::string_view text);

// "A4" -> 440, "C#5", "Eb3"; empty when the text is not a note name.
std::optional<double> NoteFrequency(std::string_view name);

}  // namespace synth
