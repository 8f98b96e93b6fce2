/*
 * Holds menu presses back while one screen gives way to another. watch() empties the store and
 * notes which keys are already down, see() sorts each event against those notes, and take() hands
 * the store over and stops the watch. Since watch() empties the store, presses passed to keep()
 * must go in after it, not before.
 */
#include "input/keysahead.h"

const std::array<Key, KeysAhead::MENU_KEYS> KeysAhead::KEYS = {
    Key::ACCEPT,    Key::CANCEL,     Key::MENU_UP,   Key::MENU_DOWN,
    Key::MENU_LEFT, Key::MENU_RIGHT, Key::ACCELERATE};

void KeysAhead::watch() {
    watching = true;
    kept.clear();
    for (std::size_t player = 0; player < Input::NUM_PLAYERS; player++) {
        for (std::size_t key = 0; key < MENU_KEYS; key++) {
            stillHeld[player][key] = Input::held(KEYS[key], player, Input::Pads::ALL);
        }
    }
}

bool KeysAhead::matches(const sf::Event& event, bool pressed, std::size_t player,
                        std::size_t key) const {
    return pressed ? Input::pressed(event, KEYS[key], player, Input::Pads::ALL)
                   : Input::released(event, KEYS[key], player, Input::Pads::ALL);
}

void KeysAhead::see(const sf::Event& event) {
    if (!watching) return;
    bool counts = false;
    for (std::size_t player = 0; player < Input::NUM_PLAYERS; player++) {
        for (std::size_t key = 0; key < MENU_KEYS; key++) {
            if (matches(event, false, player, key)) stillHeld[player][key] = false;
            // One event may match several keys or both players, as every pad counts for both here,
            // so a flag is set and the event stored once below.
            if (matches(event, true, player, key) && !stillHeld[player][key]) counts = true;
        }
    }
    if (counts && kept.size() < MOST_KEPT) kept.push_back(event);
}

std::vector<sf::Event> KeysAhead::take() {
    watching = false;
    std::vector<sf::Event> presses;
    presses.swap(kept);
    return presses;
}

void KeysAhead::keep(const std::vector<sf::Event>& presses) {
    for (const sf::Event& press : presses) {
        if (kept.size() < MOST_KEPT) kept.push_back(press);
    }
}
