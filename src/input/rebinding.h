#pragma once

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <cstddef>
#include <optional>

#include "input/input.h"

// How the controls menu binds: the action takes the new key (or pad button) and, when another
// action of the same kind already had it (two race actions, or two menu actions, of either
// player), that one takes the action's old key in exchange, so that one key never does two
// things at once in a race or in a menu, and never drives both players' karts. A key may stay
// shared between a race action and a menu action, as the arrows and Escape are by default: a
// race and a menu never read the same key at once. Pad buttons are exchanged within one
// player's bindings, since each player has a pad of their own.
class Rebinding {
   public:
    // Why a key was refused.
    enum class Refusal { NONE, NO_NAME, FULL_SCREEN_KEY, WOULD_LOCK };

    struct Outcome {
        bool bound = false;               // false: the key or event was refused
        std::optional<Key> exchangedWith;  // the action that took the old key
        std::size_t exchangedPlayer = Input::PLAYER_1;  // whose action that is
        Refusal refusal = Refusal::NONE;   // for a refused key press
    };

    // The race actions (accelerate to pause) are one kind, the menu actions the other.
    static bool sameKind(Key a, Key b);
    // A key press: refused as Input::tryRebind refuses it.
    static Outcome bindKey(Key action, sf::Keyboard::Key code,
                           std::size_t player = Input::PLAYER_1);
    // A pad button press: refused as Input::tryRebindPad refuses it. An action that had no
    // button of its own (one the stick steers) gives none away: the other keeps its button.
    static Outcome bindPad(Key action, const sf::Event& event,
                           std::size_t player = Input::PLAYER_1);
};
