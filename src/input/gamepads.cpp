/*
 * Offers gamepads in two ways: as present state, polled through state() and the queries built on
 * it, and as events, which translate() passes on with stick and d-pad moves added as presses of
 * numbered direction buttons. For the events it tracks the buttons and axis sides held on each
 * pad, so that it can tell a change from a repeat and release everything when a pad comes or goes.
 * It therefore has to see the joystick events that arrive without focus too.
 */
#include "input/gamepads.h"

#include <cmath>

namespace {

using Axis = sf::Joystick::Axis;

// The axes a direction reads (stick first, then d-pad) and the side it lies on. Both report
// up and left as negative.
struct DirectionAxes {
    Axis stick, pad;
    int side;
};

DirectionAxes axesOf(PadDirection direction) {
    switch (direction) {
        case PadDirection::LEFT: return {sf::Joystick::X, sf::Joystick::PovX, -1};
        case PadDirection::RIGHT: return {sf::Joystick::X, sf::Joystick::PovX, 1};
        case PadDirection::UP: return {sf::Joystick::Y, sf::Joystick::PovY, -1};
        case PadDirection::DOWN: break;
    }
    return {sf::Joystick::Y, sf::Joystick::PovY, 1};
}

// The direction an axis pushed to a side stands for; nothing for axes that steer nothing.
std::optional<PadDirection> directionOfAxis(Axis axis, int side) {
    // Side 0 would count as right or down, so callers pass -1 or 1. PovX with -1 gives LEFT.
    const bool across = axis == sf::Joystick::X || axis == sf::Joystick::PovX;
    const bool along = axis == sf::Joystick::Y || axis == sf::Joystick::PovY;
    if (across) return side < 0 ? PadDirection::LEFT : PadDirection::RIGHT;
    if (along) return side < 0 ? PadDirection::UP : PadDirection::DOWN;
    return std::nullopt;
}

// Multiplying by the side lets one comparison serve both directions: -80 on side -1 becomes 80, on
// side 1 it stays -80. A position exactly at DEAD_ZONE is not pushed.
bool pushed(float position, int side) { return position * static_cast<float>(side) > Gamepads::DEAD_ZONE; }

sf::Event buttonEvent(sf::Event::EventType type, unsigned int id, unsigned int button) {
    sf::Event event{};
    event.type = type;
    event.joystickButton.joystickId = id;
    event.joystickButton.button = button;
    return event;
}

// directionOfButton() undoes this sum, so the enum values must run from 0 without gaps.
unsigned int directionButton(PadDirection direction) {
    return Gamepads::DIRECTION_BUTTON + static_cast<unsigned int>(direction);
}

PadState readRealPad(unsigned int id) {
    PadState pad;
    pad.connected = sf::Joystick::isConnected(id);
    if (!pad.connected) return pad;
    pad.vendorId = sf::Joystick::getIdentification(id).vendorId;
    const unsigned int buttons = sf::Joystick::getButtonCount(id);
    // Bounded by the array as well as by the count the pad reports, which may differ.
    for (unsigned int b = 0; b < buttons && b < pad.buttons.size(); b++) {
        pad.buttons[b] = sf::Joystick::isButtonPressed(id, b);
    }
    for (unsigned int a = 0; a < pad.axes.size(); a++) {
        const auto axis = static_cast<Axis>(a);
        // An axis the pad lacks keeps its default value from PadState.
        if (sf::Joystick::hasAxis(id, axis)) pad.axes[a] = sf::Joystick::getAxisPosition(id, axis);
    }
    return pad;
}

}  // namespace

// Test pads are asked first, so they answer even while real pads are blocked. An id out of range
// gives a default PadState, not an error.
PadState Gamepads::state(unsigned int id) const {
    if (id >= MAX_PADS) return {};
    if (testPads) return (*testPads)[id];
    if (realPadsBlocked) return {};
    return readRealPad(id);
}

// A pad that has been unplugged keeps the family last seen by rememberFamily(). An id out of range
// takes the first branch, which keeps it away from the lastFamilies index.
PadLayout::Family Gamepads::familyOf(unsigned int id) const {
    const PadState pad = state(id);
    if (pad.connected || id >= MAX_PADS) return PadLayout::familyOf(pad.vendorId);
    return lastFamilies[id];
}

bool Gamepads::anyHolds(PadButton button) const {
    for (unsigned int id = 0; id < MAX_PADS; id++) {
        if (padHolds(id, button)) return true;
    }
    return false;
}

bool Gamepads::anyHolds(PadDirection direction) const {
    for (unsigned int id = 0; id < MAX_PADS; id++) {
        if (padHolds(id, direction)) return true;
    }
    return false;
}

bool Gamepads::padHolds(unsigned int id, PadButton button) const {
    const PadState pad = state(id);
    if (!pad.connected) return false;
    // The same button has different numbers on different families, and a layout may have none for
    // it; the next line tests for that before using the number.
    const std::optional<unsigned int> number =
        PadLayout::toNumber(PadLayout::familyOf(pad.vendorId), button);
    return number && *number < pad.buttons.size() && pad.buttons[*number];
}

bool Gamepads::padHolds(unsigned int id, PadDirection direction) const {
    const PadState pad = state(id);
    return pad.connected && holds(pad, direction);
}

// Counts the connected pads with lower ids, from 0: with pads 0 and 3 connected, pad 3 has place 1
// and pad 1 has none.
std::optional<unsigned int> Gamepads::placeOf(unsigned int id) const {
    if (id >= MAX_PADS || !state(id).connected) return std::nullopt;
    unsigned int place = 0;
    for (unsigned int other = 0; other < id; other++) {
        if (state(other).connected) place++;
    }
    return place;
}

// Stick or d-pad is enough. Only the present position counts here, without the memory of the
// previous side that sideOf() uses for events.
bool Gamepads::holds(const PadState& pad, PadDirection direction) {
    const DirectionAxes axes = axesOf(direction);
    return pushed(pad.axes[axes.stick], axes.side) || pushed(pad.axes[axes.pad], axes.side);
}

// Without focus, presses are held back but releases still go out, so nothing pressed earlier stays
// held. A receiver must therefore accept a release whose press it never got.
std::vector<sf::Event> Gamepads::translate(const sf::Event& event, bool focused) {
    rememberFamily(event);
    std::vector<sf::Event> out;
    switch (event.type) {
        case sf::Event::JoystickButtonPressed: {
            const sf::Event::JoystickButtonEvent& press = event.joystickButton;
            if (press.joystickId < MAX_PADS && press.button < sf::Joystick::ButtonCount) {
                // Tracked even without focus, so that releaseAll() knows what is down on the pad.
                tracked[press.joystickId].buttons.set(press.button);
            }
            if (focused) out.push_back(event);
            return out;
        }
        case sf::Event::JoystickButtonReleased: {
            const sf::Event::JoystickButtonEvent& release = event.joystickButton;
            if (release.joystickId < MAX_PADS && release.button < sf::Joystick::ButtonCount) {
                tracked[release.joystickId].buttons.reset(release.button);
            }
            out.push_back(event);
            return out;
        }
        case sf::Event::JoystickMoved:
            out.push_back(event);
            translateMove(event.joystickMove, focused, out);
            return out;
        case sf::Event::JoystickConnected:
        case sf::Event::JoystickDisconnected:
            out.push_back(event);
            // Done on connecting as well, so a pad taking over this id starts with nothing held.
            releaseAll(event.joystickConnect.joystickId, out);
            return out;
        default:
            out.push_back(event);
            return out;
    }
}

std::optional<PadDirection> Gamepads::directionOfButton(unsigned int button) {
    if (button < DIRECTION_BUTTON || button >= DIRECTION_BUTTON + NUM_DIRECTIONS) {
        return std::nullopt;
    }
    return static_cast<PadDirection>(button - DIRECTION_BUTTON);
}

void Gamepads::translateMove(const sf::Event::JoystickMoveEvent& move, bool focused,
                             std::vector<sf::Event>& out) {
    // Both indexes are checked here, before they reach the tracked arrays.
    if (move.joystickId >= MAX_PADS || static_cast<unsigned int>(move.axis) >= tracked[0].sides.size()) {
        return;
    }
    // Only asks whether this axis steers at all; the side given does not matter.
    if (!directionOfAxis(move.axis, 1)) return;
    int& side = tracked[move.joystickId].sides[move.axis];
    const int previous = side;
    // Stored before focus is looked at: a stick pushed while the window is in the background does
    // not become a press when focus returns, but must first leave that side.
    side = sideOf(move.position, previous);
    if (side == previous) return;
    // The release goes first. A stick thrown from left straight to right, previous -1 and side 1,
    // sends LEFT released and then RIGHT pressed.
    if (previous != 0) {
        out.push_back(buttonEvent(sf::Event::JoystickButtonReleased, move.joystickId,
                                  directionButton(*directionOfAxis(move.axis, previous))));
    }
    if (side != 0 && focused) {
        out.push_back(buttonEvent(sf::Event::JoystickButtonPressed, move.joystickId,
                                  directionButton(*directionOfAxis(move.axis, side))));
    }
}

void Gamepads::releaseAll(unsigned int id, std::vector<sf::Event>& out) {
    if (id >= MAX_PADS) return;
    Tracked& pad = tracked[id];
    for (unsigned int axis = 0; axis < pad.sides.size(); axis++) {
        if (pad.sides[axis] == 0) continue;
        const std::optional<PadDirection> direction =
            directionOfAxis(static_cast<Axis>(axis), pad.sides[axis]);
        if (direction) {
            out.push_back(
                buttonEvent(sf::Event::JoystickButtonReleased, id, directionButton(*direction)));
        }
    }
    for (unsigned int button = 0; button < pad.buttons.size(); button++) {
        if (pad.buttons.test(button)) {
            out.push_back(buttonEvent(sf::Event::JoystickButtonReleased, id, button));
        }
    }
    // Forgetting the state last means a second call sends no releases again.
    pad = Tracked{};
}

void Gamepads::rememberFamily(const sf::Event& event) {
    // MAX_PADS stands for no pad. A disconnect falls to the default case, which leaves the
    // remembered family in place for familyOf().
    unsigned int id = MAX_PADS;
    switch (event.type) {
        case sf::Event::JoystickButtonPressed:
        case sf::Event::JoystickButtonReleased: id = event.joystickButton.joystickId; break;
        case sf::Event::JoystickMoved: id = event.joystickMove.joystickId; break;
        case sf::Event::JoystickConnected: id = event.joystickConnect.joystickId; break;
        default: return;
    }
    if (id >= MAX_PADS) return;
    const PadState pad = state(id);
    // A pad that is already gone reports no vendor of its own, so it must not overwrite the
    // family.
    if (pad.connected) lastFamilies[id] = PadLayout::familyOf(pad.vendorId);
}

int Gamepads::sideOf(float position, int previousSide) {
    if (position > DEAD_ZONE) return 1;
    if (position < -DEAD_ZONE) return -1;
    // A held side lasts until the position drops below RELEASE_ZONE on that side, so a stick
    // trembling around DEAD_ZONE does not send a stream of presses. With previousSide -1, a
    // position of -RELEASE_ZONE is still held.
    const bool stillHeld = previousSide != 0 && position * static_cast<float>(previousSide) >= RELEASE_ZONE;
    return stillHeld ? previousSide : 0;
}
