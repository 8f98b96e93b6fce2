#pragma once

#include <SFML/Window/Event.hpp>

#include "entities/kartcommand.h"

// The player's kart command, read once per fixed step: the actions held (keys and pads, as the
// step begins) and the presses and releases of the one-shot actions (items and the hop) that
// came as window events since the step before. The race screen notes every event and takes
// one command per step; the kart then acts on the command alone.
class PlayerControls {
   public:
    // Notes a press or release of the drift or item keys.
    void note(const sf::Event& event);
    // The command for the step about to run; the presses and releases noted go with it.
    KartCommand take();
    // Forgets the presses and releases noted.
    void clear() { pending = KartCommand(); }

    // Only what is held now: the revving on the grid, and the turn keys every kart follows in
    // a race nobody plays.
    static KartCommand held();

   private:
    // Presses and releases since the last step (its held actions are never used).
    KartCommand pending;
};
