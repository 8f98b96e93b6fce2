#pragma once

// Key presses for the menu tests, and scripts of them played frame by frame as the game loop
// would: each word is one frame, its key presses (several joined by "+") and then an update of
// one sixtieth of a second. "wait" lets a second go by (enough for any panel change), "idle"
// eleven seconds.

#include <gtest/gtest.h>

#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>

#include <sstream>
#include <string>
#include <utility>

#include "shared/definitions.h"

namespace menuscript {

inline const sf::Time FRAME = FIXED_STEP;

inline sf::Event keyPress(sf::Keyboard::Key code) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{code, false, false, false, false};
    return event;
}

inline sf::Keyboard::Key keyNamed(const std::string& name) {
    static const std::pair<const char*, sf::Keyboard::Key> KEYS[] = {
        {"enter", sf::Keyboard::Enter}, {"esc", sf::Keyboard::Escape},
        {"up", sf::Keyboard::Up},       {"down", sf::Keyboard::Down},
        {"left", sf::Keyboard::Left},   {"right", sf::Keyboard::Right},
        {"x", sf::Keyboard::X},         {"z", sf::Keyboard::Z},
        {"space", sf::Keyboard::Space}, {"comma", sf::Keyboard::Comma}};
    for (const auto& [keyName, code] : KEYS) {
        if (name == keyName) return code;
    }
    ADD_FAILURE() << "unknown key " << name;
    return sf::Keyboard::Unknown;
}

// Target has handleEvent(const sf::Event&) and update(const sf::Time&).
template <typename Target>
void play(Target& target, const std::string& script) {
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        if (word == "wait" || word == "idle") {
            const int frames = word == "wait" ? 60 : 660;
            for (int i = 0; i < frames; i++) target.update(FRAME);
            continue;
        }
        std::istringstream keys(word);
        std::string key;
        while (std::getline(keys, key, '+')) target.handleEvent(keyPress(keyNamed(key)));
        target.update(FRAME);
    }
}

}  // namespace menuscript
