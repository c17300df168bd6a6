#include "assets/sound/synth/Recipe.h"

#include <charconv>
#include <cmath>
#include <map>

namespace synth {
namespace {

// Limits that keep a typo from producing an hour of audio or a blast of noise.
constexpr double MAX_SECONDS = 120;
constexpr double MIN_FREQ = 10;
constexpr double MAX_FREQ = 20000;
constexpr int MAX_REPEAT = 64;

struct Token {
    std::string key;
    std::string value;
};

struct Context {
    double tempo = 120;
    bool tempoSeen = false;
};

std::vector<std::string> SplitWords(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
            ++i;
        }
        if (quoted) {
            error = "unterminated quote";
            return {};
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Seconds, or beats at the recipe's tempo when the number ends in 'b'.
std::optional<double> ParseTime(std::string_view text, const Context& ctx, std::string& error) {
    if (!text.empty() && text.back() == 'b') {
        if (!ctx.tempoSeen) {
            error = "a time in beats needs a 'tempo' line before it";
            return std::nullopt;
        }
        auto beats = ParseNumber(text.substr(0, text.size() - 1));
        if (!beats) return std::nullopt;
        return *beats * 60.0 / ctx.tempo;
    }
    return ParseNumber(text);
}

std::optional<double> ParseFrequency(std::string_view text) {
    if (auto note = NoteFrequency(text)) return note;
    return ParseNumber(text);
}

bool InRange(double value, double low, double high) {
    return value >= low && value <= high;
}

std::optional<std::vector<Partial>> ParsePartials(std::string_view text) {
    std::vector<Partial> partials;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        Partial partial;
        double* fields[] = {&partial.ratio, &partial.amp, &partial.decayScale};
        size_t fieldStart = 0;
        for (int f = 0; f < 3 && fieldStart <= item.size(); ++f) {
            size_t colon = item.find(':', fieldStart);
            auto number = ParseNumber(item.substr(
                fieldStart, colon == std::string_view::npos ? std::string_view::npos : colon - fieldStart));
            if (!number || *number < 0) return std::nullopt;
            *fields[f] = *number;
            if (colon == std::string_view::npos) break;
            fieldStart = colon + 1;
        }
        if (partial.ratio <= 0) return std::nullopt;
        partials.push_back(partial);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return partials;
}

// Applies one key=value to a voice; returns an error text or the empty string.
std::string ApplyVoiceKey(Voice& voice, const Token& token, const Context& ctx) {
    const std::string& k = token.key;
    const std::string& v = token.value;
    std::string error;
    auto number = [&](double low, double high, double& out) -> std::string {
        auto value = ParseNumber(v);
        if (!value || !InRange(*value, low, high))
            return k + " wants a number in [" + std::to_string(low) + ", " + std::to_string(high) + "]";
        out = *value;
        return {};
    };
    auto frequency = [&](double& out) -> std::string {
        auto value = ParseFrequency(v);
        if (!value || !InRange(*value, MIN_FREQ, MAX_FREQ))
            return k + " wants a note name or a frequency in Hz";
        out = *value;
        return {};
    };
    auto time = [&](double low, double& out) -> std::string {
        auto value = ParseTime(v, ctx, error);
        if (!error.empty()) return error;
        if (!value || !InRange(*value, low, MAX_SECONDS))
            return k + " wants a time in seconds (or beats with 'b')";
        out = *value;
        return {};
    };

    if (k == "wave") {
        static const std::map<std::string, Wave> WAVES = {
            {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw}};
        auto it = WAVES.find(v);
        if (it == WAVES.end()) return "wave is one of sine, triangle, square, saw";
        voice.wave = it->second;
        return {};
    }
    if (k == "at") return time(0, voice.at);
    if (k == "dur") return time(0.0005, voice.dur);
    if (k == "freq") return frequency(voice.freq);
    if (k == "to") return frequency(voice.freqTo);
    if (k == "amp") return number(0, 4, voice.amp);
    if (k == "attack") return number(0, 30, voice.env.attack);
    if (k == "decay") return number(0.0005, 60, voice.env.decay);
    if (k == "sustain") return number(0, 1, voice.env.sustain);
    if (k == "release") return number(0, 30, voice.env.release);
    if (k == "lp") return frequency(voice.filter.lowPass);
    if (k == "lp_to") return frequency(voice.filter.lowPassTo);
    if (k == "hp") return frequency(voice.filter.highPass);
    if (k == "bp") return frequency(voice.filter.bandPass);
    if (k == "q") return number(0.1, 40, voice.filter.q);
    if (k == "ring") return number(0.5, 0.99999, voice.ring);
    if (k == "seed") {
        double seed = 0;
        if (auto e = number(1, 4294967295.0, seed); !e.empty()) return e;
        voice.seed = static_cast<uint32_t>(seed);
        return {};
    }
    if (k == "partials") {
        auto partials = ParsePartials(v);
        if (!partials) return "partials wants ratio:amp[:decayScale] items separated by commas";
        voice.partials = *partials;
        return {};
    }
    if (k == "vibrato") {
        size_t colon = v.find(':');
        auto rate = ParseNumber(std::string_view(v).substr(0, colon));
        auto depth = colon == std::string::npos ? std::optional<double>()
                                                : ParseNumber(std::string_view(v).substr(colon + 1));
        if (!rate || !depth || !InRange(*rate, 0, 50) || !InRange(*depth, 0, 0.5))
            return "vibrato wants rate:depth, such as 5:0.01";
        voice.vibratoRate = *rate;
        voice.vibratoDepth = *depth;
        return {};
    }
    return "unknown key '" + k + "'";
}

std::optional<std::vector<Token>> ParseTokens(const std::vector<std::string>& words, std::string& error) {
    std::vector<Token> tokens;
    for (size_t i = 1; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "expected key=value, got '" + words[i] + "'";
            return std::nullopt;
        }
        tokens.push_back({words[i].substr(0, eq), words[i].substr(eq + 1)});
    }
    return tokens;
}

std::string ParseVoiceLine(VoiceKind kind, const std::vector<Token>& tokens, const Context& ctx,
                           Recipe& recipe) {
    Voice voice;
    voice.kind = kind;
    voice.seed = static_cast<uint32_t>(recipe.voices.size() * 7919 + 1);
    for (const Token& token : tokens)
        if (auto error = ApplyVoiceKey(voice, token, ctx); !error.empty()) return error;
    recipe.voices.push_back(voice);
    return {};
}

// notes voice=pluck at=0b seq="C4:1 E4+G4:2 -:1" gate=0.9 repeat=2 ...voice keys
std::string ParseNotesLine(const std::vector<Token>& tokens, const Context& ctx, Recipe& recipe) {
    Voice base;
    std::string seq;
    double gate = 0.9;
    int repeat = 1;
    for (const Token& token : tokens) {
        if (token.key == "voice") {
            if (token.value == "tone")
                base.kind = VoiceKind::Tone;
            else if (token.value == "pluck")
                base.kind = VoiceKind::Pluck;
            else
                return "voice is tone or pluck";
        } else if (token.key == "seq") {
            seq = token.value;
        } else if (token.key == "gate") {
            auto value = ParseNumber(token.value);
            if (!value || !InRange(*value, 0.05, 4))
                return "gate wants a fraction of the note length in [0.05, 4]";
            gate = *value;
        } else if (token.key == "repeat") {
            auto value = ParseNumber(token.value);
            if (!value || !InRange(*value, 1, MAX_REPEAT) || *value != std::floor(*value))
                return "repeat wants a whole count";
            repeat = static_cast<int>(*value);
        } else if (auto error = ApplyVoiceKey(base, token, ctx); !error.empty()) {
            return error;
        }
    }
    if (seq.empty()) return "notes needs seq=\"...\"";

    double beat = 60.0 / ctx.tempo;
    double cursor = base.at;
    std::string dummy;
    for (int r = 0; r < repeat; ++r) {
        for (const std::string& item : SplitWords(seq, dummy)) {
            size_t colon = item.find(':');
            double beats = 1;
            if (colon != std::string::npos) {
                auto value = ParseNumber(std::string_view(item).substr(colon + 1));
                if (!value || !InRange(*value, 0.01, 64)) return "note length in '" + item + "' wants beats";
                beats = *value;
            }
            std::string pitches = item.substr(0, colon);
            if (pitches != "-") {
                size_t start = 0;
                while (start <= pitches.size()) {
                    size_t plus = pitches.find('+', start);
                    std::string name =
                        pitches.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
                    auto freq = NoteFrequency(name);
                    if (!freq) return "'" + name + "' is not a note name";
                    Voice voice = base;
                    voice.at = cursor;
                    voice.dur = beats * beat * gate;
                    voice.freq = *freq;
                    voice.seed = static_cast<uint32_t>(recipe.voices.size() * 7919 + 1);
                    recipe.voices.push_back(voice);
                    if (plus == std::string::npos) break;
                    start = plus + 1;
                }
            }
            cursor += beats * beat;
            if (cursor > MAX_SECONDS)
                return "the sequence runs past " + std::to_string(int(MAX_SECONDS)) + " s";
        }
    }
    return {};
}

std::string ParseSettingLine(const std::vector<std::string>& words, Context& ctx, Recipe& recipe) {
    const std::string& keyword = words[0];
    if (keyword == "echo") {
        std::string error;
        auto tokens = ParseTokens(words, error);
        if (!tokens) return error;
        for (const Token& token : *tokens) {
            auto value = ParseNumber(token.value);
            if (token.key == "time" && value && InRange(*value, 0.001, 4))
                recipe.echo.time = *value;
            else if (token.key == "feedback" && value && InRange(*value, 0, 0.95))
                recipe.echo.feedback = *value;
            else if (token.key == "mix" && value && InRange(*value, 0, 1))
                recipe.echo.mix = *value;
            else
                return "echo takes time=(0.001-4) feedback=(0-0.95) mix=(0-1)";
        }
        return {};
    }
    if (words.size() != 2) return "'" + keyword + "' takes one value";
    const std::string& v = words[1];
    if (keyword == "loop") {
        if (v != "on" && v != "off") return "loop is on or off";
        recipe.loop = v == "on";
        return {};
    }
    auto value = ParseNumber(v);
    if (keyword == "tempo") {
        if (!value || !InRange(*value, 20, 400)) return "tempo wants beats per minute in [20, 400]";
        ctx.tempo = recipe.tempo = *value;
        ctx.tempoSeen = true;
        return {};
    }
    if (keyword == "peak") {
        if (!value || !InRange(*value, 0.05, 1)) return "peak wants a level in [0.05, 1]";
        recipe.peak = *value;
        return {};
    }
    if (keyword == "length") {
        std::string error;
        auto time = ParseTime(v, ctx, error);
        if (!error.empty()) return error;
        if (!time || !InRange(*time, 0.01, MAX_SECONDS)) return "length wants seconds (or beats with 'b')";
        recipe.length = *time;
        return {};
    }
    return "unknown line '" + keyword + "'";
}

}  // namespace

std::optional<double> NoteFrequency(std::string_view name) {
    static constexpr int OFFSETS[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = OFFSETS[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    int octave = 0;
    auto [end, ec] = std::from_chars(name.data() + i, name.data() + name.size(), octave);
    if (ec != std::errc() || end != name.data() + name.size() || octave < 0 || octave > 9)
        return std::nullopt;
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

ParseResult ParseRecipe(std::string_view text) {
    Recipe recipe;
    Context ctx;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t newline = text.find('\n', start);
        std::string_view line =
            text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        start = newline == std::string_view::npos ? text.size() : newline + 1;
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string error;
        std::vector<std::string> words = SplitWords(line, error);
        if (error.empty() && !words.empty()) {
            const std::string& keyword = words[0];
            if (keyword == "tone" || keyword == "noise" || keyword == "pluck" || keyword == "notes") {
                if (auto tokens = ParseTokens(words, error)) {
                    if (keyword == "notes")
                        error = ParseNotesLine(*tokens, ctx, recipe);
                    else
                        error = ParseVoiceLine(keyword == "tone"    ? VoiceKind::Tone
                                               : keyword == "noise" ? VoiceKind::Noise
                                                                    : VoiceKind::Pluck,
                                               *tokens, ctx, recipe);
                }
            } else {
                error = ParseSettingLine(words, ctx, recipe);
            }
        }
        if (!error.empty()) return {std::nullopt, "line " + std::to_string(lineNumber) + ": " + error};
    }
    if (recipe.voices.empty()) return {std::nullopt, "the recipe has no voices"};
    if (recipe.loop && recipe.length <= 0) return {std::nullopt, "a loop needs a 'length'"};
    return {std::move(recipe), {}};
}

}  // namespace synth
