#pragma once

#include <string>
#include <vector>

#include "synth.h"

namespace assetgen {

// One sound effect of the game: its file under assets/sfx and how it is made.
struct EffectRecipe {
    std::string file;
    bool looped;  // the game plays it on a loop, so its end must run into its start
    synth::Samples (*make)();
};

const std::vector<EffectRecipe>& effectRecipes();

}  // namespace assetgen
