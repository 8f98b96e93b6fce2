#pragma once

// The game's first frames run through the splash before the first screen comes.

#include <SFML/System/Time.hpp>

#include "app/game.h"
#include "states/initload.h"

namespace splash {

// Runs frames (one at 1 ms, then every half second) until the bottom state has pushed the
// first screen, as the splash does at StateInitLoad::END_TIME. Returns the last clock reading:
// later frames of the test continue from it.
inline sf::Time runThrough(Game& game) {
    const sf::Time frame = sf::milliseconds(500);
    const sf::Time limit = StateInitLoad::END_TIME + sf::seconds(1.0f);
    sf::Time clock = sf::milliseconds(1);
    game.runFrame(clock);
    while (game.getStackSize() == 1 && clock < limit) {
        clock += frame;
        game.runFrame(clock);
    }
    return clock;
}

}  // namespace splash
