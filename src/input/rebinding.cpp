#include "input/rebinding.h"

namespace {

bool isRaceAction(Key action) { return static_cast<int>(action) <= static_cast<int>(Key::PAUSE); }

// The other action of the same kind as `action` bound, through `bindingOf`, to `binding`.
template <typename Binding, typename Get>
std::optional<Key> sameKindBoundTo(Key action, const Binding& binding, Get bindingOf) {
    for (int k = 0; k < Input::NUM_ACTIONS; k++) {
        const Key other = static_cast<Key>(k);
        if (other != action && Rebinding::sameKind(action, other) && bindingOf(other) == binding) {
            return other;
        }
    }
    return std::nullopt;
}

// Binds through `tryBind` and hands the old binding, when `givable`, to the action of the same
// kind that had the new one, if any.
template <typename Get, typename Set, typename TryBind, typename Givable>
Rebinding::Outcome exchange(Key action, Get get, Set set, TryBind tryBind, Givable givable) {
    const auto old = get(action);
    Rebinding::Outcome outcome;
    outcome.bound = tryBind();
    if (!outcome.bound || !givable(old)) return outcome;
    const auto now = get(action);
    if (now == old) return outcome;
    outcome.exchangedWith = sameKindBoundTo(action, now, get);
    if (outcome.exchangedWith) set(*outcome.exchangedWith, old);
    return outcome;
}

}  // namespace

bool Rebinding::sameKind(Key a, Key b) { return isRaceAction(a) == isRaceAction(b); }

// Keys are exchanged in one move: the lock test must see both actions' new keys, or giving
// accept the cancel key would be refused though cancel then takes accept's old key.
Rebinding::Outcome Rebinding::bindKey(Key action, sf::Keyboard::Key code) {
    Outcome outcome;
    if (code != Input::get(action)) {
        outcome.exchangedWith = sameKindBoundTo(action, code, [](Key a) { return Input::get(a); });
    }
    outcome.bound = Input::tryRebind(action, code, outcome.exchangedWith);
    if (!outcome.bound) outcome.exchangedWith.reset();
    return outcome;
}

Rebinding::Outcome Rebinding::bindPad(Key action, const sf::Event& event) {
    return exchange(
        action, [](Key a) { return Input::getPad(a); },
        [](Key a, PadButton button) { Input::setPad(a, button); },
        [&] { return Input::tryRebindPad(action, event); },
        [](PadButton button) { return button != PadButton::NONE; });
}
