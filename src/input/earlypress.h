#pragma once

#include <SFML/Window/Event.hpp>

#include "input/input.h"

// A press of one action made before the screen that answers it is up: while one screen fades
// out and the next is being set up, the screens in between hand each event on to it, and the
// next screen asks whether a press came. A key held down since the watch began (the very key
// that closed the screen before, repeating while held) does not count: it must be let go and
// pressed again.
class EarlyPress {
   public:
    explicit EarlyPress(Key action) : action(action) {}

    // Starts watching from now, forgetting any earlier press.
    void watch();
    // An event while watching.
    void see(const sf::Event& event);
    // Whether a press came since the watch began; the watch ends.
    bool take();

   private:
    Key action;
    bool watching = false;
    bool keyUp = false;
    bool pressedEarly = false;
};
