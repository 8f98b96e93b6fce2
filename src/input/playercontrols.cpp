#include "input/playercontrols.h"

#include <array>
#include <utility>

#include "input/input.h"

namespace {
// The game's actions that drive a kart, and their bits in a command.
const std::array<std::pair<Key, KartCommand::Action>, 8> KART_ACTIONS = {{
    {Key::ACCELERATE, KartCommand::ACCELERATE},
    {Key::BRAKE, KartCommand::BRAKE},
    {Key::DRIFT, KartCommand::DRIFT},
    {Key::TURN_LEFT, KartCommand::TURN_LEFT},
    {Key::TURN_RIGHT, KartCommand::TURN_RIGHT},
    {Key::ITEM_FRONT, KartCommand::ITEM_FRONT},
    {Key::ITEM_BACK, KartCommand::ITEM_BACK},
    {Key::RESCUE, KartCommand::RESCUE},
}};

// The actions whose presses count: key repeat included, as a held item key uses the next item
// as soon as it may.
const std::array<std::pair<Key, KartCommand::Action>, 3> ONE_SHOT_ACTIONS = {{
    {Key::DRIFT, KartCommand::DRIFT},
    {Key::ITEM_FRONT, KartCommand::ITEM_FRONT},
    {Key::ITEM_BACK, KartCommand::ITEM_BACK},
}};
}  // namespace

void PlayerControls::note(const sf::Event& event) {
    for (const auto& [key, action] : ONE_SHOT_ACTIONS) {
        if (Input::pressed(event, key, player, pads)) pending.press(action);
        if (Input::released(event, key, player, pads)) pending.release(action);
    }
}

KartCommand PlayerControls::take() {
    KartCommand command = heldNow();
    command.pressed = pending.pressed;
    command.released = pending.released;
    clear();
    return command;
}

KartCommand PlayerControls::held() { return PlayerControls().heldNow(); }

KartCommand PlayerControls::heldNow() const {
    KartCommand command;
    for (const auto& [key, action] : KART_ACTIONS) {
        if (Input::held(key, player, pads)) command.hold(action);
    }
    return command;
}
