#pragma once

#include <SFML/Window/Event.hpp>

#include <array>
#include <cstddef>
#include <vector>

#include "input/input.h"

// Key presses made while a screen fades or a panel changes, for the screen that comes: a
// player who knows the menus does not wait for every fade, and their keys must not be lost.
// A key held down since the watch began (the very key that started the fade, repeating while
// held) does not count until it has been let go: it belongs to the screen before.
//
// Only the menus' keys are kept (accept, cancel, the four directions and accelerate, of either
// player, from the keyboard or a pad), at most MOST_KEPT of them, the earliest first.
class KeysAhead {
   public:
    static constexpr std::size_t MOST_KEPT = 4;

    // Starts watching from now, forgetting any earlier press.
    void watch();
    // A window event while watching (anything else is ignored).
    void see(const sf::Event& event);
    // The presses kept since the watch began, in order; the watch ends.
    std::vector<sf::Event> take();
    // Keeps presses already counted (by the screen before) ahead of any to come.
    void keep(const std::vector<sf::Event>& presses);
    bool isWatching() const { return watching; }

   private:
    static constexpr std::size_t MENU_KEYS = 7;
    static const std::array<Key, MENU_KEYS> KEYS;

    // Which menu key of which player the event is, pressed or released.
    bool matches(const sf::Event& event, bool pressed, std::size_t player, std::size_t key) const;

    bool watching = false;
    // Held when the watch began and not let go since, per player and key.
    std::array<std::array<bool, MENU_KEYS>, Input::NUM_PLAYERS> stillHeld{};
    std::vector<sf::Event> kept;
};
