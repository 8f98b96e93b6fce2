/*
 * Gives an action a new key or pad button and passes its old one to the action of the same kind
 * that held the new one. bindKey() finds that other action first and lets Input make both changes
 * in one call, while bindPad() binds first and then looks for it. The bindings themselves live in
 * Input, and the result is reported as an Outcome.
 */
#include "input/rebinding.h"

namespace {

// Rescue is numbered 14, after the menu actions, so the range up to PAUSE (7) misses it and it is
// tested by itself.
bool isRaceAction(Key action) {
    return static_cast<int>(action) <= static_cast<int>(Key::PAUSE) || action == Key::RESCUE;
}

// Another action of the same kind as `action` (of any player `candidates` lets in) bound,
// through `bindingOf`, to `binding`; the player's own actions are asked first.
template <typename Binding, typename Get, typename Candidate>
std::optional<Input::PlayerAction> sameKindBoundTo(Input::PlayerAction action,
                                                   const Binding& binding, Get bindingOf,
                                                   Candidate candidates) {
    // For player 2 (index 1) the rounds give (1 + 0) % 2 = 1, then (1 + 1) % 2 = 0.
    for (std::size_t round = 0; round < Input::NUM_PLAYERS; round++) {
        const std::size_t player = (action.player + round) % Input::NUM_PLAYERS;
        if (!candidates(player)) continue;
        for (int k = 0; k < Input::NUM_ACTIONS; k++) {
            const Input::PlayerAction other{player, static_cast<Key>(k)};
            if (other != action && Rebinding::sameKind(action.action, other.action) &&
                bindingOf(other) == binding) {
                return other;
            }
        }
    }
    return std::nullopt;
}

Rebinding::Outcome outcomeOf(bool bound, const std::optional<Input::PlayerAction>& taker) {
    Rebinding::Outcome outcome;
    outcome.bound = bound;
    if (bound && taker) {
        outcome.exchangedWith = taker->action;
        outcome.exchangedPlayer = taker->player;
    }
    return outcome;
}

sf::Keyboard::Key keyOf(const Input::PlayerAction& a) { return Input::get(a.action, a.player); }
PadButton padOf(const Input::PlayerAction& a) { return Input::getPad(a.action, a.player); }

}  // namespace

bool Rebinding::sameKind(Key a, Key b) { return isRaceAction(a) == isRaceAction(b); }

// Keys are exchanged in one move: the lock test must see both actions' new keys, or giving
// accept the cancel key would be refused though cancel then takes accept's old key.
Rebinding::Outcome Rebinding::bindKey(Key action, sf::Keyboard::Key code, std::size_t player) {
    const Input::PlayerAction own{player, action};
    std::optional<Input::PlayerAction> taker;
    // An action given the key it already has would have only that same key to hand on, so no
    // exchange is looked for or reported.
    if (code != Input::get(action, player)) {
        taker = sameKindBoundTo(own, code, keyOf, [](std::size_t) { return true; });
    }
    Outcome outcome = outcomeOf(Input::tryRebind(own, code, taker), taker);
    if (!outcome.bound) {
        // Input only answers yes or no, so the reason is worked out here: WOULD_LOCK is what
        // remains once the other two are ruled out.
        outcome.refusal = Input::getKeyCodeName(code) == Input::getKeyCodeName(sf::Keyboard::Unknown)
                              ? Refusal::NO_NAME
                          : code == Input::FULLSCREEN_KEY ? Refusal::FULL_SCREEN_KEY
                                                          : Refusal::WOULD_LOCK;
    }
    return outcome;
}

Rebinding::Outcome Rebinding::bindPad(Key action, const sf::Event& event, std::size_t player) {
    const Input::PlayerAction own{player, action};
    const PadButton old = Input::getPad(action, player);
    if (!Input::tryRebindPad(action, event, player)) return outcomeOf(false, std::nullopt);
    const PadButton now = Input::getPad(action, player);
    if (old == PadButton::NONE || now == old) return outcomeOf(true, std::nullopt);
    // The action already has its new button by now, but the search skips the action itself, so
    // only another holder is found.
    const auto taker =
        sameKindBoundTo(own, now, padOf, [player](std::size_t p) { return p == player; });
    if (taker) Input::setPad(taker->action, old, taker->player);
    return outcomeOf(true, taker);
}
