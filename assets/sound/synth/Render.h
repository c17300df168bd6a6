#pragma once
// Mixes every voice of a recipe into one mono track, applies the echo and
// scales the result to the recipe's peak level.

#include "assets/sound/synth/Recipe.h"
#include "assets/sound/synth/Voice.h"

#include <vector>

namespace synth {

std::vector<float> RenderRecipe(const Recipe& recipe, int rate = SAMPLE_RATE);

}  // namespace synth
