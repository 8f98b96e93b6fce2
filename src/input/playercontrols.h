#pragma once

#include <SFML/Window/Event.hpp>

#include <cstddef>

#include "entities/kartcommand.h"
#include "input/input.h"

// The player's kart command, read once per fixed step: the actions held (keys and pads, as the
// step begins) and the presses and releases of the one-shot actions (items and the hop) that
// came as window events since the step before. The race screen notes every event and takes
// one command per step; the kart then acts on the command alone. Each player's controls read
// that player's keys and pads (see Input): player 1 alone reads every pad, as always.
class PlayerControls {
   public:
    explicit PlayerControls(std::size_t player = Input::PLAYER_1,
                            Input::Pads pads = Input::Pads::ALL)
        : player(player), pads(pads) {}

    // Notes a press or release of the drift or item keys.
    void note(const sf::Event& event);
    // The command for the step about to run; the presses and releases noted go with it.
    KartCommand take();
    // Forgets the presses and releases noted.
    void clear() { pending = KartCommand(); }

    // Only what is held now: the revving on the grid, and the turn keys every kart follows in
    // a race nobody plays. The first is player 1's with every pad.
    static KartCommand held();
    KartCommand heldNow() const;

    std::size_t getPlayer() const { return player; }

   private:
    std::size_t player;
    Input::Pads pads;
    // Presses and releases since the last step (its held actions are never used).
    KartCommand pending;
};
