/*
 * Latches one fresh press of an action between watch() and take(), which reads it once.
 */
#include "input/earlypress.h"

void EarlyPress::watch() {
    watching = true;
    // A key that is already up needs no release first: its next press counts.
    keyUp = !Input::held(action);
    pressedEarly = false;
}

void EarlyPress::see(const sf::Event& event) {
    if (!watching) return;
    if (Input::released(event, action)) {
        keyUp = true;
    } else if (Input::pressed(event, action) && keyUp) {
        pressedEarly = true;
        keyUp = false;
    }
}

bool EarlyPress::take() {
    const bool pressed = watching && pressedEarly;
    watching = false;
    pressedEarly = false;
    return pressed;
}
