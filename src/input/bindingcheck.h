#pragma once

#include <SFML/Window/Keyboard.hpp>

#include <array>
#include <string>
#include <vector>

#include "input/input.h"

// Key bindings that would lock the player in. Any real key may be bound to any action, and
// several actions may share a key (the defaults do: pause and cancel are both Escape), but not
// in these ways:
// - No action on the full-screen key: the game takes that key for itself before any screen
//   sees it, so the action could never be pressed.
// - Accept, cancel and the four menu directions on six different keys. A menu reads one meaning
//   of a key press, so two of these on one key leave every menu without one of them: without a
//   way back, or (the exit question needs left and accept) without a way out of the game.
// - Pause on none of the keys the kart is driven with (accelerate, brake, drift, left, right,
//   and rescue, held for a second): the race would pause whenever the kart moved, and could
//   never be finished.
// With two players, each player's keys keep these rules, and neither player's pause is on a key
// the other drives with (the race would pause whenever that player drove).
// A set of bindings that breaks a rule is mended by putting every action involved back on its
// default key (the defaults keep every rule), again until no rule is broken.
namespace BindingCheck {

using Bindings = std::array<sf::Keyboard::Key, Input::NUM_ACTIONS>;

// One broken rule: two actions on one key (or one action, `first` and `second` alike, on the
// full-screen key).
struct Clash {
    Key first;
    Key second;
};

// Every broken rule, in action order; none when the bindings are safe.
std::vector<Clash> clashes(const Bindings& bindings);
// The rules broken between two players' keys: each clash is the pause of the player in
// `first` on a key the other drives with (`second`, the other's driving action). The clashes
// of player 1's pause come first.
struct PlayersClash {
    std::size_t pausingPlayer;
    Clash clash;
};
std::vector<PlayersClash> clashesBetween(const Bindings& player1, const Bindings& player2);

// What repair() did: the rules broken at first, the actions put back on their default keys,
// and (player 2's only) the actions moved to a key nobody uses.
struct Repair {
    std::vector<Clash> found;
    std::vector<Key> reset;
    std::vector<Key> moved;
};

Repair repair(Bindings& bindings, const Bindings& defaults);
// Player 2's keys mended, once each player's own are: first by the rules of one player's keys,
// then the actions of player 2 in a clash between the players go back to their defaults
// (player 2's defaults share no key with player 1's), again until none is left. Player 1 may
// have taken one of player 2's default keys (a settings file that drives with P, player 2's
// pause): an action of player 2 still in a clash then moves to a key neither player uses.
Repair repairSecond(const Bindings& player1, Bindings& player2, const Bindings& defaults2);

// "cancel and accept both on enter", "pause on f11, the full-screen key".
std::string describe(const Clash& clash, const Bindings& bindings);

}  // namespace BindingCheck
