#pragma once
// Renders one voice of a recipe, from its start to the end of its release.

#include "assets/sound/synth/Recipe.h"

#include <vector>

namespace synth {

constexpr int SAMPLE_RATE = 44100;

std::vector<float> RenderVoice(const Voice& voice, int rate = SAMPLE_RATE);

// Envelope level at time t seconds after the voice started.
double EnvelopeLevel(const Envelope& env, double dur, double t);

}  // namespace synth
