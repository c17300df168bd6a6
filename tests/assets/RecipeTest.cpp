#include "assets/sound/synth/Recipe.h"

#include <gtest/gtest.h>

namespace synth {
namespace {

TEST(NoteFrequency, KnownPitches) {
    struct Case {
        const char* name;
        double hz;
    };
    const Case cases[] = {{"A4", 440.0},    {"C4", 261.626}, {"C#5", 554.365},
                          {"Eb3", 155.563}, {"A0", 27.5},    {"B8", 7902.13}};
    for (const Case& c : cases) {
        auto hz = NoteFrequency(c.name);
        ASSERT_TRUE(hz) << c.name;
        EXPECT_NEAR(*hz, c.hz, 0.01) << c.name;
    }
    for (const char* bad : {"", "A", "H4", "a4", "C#", "C10", "C-1", "C4x", "Cb"})
        EXPECT_FALSE(NoteFrequency(bad)) << bad;
}

TEST(ParseRecipe, VoiceLineReadsEveryKey) {
    auto parsed = ParseRecipe(
        "# comment\n"
        "tempo 60\n"
        "tone wave=saw at=2b dur=0.5 freq=A4 to=880 amp=0.3 attack=0.01 decay=0.2 sustain=0.4 release=0.3"
        " lp=1000 lp_to=200 hp=50 q=2 vibrato=5:0.01 partials=2:0.5,3.5:0.25:2  # trailing comment\r\n");
    ASSERT_TRUE(parsed.recipe) << parsed.error;
    ASSERT_EQ(parsed.recipe->voices.size(), 1u);
    const Voice& v = parsed.recipe->voices[0];
    EXPECT_EQ(v.wave, Wave::Saw);
    EXPECT_DOUBLE_EQ(v.at, 2.0);  // two beats at 60 bpm
    EXPECT_DOUBLE_EQ(v.freq, 440.0);
    EXPECT_DOUBLE_EQ(v.freqTo, 880.0);
    EXPECT_DOUBLE_EQ(v.env.sustain, 0.4);
    EXPECT_DOUBLE_EQ(v.filter.lowPassTo, 200.0);
    EXPECT_DOUBLE_EQ(v.vibratoDepth, 0.01);
    ASSERT_EQ(v.partials.size(), 2u);
    EXPECT_DOUBLE_EQ(v.partials[1].ratio, 3.5);
    EXPECT_DOUBLE_EQ(v.partials[1].decayScale, 2.0);
    EXPECT_DOUBLE_EQ(v.partials[0].decayScale, 1.0);
}

TEST(ParseRecipe, NotesExpandChordsRestsAndRepeats) {
    auto parsed = ParseRecipe(
        "tempo 120\nnotes voice=pluck at=1b gate=0.5 seq=\"C4:1 -:0.5 E4+G4:2\" repeat=2 amp=0.2\n");
    ASSERT_TRUE(parsed.recipe) << parsed.error;
    const auto& voices = parsed.recipe->voices;
    ASSERT_EQ(voices.size(), 6u);  // one note and a two-note chord, twice
    EXPECT_EQ(voices[0].kind, VoiceKind::Pluck);
    EXPECT_DOUBLE_EQ(voices[0].at, 0.5);
    EXPECT_DOUBLE_EQ(voices[0].dur, 0.25);  // one beat of 0.5 s, half held
    EXPECT_DOUBLE_EQ(voices[1].at, 1.25);   // after the note and the half-beat rest
    EXPECT_DOUBLE_EQ(voices[2].at, 1.25);
    EXPECT_NE(voices[1].freq, voices[2].freq);
    EXPECT_DOUBLE_EQ(voices[3].at, 2.25);  // second time round: 3.5 beats later
    EXPECT_DOUBLE_EQ(voices[3].amp, 0.2);
    EXPECT_NE(voices[0].seed, voices[3].seed);  // each note its own noise
}

TEST(ParseRecipe, Settings) {
    auto parsed =
        ParseRecipe("tempo 90\nlength 8b\nloop on\npeak 0.5\necho time=0.3 feedback=0.4 mix=0.2\ntone\n");
    ASSERT_TRUE(parsed.recipe) << parsed.error;
    const Recipe& r = *parsed.recipe;
    EXPECT_NEAR(r.length, 8 * 60.0 / 90, 1e-12);
    EXPECT_TRUE(r.loop);
    EXPECT_DOUBLE_EQ(r.peak, 0.5);
    EXPECT_DOUBLE_EQ(r.echo.feedback, 0.4);
}

TEST(ParseRecipe, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"tone\nton freq=1\n", "line 2: unknown line 'ton'"},
        {"tone frq=440\n", "line 1: unknown key 'frq'"},
        {"tone wave=sqare\n", "line 1: wave is one of"},
        {"tone freq=H4\n", "line 1: freq wants a note name"},
        {"tone freq=5\n", "line 1: freq wants a note name"},
        {"tone freq=nan\n", "line 1: freq wants"},
        {"tone at=2b\n", "line 1: a time in beats needs a 'tempo' line"},
        {"tone dur=0\n", "line 1: dur wants a time"},
        {"tone dur=1000\n", "line 1: dur wants a time"},
        {"tone amp=-1\n", "line 1: amp wants a number"},
        {"tone partials=2:x\n", "line 1: partials wants"},
        {"tone vibrato=5\n", "line 1: vibrato wants rate:depth"},
        {"tone 440\n", "line 1: expected key=value"},
        {"notes seq=\"C4 E4\n", "line 1: unterminated quote"},
        {"notes amp=0.1\n", "line 1: notes needs seq="},
        {"notes seq=\"C4:1 X4:1\"\n", "line 1: 'X4' is not a note name"},
        {"notes seq=\"C4:0\"\n", "line 1: note length in 'C4:0' wants beats"},
        {"notes seq=\"C4:60\" repeat=64\n", "line 1: the sequence runs past"},
        {"notes seq=\"C4\" repeat=1.5\n", "line 1: repeat wants a whole count"},
        {"tempo fast\n", "line 1: tempo wants"},
        {"peak 2\n", "line 1: peak wants"},
        {"loop yes\n", "line 1: loop is on or off"},
        {"echo feedback=1\n", "line 1: echo takes"},
        {"length\n", "line 1: 'length' takes one value"},
        {"# nothing but a comment\n", "the recipe has no voices"},
        {"loop on\ntone\n", "a loop needs a 'length'"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseRecipe(c.text);
        EXPECT_FALSE(parsed.recipe) << c.text;
        EXPECT_NE(parsed.error.find(c.expected), std::string::npos) << c.text << " gave: " << parsed.error;
    }
}

}  // namespace
}  // namespace synth
