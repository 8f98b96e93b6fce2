#pragma once

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Joystick.hpp>

#include <array>
#include <bitset>
#include <optional>
#include <vector>

#include "input/padlayout.h"

// What one pad reports: whether it is plugged in, its maker (which tells how it numbers its
// buttons), its buttons and its axes (-100 to 100, as the graphics library gives them).
struct PadState {
    bool connected = false;
    unsigned int vendorId = 0;
    std::array<bool, sf::Joystick::ButtonCount> buttons{};
    std::array<float, sf::Joystick::AxisCount> axes{};
};

// The four directions of the left stick and the d-pad.
enum class PadDirection { LEFT, RIGHT, UP, DOWN };

// Every pad plugged in, read through the graphics library's joystick support (or, in tests,
// from simulated pad states). Besides answering what a pad holds now, it turns the pads' window
// events into the presses the screens react to: a stick or d-pad pushed past the dead zone
// arrives as a button press of a direction button (DIRECTION_BUTTON + direction, numbers no real
// button has), and pulling a pad out releases whatever it held.
class Gamepads {
   public:
    static constexpr unsigned int MAX_PADS = sf::Joystick::Count;
    // A stick counts as pushed past this share of its travel (in percent)...
    static constexpr float DEAD_ZONE = 30.0f;
    // ...and as let go again only below this one, so that a stick resting near the edge of the
    // dead zone does not flicker a menu back and forth.
    static constexpr float RELEASE_ZONE = 20.0f;
    static constexpr unsigned int DIRECTION_BUTTON = sf::Joystick::ButtonCount;
    static constexpr int NUM_DIRECTIONS = 4;

    using TestPads = std::array<PadState, MAX_PADS>;

    // What pad `id` reports now (a pad past MAX_PADS is never connected).
    PadState state(unsigned int id) const;
    // How pad `id` numbers its buttons; for a pad just pulled out, how it did while plugged in
    // (its last events are still to be understood).
    PadLayout::Family familyOf(unsigned int id) const;

    // True while a connected pad holds the button (by place, in its own numbering) or pushes
    // the direction.
    bool anyHolds(PadButton button) const;
    bool anyHolds(PadDirection direction) const;
    // The same for pad `id` alone.
    bool padHolds(unsigned int id, PadButton button) const;
    bool padHolds(unsigned int id, PadDirection direction) const;
    // Pad `id`'s place among the pads plugged in now, counted from 0 in the pads' numbering;
    // nothing for a pad that is not plugged in.
    std::optional<unsigned int> placeOf(unsigned int id) const;
    // True while the pad's left stick is past the dead zone, or its d-pad pressed, that way.
    static bool holds(const PadState& pad, PadDirection direction);

    // The events the screens see for one window event, in order: the event itself, then for a
    // stick or d-pad crossing the dead zone the direction releases and presses, and for a pad
    // pulled out the releases of everything it held. Presses are dropped while `focused` is
    // false (a player using the pad in another window does not steer here).
    std::vector<sf::Event> translate(const sf::Event& event, bool focused);
    // The direction a button number of translate()'s direction presses and releases stands
    // for; nothing for the numbers of real buttons.
    static std::optional<PadDirection> directionOfButton(unsigned int button);

    // Test seams: simulated pads in place of the real ones; with real pads blocked (while the
    // keyboard is simulated) no pad is connected.
    void useTestPads(const TestPads& pads) { testPads = pads; }
    void useRealPads() { testPads.reset(); }
    void blockRealPads(bool blocked) { realPadsBlocked = blocked; }

   private:
    // What the events so far have pressed on one pad: the side (-1, 0, 1) of every axis and the
    // buttons held.
    struct Tracked {
        std::array<int, sf::Joystick::AxisCount> sides{};
        std::bitset<sf::Joystick::ButtonCount> buttons;
    };

    void translateMove(const sf::Event::JoystickMoveEvent& move, bool focused,
                       std::vector<sf::Event>& out);
    void releaseAll(unsigned int id, std::vector<sf::Event>& out);
    void rememberFamily(const sf::Event& event);
    static int sideOf(float position, int previousSide);

    std::array<Tracked, MAX_PADS> tracked{};
    std::array<PadLayout::Family, MAX_PADS> lastFamilies{};
    std::optional<TestPads> testPads;
    bool realPadsBlocked = false;
};
