#pragma once

#include <SFML/System/Time.hpp>

#include "definitions.h"
#include "state.h"

// The race screen. Its clock is the time base of every driver timer, and the engine class of the
// series is published here for the computer steering.
class StateRace : public State {
   public:
    static sf::Time currentTime;
    static CCOption ccOption;
    static const sf::Time TIME_BETWEEN_ITEM_CHECKS;
    static const sf::Time WAIT_FOR_PC_LAST_PLACE;
};
