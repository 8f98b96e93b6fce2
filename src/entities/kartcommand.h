#pragma once

#include <cstdint>

// What a kart is told to do in one fixed step: the actions held, and the actions pressed and
// let go since the step before (the one-shot actions, items and hops, go by the presses). A
// kart acts on its command alone: the player's is read from the keyboard and the pads once per
// step, a computer driver's comes from its steering. It is a small plain value, so that a race
// can be recorded and played again step by step.
struct KartCommand {
    enum Action : std::uint8_t {
        ACCELERATE = 1 << 0,
        BRAKE = 1 << 1,
        DRIFT = 1 << 2,
        TURN_LEFT = 1 << 3,
        TURN_RIGHT = 1 << 4,
        ITEM_FRONT = 1 << 5,
        ITEM_BACK = 1 << 6,
        // Held for a second, it calls the race official to lift the kart back onto the road.
        RESCUE = 1 << 7,
    };

    // How a turn is taken. The keys build a turn up, slowly at first and faster once it is
    // sharp, with a kick after a hop. The computer drivers turn at a steady rate, up to the
    // kart's turning limit; sharply (faster, and half as far again) when the road ends ahead.
    enum class Turn : std::uint8_t { BUILT_UP = 0, STEADY = 1, SHARP = 2 };

    std::uint8_t held = 0;
    std::uint8_t pressed = 0;
    std::uint8_t released = 0;
    Turn turn = Turn::BUILT_UP;

    bool isHeld(Action action) const { return (held & action) != 0; }
    bool wasPressed(Action action) const { return (pressed & action) != 0; }
    bool wasReleased(Action action) const { return (released & action) != 0; }
    void hold(Action action) { held = static_cast<std::uint8_t>(held | action); }
    void press(Action action) { pressed = static_cast<std::uint8_t>(pressed | action); }
    void release(Action action) { released = static_cast<std::uint8_t>(released | action); }
    // Exactly one of the two turn actions is held.
    bool turnsLeft() const { return isHeld(TURN_LEFT) && !isHeld(TURN_RIGHT); }
    bool turnsRight() const { return isHeld(TURN_RIGHT) && !isHeld(TURN_LEFT); }
    // Either turn action is held.
    bool holdsATurn() const { return isHeld(TURN_LEFT) || isHeld(TURN_RIGHT); }

    bool operator==(const KartCommand& other) const {
        return held == other.held && pressed == other.pressed && released == other.released &&
               turn == other.turn;
    }
    bool operator!=(const KartCommand& other) const { return !(*this == other); }
};
