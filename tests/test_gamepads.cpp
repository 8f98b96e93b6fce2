// The pads in the input layer, fed simulated pad states and window events: buttons by their
// place on pads that number them differently, the stick's dead zone, the d-pad, pads plugged in
// and pulled out, rebinding, and the keyboard working alongside.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/input.h"

namespace {

using B = PadButton;
using Axis = sf::Joystick::Axis;

constexpr unsigned int XBOX = 0x045E;  // any maker without a numbering of its own
constexpr unsigned int PLAYSTATION = PadLayout::SONY_VENDOR;

// Input answers in two ways, and the tests drive both. Input::held() looks at the simulated pad
// states, which the helpers change in pads and hand over again after each change.
// Input::translate() takes window events and remembers from one call to the next what each pad
// holds. Neither helper kind does the other's work: setting a button sends no event, and an event
// made here leaves pads as it was, so a test that needs both must do both.
class GamepadTest : public ::testing::Test {
   protected:
    void SetUp() override {
        Input::resetDefaults();
        Input::useTestKeyboard(Input::TestKeyboard{});
        Input::useTestPads(pads);
        // Whatever earlier tests left pressed is let go.
        for (unsigned int id = 0; id < Gamepads::MAX_PADS; id++) {
            // What translate() remembers outlives a test, since Input is shared. A disconnect for
            // every slot makes it drop all of that, and the returned releases are ignored.
            Input::translate(connectEvent(sf::Event::JoystickDisconnected, id));
        }
        // Every test starts with one pad in slot 0 that uses the Xbox numbering.
        plug(0, XBOX);
    }
    void TearDown() override {
        // The real devices and default bindings come back, or the tests that run next would read
        // simulated ones.
        Input::useRealPads();
        Input::useRealKeyboard();
        Input::resetDefaults();
    }

    void plug(unsigned int id, unsigned int vendor) {
        // Starting from an empty state also lets go of whatever buttons and axes the slot had, so
        // plugging in again serves as a reset between table rows.
        pads[id] = PadState{};
        pads[id].connected = true;
        pads[id].vendorId = vendor;
        Input::useTestPads(pads);
    }
    void pull(unsigned int id) {
        // Clears the vendor too, so afterwards Input can no longer learn the pad's numbering from
        // its state.
        pads[id] = PadState{};
        Input::useTestPads(pads);
    }
    void setButton(unsigned int id, unsigned int number, bool down) {
        pads[id].buttons[number] = down;
        Input::useTestPads(pads);
    }
    void setAxis(unsigned int id, Axis axis, float position) {
        pads[id].axes[axis] = position;
        Input::useTestPads(pads);
    }
    // This also replaces the simulated keyboard by one with no key down.
    static void focus(bool focused) { Input::useTestKeyboard(Input::TestKeyboard{{}, focused}); }

    static sf::Event buttonEvent(sf::Event::EventType type, unsigned int id, unsigned int number) {
        sf::Event event{};
        event.type = type;
        event.joystickButton = {id, number};
        return event;
    }
    static sf::Event moveEvent(unsigned int id, Axis axis, float position) {
        sf::Event event{};
        event.type = sf::Event::JoystickMoved;
        event.joystickMove = {id, axis, position};
        return event;
    }
    static sf::Event connectEvent(sf::Event::EventType type, unsigned int id) {
        sf::Event event{};
        event.type = type;
        event.joystickConnect = {id};
        return event;
    }

    // The actions that the events translate() makes of one window event press (or release).
    static std::vector<Key> actionsOf(const sf::Event& event, bool presses = true) {
        std::vector<Key> actions;
        // Each call counts as the event having happened, because translate() updates what it
        // remembers. The same event given twice can therefore yield different actions, as with a
        // second disconnect, which releases nothing.
        for (const sf::Event& translated : Input::translate(event)) {
            // Actions are listed in the order of their numbers within one translated event, and
            // the expected lists must follow that order. An action pressed by two events would be
            // listed twice.
            for (int a = 0; a < Input::NUM_ACTIONS; a++) {
                const Key action = static_cast<Key>(a);
                if (presses ? Input::pressed(translated, action) : Input::released(translated, action)) {
                    actions.push_back(action);
                }
            }
        }
        return actions;
    }

    Gamepads::TestPads pads{};
};

TEST(PadLayoutTest, NumberingsNamesAndTheirWayBack) {
    using F = PadLayout::Family;
    // Two makers share the PlayStation numbering; any other vendor, even an unknown one reported
    // as 0, falls back to the Xbox one.
    EXPECT_EQ(PadLayout::familyOf(PadLayout::SONY_VENDOR), F::PLAYSTATION);
    EXPECT_EQ(PadLayout::familyOf(PadLayout::NINTENDO_VENDOR), F::PLAYSTATION);
    EXPECT_EQ(PadLayout::familyOf(XBOX), F::XBOX);
    EXPECT_EQ(PadLayout::familyOf(0), F::XBOX);

    // The two numberings differ where the pads differ: the upper face buttons, the triggers
    // reported as buttons, select and start.
    const struct {
        unsigned int number;
        PadButton xbox, playstation;
    } numbers[] = {
        {0, B::SOUTH, B::SOUTH},          {1, B::EAST, B::EAST},
        {2, B::WEST, B::NORTH},           {3, B::NORTH, B::WEST},
        {4, B::L_SHOULDER, B::L_SHOULDER}, {5, B::R_SHOULDER, B::R_SHOULDER},
        {6, B::SELECT, B::L_TRIGGER},     {7, B::START, B::R_TRIGGER},
        {8, B::HOME, B::SELECT},          {9, B::L_STICK, B::START},
        {10, B::R_STICK, B::HOME},        {12, static_cast<B>(112), B::R_STICK},
    };
    // Each row is checked both ways, so no number may lose its way back. A number without a place
    // becomes 100 plus itself: 12 on an Xbox pad is button 112, while on a PlayStation pad it is
    // the right stick.
    for (const auto& row : numbers) {
        EXPECT_EQ(PadLayout::toButton(F::XBOX, row.number), row.xbox) << row.number;
        EXPECT_EQ(PadLayout::toButton(F::PLAYSTATION, row.number), row.playstation) << row.number;
        EXPECT_EQ(PadLayout::toNumber(F::XBOX, row.xbox), row.number) << row.number;
        EXPECT_EQ(PadLayout::toNumber(F::PLAYSTATION, row.playstation), row.number) << row.number;
    }
    EXPECT_EQ(PadLayout::toNumber(F::XBOX, B::L_TRIGGER), std::nullopt);  // an axis there
    // No button at all has no number, so callers must cope with an empty result.
    EXPECT_EQ(PadLayout::toNumber(F::XBOX, B::NONE), std::nullopt);

    const struct {
        PadButton button;
        const char* name;
    } names[] = {{B::SOUTH, "south"},         {B::NORTH, "north"},
                 {B::L_SHOULDER, "l shoulder"}, {B::R_TRIGGER, "r trigger"},
                 {B::START, "start"},          {B::R_STICK, "r stick"},
                 {B::NONE, "none"},            {static_cast<B>(114), "button 14"},
                 {static_cast<B>(131), "button 31"}};
    // Names must survive the round trip through text. Buttons without a place are named by their
    // number, 114 being "button 14", up to 131 for the last number, 31.
    for (const auto& row : names) {
        EXPECT_EQ(PadLayout::name(row.button), row.name);
        EXPECT_EQ(PadLayout::parse(row.name), row.button) << row.name;
    }
    // Parsing is strict: exact case, a number from 0 to 31 with no sign, leading zeros or trailing
    // characters, and no direction names.
    for (const char* notAButton : {"", "South", "button", "button 32", "button -1", "button 1x",
                                   "button 007", "b 3", "left"}) {
        EXPECT_EQ(PadLayout::parse(notAButton), std::nullopt) << notAButton;
    }
}

TEST_F(GamepadTest, ButtonsHoldTheirActionsByPlaceOnEitherNumbering) {
    const struct {
        unsigned int vendor, number;
        std::vector<Key> held;
    } table[] = {
        {XBOX, 0, {Key::ACCELERATE, Key::ACCEPT}},
        {XBOX, 1, {Key::ITEM_FRONT, Key::CANCEL}},
        {XBOX, 2, {Key::BRAKE}},
        {XBOX, 3, {Key::RESCUE}},
        {XBOX, 4, {Key::ITEM_BACK}},
        {XBOX, 5, {Key::DRIFT}},
        {XBOX, 7, {Key::PAUSE}},
        {PLAYSTATION, 2, {Key::RESCUE}},  // triangle sits north
        {PLAYSTATION, 3, {Key::BRAKE}},
        {PLAYSTATION, 7, {}},  // R2, not start
        {PLAYSTATION, 9, {Key::PAUSE}},
    };
    for (const auto& row : table) {
        // Plugging in anew lets go of the previous row's button and sets the row's numbering.
        plug(0, row.vendor);
        setButton(0, row.number, true);
        std::vector<Key> held;
        for (int a = 0; a < Input::NUM_ACTIONS; a++) {
            if (Input::held(static_cast<Key>(a))) held.push_back(static_cast<Key>(a));
        }
        // One button may serve several actions: south both accelerates and accepts. Which of them
        // matters is left to whoever asks.
        EXPECT_EQ(held, row.held) << "vendor " << row.vendor << " button " << row.number;

        // The press event of the same button presses the same actions.
        EXPECT_EQ(actionsOf(buttonEvent(sf::Event::JoystickButtonPressed, 0, row.number)), row.held);
        // The simulated button is still down here, yet the release is reported: it is read from
        // the event, not from the pad's state.
        EXPECT_EQ(actionsOf(buttonEvent(sf::Event::JoystickButtonReleased, 0, row.number), false),
                  row.held);
    }
}

TEST_F(GamepadTest, StickSteersOnlyPastTheDeadZoneAndTheDPadAlways) {
    const struct {
        Axis axis;
        float position;
        std::vector<Key> held;
    } table[] = {
        {sf::Joystick::X, -29.0f, {}},
        {sf::Joystick::X, -31.0f, {Key::TURN_LEFT, Key::MENU_LEFT}},
        {sf::Joystick::X, 30.0f, {}},  // the dead zone's edge still counts as resting
        {sf::Joystick::X, 100.0f, {Key::TURN_RIGHT, Key::MENU_RIGHT}},
        {sf::Joystick::Y, -60.0f, {Key::MENU_UP}},  // up is negative, and never an item
        {sf::Joystick::Y, 15.0f, {}},
        {sf::Joystick::Y, 45.0f, {Key::MENU_DOWN}},
        {sf::Joystick::PovX, -100.0f, {Key::TURN_LEFT, Key::MENU_LEFT}},
        {sf::Joystick::PovY, 100.0f, {Key::MENU_DOWN}},
        {sf::Joystick::U, -100.0f, {}},  // the right stick steers nothing
        {sf::Joystick::Z, 100.0f, {}},
    };
    // Positions run from -100 to 100, and a direction counts only beyond 30: -31 steers left,
    // while exactly 30 still rests. Sideways serves both steering and menus, up and down only
    // menus.
    for (const auto& row : table) {
        plug(0, XBOX);
        setAxis(0, row.axis, row.position);
        std::vector<Key> held;
        for (int a = 0; a < Input::NUM_ACTIONS; a++) {
            if (Input::held(static_cast<Key>(a))) held.push_back(static_cast<Key>(a));
        }
        EXPECT_EQ(held, row.held) << "axis " << row.axis << " at " << row.position;
    }

    // A diagonal push steers and climbs at once; without the focus nothing is held.
    setAxis(0, sf::Joystick::X, 70.0f);
    setAxis(0, sf::Joystick::Y, -70.0f);
    EXPECT_TRUE(Input::held(Key::TURN_RIGHT));
    EXPECT_TRUE(Input::held(Key::MENU_UP));
    // Both axes are still pushed, so only the lost focus can make the answer false.
    focus(false);
    EXPECT_FALSE(Input::held(Key::TURN_RIGHT));
}

TEST_F(GamepadTest, StickMovesPressOnceWhenCrossingTheDeadZoneAndReleaseBelowTheReleaseZone) {
    const sf::Event::EventType P = sf::Event::JoystickButtonPressed;
    const sf::Event::EventType R = sf::Event::JoystickButtonReleased;
    // Directions are passed on as button events whose numbers start at DIRECTION_BUTTON, so code
    // that handles button presses handles stick and d-pad alike.
    const unsigned int LEFT = Gamepads::DIRECTION_BUTTON + static_cast<unsigned>(PadDirection::LEFT);
    const unsigned int RIGHT = Gamepads::DIRECTION_BUTTON + static_cast<unsigned>(PadDirection::RIGHT);
    const struct {
        float position;
        std::vector<std::pair<sf::Event::EventType, unsigned int>> made;
    } moves[] = {
        {-10.0f, {}},
        {-29.0f, {}},
        {-45.0f, {{P, LEFT}}},
        {-80.0f, {}},            // still held: no second press
        {-25.0f, {}},            // back inside the dead zone but not below the release zone
        {-45.0f, {}},
        {-15.0f, {{R, LEFT}}},
        {100.0f, {{P, RIGHT}}},
        {-100.0f, {{R, RIGHT}, {P, LEFT}}},  // flicked straight across
        {0.0f, {{R, LEFT}}},
    };
    // The rows build on each other, because a press and its release have different limits. A push
    // past 30 presses, but the release comes only somewhere between 25 and 15. So -45 presses
    // left, -25 keeps it held, the second -45 makes nothing new, and -15 releases. With a single
    // limit, a stick trembling at the edge would press again and again.
    for (const auto& move : moves) {
        const std::vector<sf::Event> events = Input::translate(moveEvent(0, sf::Joystick::X, move.position));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].type, sf::Event::JoystickMoved) << "the move itself comes first";
        std::vector<std::pair<sf::Event::EventType, unsigned int>> made;
        // The events after the first are the presses and releases made from the move. On a flick
        // from 100 to -100 the old direction's release must come before the new one's press, so
        // that both are never held at once.
        for (std::size_t i = 1; i < events.size(); i++) {
            made.emplace_back(events[i].type, events[i].joystickButton.button);
        }
        EXPECT_EQ(made, move.made) << "at " << move.position;
    }

    // Direction presses move through menus and steer; no real button has their numbers.
    EXPECT_EQ(actionsOf(moveEvent(0, sf::Joystick::PovY, -100.0f)), std::vector<Key>{Key::MENU_UP});
    EXPECT_EQ(actionsOf(moveEvent(0, sf::Joystick::PovX, 100.0f)),
              (std::vector<Key>{Key::TURN_RIGHT, Key::MENU_RIGHT}));
    EXPECT_EQ(Gamepads::directionOfButton(LEFT), PadDirection::LEFT);
    // The highest number a real button can have is still no direction.
    EXPECT_EQ(Gamepads::directionOfButton(sf::Joystick::ButtonCount - 1), std::nullopt);
}

TEST_F(GamepadTest, WithoutTheFocusPadsPressNothingButStillRelease) {
    // Left is pressed while the window has the focus, so that there is something to release after
    // losing it.
    EXPECT_EQ(actionsOf(moveEvent(0, sf::Joystick::X, -100.0f)).size(), 2u);
    focus(false);
    EXPECT_TRUE(actionsOf(buttonEvent(sf::Event::JoystickButtonPressed, 0, 0)).empty());
    EXPECT_TRUE(actionsOf(moveEvent(0, sf::Joystick::Y, 100.0f)).empty());
    // The release must get through without the focus; otherwise whoever follows the events would
    // go on steering left.
    EXPECT_EQ(actionsOf(moveEvent(0, sf::Joystick::X, 0.0f), false),
              (std::vector<Key>{Key::TURN_LEFT, Key::MENU_LEFT}));
}

TEST_F(GamepadTest, PadPulledOutReleasesWhatItHeldAndAnotherPadTakesOver) {
    // Pad 1 holds accelerate and brake (square, number 3 on this pad) and steers left.
    plug(1, PLAYSTATION);
    setButton(1, 0, true);
    setButton(1, 3, true);
    setAxis(1, sf::Joystick::X, -100.0f);
    // The states set above only feed held(). These events let translate() note what pad 1 holds,
    // which the disconnect needs later.
    Input::translate(buttonEvent(sf::Event::JoystickButtonPressed, 1, 0));
    Input::translate(buttonEvent(sf::Event::JoystickButtonPressed, 1, 3));
    Input::translate(moveEvent(1, sf::Joystick::X, -100.0f));
    EXPECT_TRUE(Input::held(Key::ACCELERATE));
    EXPECT_TRUE(Input::held(Key::TURN_LEFT));

    // The pad's state is gone before its disconnect event arrives, so the releases below can come
    // only from what was remembered.
    pull(1);
    EXPECT_FALSE(Input::held(Key::ACCELERATE));
    EXPECT_FALSE(Input::held(Key::TURN_LEFT));
    // Its releases are read in its own numbering, although it is gone.
    const std::vector<Key> released =
        actionsOf(connectEvent(sf::Event::JoystickDisconnected, 1), false);
    // Brake shows the numbering: number 3 is west on this pad and brakes, but read as an Xbox
    // number it would be north and release rescue instead.
    for (Key action : {Key::ACCELERATE, Key::ACCEPT, Key::BRAKE, Key::TURN_LEFT, Key::MENU_LEFT}) {
        EXPECT_NE(std::find(released.begin(), released.end(), action), released.end())
            << Input::getActionName(action);
    }
    // The exact count rules out doubled releases and actions the pad never held.
    EXPECT_EQ(released.size(), 5u);
    // Nothing is left to release twice.
    EXPECT_TRUE(actionsOf(connectEvent(sf::Event::JoystickDisconnected, 1), false).empty());

    // Pad 0 was plugged in all along; a pad plugged in later drives as well.
    setButton(0, 2, true);
    EXPECT_TRUE(Input::held(Key::BRAKE));
    plug(3, XBOX);
    setButton(3, 0, true);
    EXPECT_TRUE(Input::held(Key::ACCELERATE));
    // Button 0 of this pad is already down, but plugging in presses nothing by itself; a press
    // needs its own event.
    EXPECT_EQ(actionsOf(connectEvent(sf::Event::JoystickConnected, 3)), std::vector<Key>{});
}

TEST(PadLayoutTest, ShortNamesFitTheControlsColumnAndTellEveryButtonApart) {
    std::vector<PadButton> buttons{B::NONE};
    // Walks the places by value, so it covers them all only while SOUTH stays the first and
    // R_STICK the last of an unbroken run.
    for (int b = static_cast<int>(B::SOUTH); b <= static_cast<int>(B::R_STICK); b++) {
        buttons.push_back(static_cast<B>(b));
    }
    for (unsigned int n = 0; n < sf::Joystick::ButtonCount; n++) {
        buttons.push_back(static_cast<B>(static_cast<int>(B::RAW_BUTTON) + static_cast<int>(n)));
    }
    std::vector<std::string> seen;
    for (const PadButton button : buttons) {
        const std::string name = PadLayout::shortName(button);
        SCOPED_TRACE(PadLayout::name(button));
        EXPECT_LE(name.size(), PadLayout::SHORT_NAME_LENGTH);
        // Compared with the names before it, so each pair of buttons is checked once. Two equal
        // names would make different bindings look the same.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0) << name;
        seen.push_back(name);
    }
    EXPECT_EQ(PadLayout::shortName(B::SOUTH), "south");
    EXPECT_EQ(PadLayout::shortName(B::L_SHOULDER), "l shldr");
    EXPECT_EQ(PadLayout::shortName(static_cast<B>(114)), "btn 14");
}

TEST_F(GamepadTest, RebindingTakesTheButtonByItsPlaceOnThePadThatPressedIt) {
    plug(1, PLAYSTATION);
    // Square on a PlayStation pad sits west: accelerate there serves an Xbox pad's X as well.
    ASSERT_TRUE(Input::tryRebindPad(Key::ACCELERATE,
                                    buttonEvent(sf::Event::JoystickButtonPressed, 1, 3)));
    EXPECT_EQ(Input::getPad(Key::ACCELERATE), B::WEST);
    // West is number 2 on this Xbox pad and 3 on the PlayStation pad that made the binding, so the
    // place is what was stored. South, the old button, then no longer accelerates.
    setButton(0, 2, true);
    EXPECT_TRUE(Input::held(Key::ACCELERATE));
    setButton(0, 2, false);
    setButton(0, 0, true);
    EXPECT_FALSE(Input::held(Key::ACCELERATE));
    EXPECT_TRUE(Input::held(Key::ACCEPT));  // accept keeps its own button

    // A button without a place is kept by number.
    ASSERT_TRUE(Input::tryRebindPad(Key::DRIFT, buttonEvent(sf::Event::JoystickButtonPressed, 0, 14)));
    EXPECT_EQ(PadLayout::name(Input::getPad(Key::DRIFT)), "button 14");
    // Number 14 has no place in either numbering, so a binding made on the Xbox pad also answers
    // to the PlayStation pad.
    EXPECT_EQ(actionsOf(buttonEvent(sf::Event::JoystickButtonPressed, 1, 14)),
              std::vector<Key>{Key::DRIFT});

    // Directions, releases and keys do not rebind a pad button.
    const sf::Event refused[] = {
        buttonEvent(sf::Event::JoystickButtonPressed, 0, Gamepads::DIRECTION_BUTTON),
        buttonEvent(sf::Event::JoystickButtonReleased, 0, 1),
        moveEvent(0, sf::Joystick::X, 100.0f),
    };
    // A refused event must also leave the binding alone, which is why pause is still on start
    // further down.
    for (const sf::Event& event : refused) {
        EXPECT_FALSE(Input::tryRebindPad(Key::PAUSE, event));
    }
    sf::Event key{};
    key.type = sf::Event::KeyPressed;
    key.key.code = sf::Keyboard::P;
    EXPECT_FALSE(Input::tryRebindPad(Key::PAUSE, key));
    EXPECT_EQ(Input::getPad(Key::PAUSE), B::START);

    // The defaults cover pad buttons as well as keys.
    Input::resetDefaults();
    EXPECT_EQ(Input::getPad(Key::ACCELERATE), B::SOUTH);
    EXPECT_EQ(Input::getPad(Key::DRIFT), B::R_SHOULDER);
}

TEST_F(GamepadTest, KeyboardKeepsWorkingAlongsideThePads) {
    // The X key is down and the window has the focus; one device must not shut out the other.
    Input::useTestKeyboard(Input::TestKeyboard{{sf::Keyboard::X}, true});
    setAxis(0, sf::Joystick::X, 100.0f);
    EXPECT_TRUE(Input::held(Key::ACCELERATE));  // from the keyboard
    EXPECT_TRUE(Input::held(Key::TURN_RIGHT));  // from the pad

    sf::Event enter{};
    enter.type = sf::Event::KeyPressed;
    enter.key.code = sf::Keyboard::Enter;
    EXPECT_EQ(actionsOf(enter), std::vector<Key>{Key::ACCEPT});
    EXPECT_TRUE(Input::anyPressed(enter));
    EXPECT_TRUE(Input::anyPressed(buttonEvent(sf::Event::JoystickButtonPressed, 0, 3)));
    // This is the plain move event, not the direction press translate() makes from it, so a moving
    // stick alone does not count as pressing something.
    EXPECT_FALSE(Input::anyPressed(moveEvent(0, sf::Joystick::X, 100.0f)));
}

}  // namespace
