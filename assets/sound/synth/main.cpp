// gomoku-synth RECIPE OUT.wav: renders one sound recipe into a WAV file.

#include "assets/sound/synth/Recipe.h"
#include "assets/sound/synth/Render.h"
#include "assets/sound/synth/Wav.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RECIPE OUT.wav\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    synth::ParseResult parsed = synth::ParseRecipe(text.str());
    if (!parsed.recipe) {
        std::fprintf(stderr, "%s: %s\n", argv[1], parsed.error.c_str());
        return 1;
    }
    std::vector<float> track = synth::RenderRecipe(*parsed.recipe);
    if (!synth::WriteFile(argv[2], synth::EncodeWav(track, synth::SAMPLE_RATE))) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
