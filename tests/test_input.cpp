/*
 * Checks the mapping from game actions to keys, the names shown for keys, and the two ways of
 * asking for an action: held looks at the state of the keyboard, pressed looks at one event.
 * Bindings and the keyboard source are static in Input, so the fixture restores the default
 * bindings around each of its tests. Keyboard states are simulated by swapping in a test keyboard,
 * and events are built by hand and passed in directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <string>

#include "input/input.h"

namespace {

using K = sf::Keyboard;

class InputTest : public ::testing::Test {
   protected:
    void SetUp() override { Input::resetDefaults(); }
    // Both parts are undone, as a test keyboard or a changed binding would otherwise stay in force
    // for the test that runs next.
    void TearDown() override {
        Input::useRealKeyboard();
        Input::resetDefaults();
    }

    // Replaces the whole set of held keys instead of adding to it, so a second call also releases
    // whatever the first one held.
    static void hold(std::set<sf::Keyboard::Key> keys, bool focused = true) {
        Input::useTestKeyboard({std::move(keys), focused});
    }

    // The event starts zeroed, so modifier flags such as shift and control are off.
    static sf::Event keyEvent(sf::Event::EventType type, sf::Keyboard::Key code) {
        sf::Event event{};
        event.type = type;
        event.key.code = code;
        return event;
    }
};

TEST_F(InputTest, DefaultBindingsAndActionNames) {
    const struct {
        Key action;
        const char* name;
        sf::Keyboard::Key key;
    } table[] = {
        {Key::ACCELERATE, "accelerate", K::X}, {Key::BRAKE, "brake", K::Z},
        {Key::DRIFT, "drift", K::C},           {Key::TURN_LEFT, "turn left", K::Left},
        {Key::TURN_RIGHT, "turn right", K::Right}, {Key::ITEM_FRONT, "item front", K::Up},
        {Key::ITEM_BACK, "item back", K::Down}, {Key::PAUSE, "pause", K::Escape},
        {Key::ACCEPT, "accept", K::Enter},     {Key::CANCEL, "cancel", K::Escape},
        {Key::MENU_UP, "menu up", K::Up},      {Key::MENU_DOWN, "menu down", K::Down},
        {Key::MENU_LEFT, "menu left", K::Left}, {Key::MENU_RIGHT, "menu right", K::Right},
        {Key::RESCUE, "rescue", K::V},
    };
    for (const auto& row : table) {
        EXPECT_EQ(Input::getActionName(row.action), row.name);
        EXPECT_EQ(Input::get(row.action), row.key) << row.name;
    }
    // The number of actions is the first value past the last action. It and -1 must give a
    // placeholder instead of reading outside the table.
    EXPECT_EQ(Input::getActionName(static_cast<Key>(Input::NUM_ACTIONS)), "?");
    EXPECT_EQ(Input::getActionName(static_cast<Key>(-1)), "?");
    EXPECT_EQ(Input::get(static_cast<Key>(Input::NUM_ACTIONS)), K::Unknown);
}

TEST_F(InputTest, KeyNames) {
    const std::map<sf::Keyboard::Key, std::string> named = {
        {K::A, "a"}, {K::M, "m"}, {K::Z, "z"}, {K::Num0, "0"}, {K::Num5, "5"}, {K::Num9, "9"},
        {K::Escape, "escape"}, {K::LControl, "l ctrl"}, {K::LShift, "l shift"},
        {K::LAlt, "l alt"}, {K::LSystem, "l system"}, {K::RControl, "r ctrl"},
        {K::RShift, "r shift"}, {K::RAlt, "r alt"}, {K::RSystem, "r system"},
        {K::Hyphen, "dash"}, {K::Space, "space"}, {K::Enter, "enter"},
        {K::Backspace, "delete"}, {K::Tab, "tab"}, {K::PageUp, "pg up"},
        {K::PageDown, "pg down"}, {K::End, "end"}, {K::Home, "home"}, {K::Insert, "insert"},
        {K::Delete, "delete"}, {K::Left, "left"}, {K::Right, "right"}, {K::Up, "up"},
        {K::Down, "down"}, {K::Numpad0, "numpad 0"}, {K::Numpad7, "numpad 7"},
        {K::Numpad9, "numpad 9"}, {K::F1, "f1"}, {K::F10, "f10"}, {K::F12, "f12"},
    };
    const sf::Keyboard::Key unnamed[] = {
        K::Menu,  K::LBracket, K::RBracket, K::Semicolon, K::Comma,    K::Period,
        K::Quote, K::Slash,    K::Backslash, K::Tilde,    K::Equal,    K::Add,
        K::Subtract, K::Multiply, K::Divide, K::F13,      K::F14,      K::F15,
        K::Pause, K::Unknown,  static_cast<sf::Keyboard::Key>(K::KeyCount)};
    for (const auto& [key, name] : named) {
        EXPECT_EQ(Input::getKeyCodeName(key), name) << key;
    }
    for (sf::Keyboard::Key key : unnamed) {
        EXPECT_EQ(Input::getKeyCodeName(key), "?") << key;
    }
    // Every other key has a name of its own: only Backspace and Delete share one.
    std::map<std::string, int> uses;
    // K::Unknown is -1 and so lies outside this range, which covers the real keys.
    for (int code = 0; code < K::KeyCount; code++) {
        uses[Input::getKeyCodeName(static_cast<sf::Keyboard::Key>(code))]++;
    }
    for (const auto& [name, count] : uses) {
        // All unnamed keys share this placeholder, so its count says nothing about clashes.
        if (name == "?") continue;
        EXPECT_EQ(count, name == "delete" ? 2 : 1) << name;
    }
    // 26 letters, 10 digits, 10 keypad digits, 12 function keys, 23 other names, and "?".
    EXPECT_EQ(uses.size(), 26u + 10u + 10u + 12u + 23u + 1u);
}

TEST_F(InputTest, HeldNeedsTheKeyAndTheFocus) {
    hold({K::X, K::Left});
    EXPECT_TRUE(Input::held(Key::ACCELERATE));
    EXPECT_TRUE(Input::held(Key::TURN_LEFT));
    // The left arrow serves both turning and the menu by default, so one held key answers for both
    // actions.
    EXPECT_TRUE(Input::held(Key::MENU_LEFT));
    EXPECT_FALSE(Input::held(Key::BRAKE));
    EXPECT_FALSE(Input::held(Key::TURN_RIGHT));

    // SFML reads the keyboard whether or not the window is active, so without the focus check keys
    // typed into another program would drive the kart.
    hold({K::X, K::Left}, false);
    EXPECT_FALSE(Input::held(Key::ACCELERATE));
    EXPECT_FALSE(Input::held(Key::TURN_LEFT));
}

TEST_F(InputTest, OnlyKeyPressEventsOfTheBoundKeyMatch) {
    const sf::Event escape = keyEvent(sf::Event::KeyPressed, K::Escape);
    EXPECT_TRUE(Input::pressed(escape, Key::PAUSE));
    EXPECT_TRUE(Input::pressed(escape, Key::CANCEL));
    EXPECT_FALSE(Input::pressed(escape, Key::ACCEPT));
    // Focus is not asked: events only arrive with it.
    hold({}, false);
    EXPECT_TRUE(Input::pressed(escape, Key::PAUSE));

    EXPECT_FALSE(Input::pressed(keyEvent(sf::Event::KeyReleased, K::Escape), Key::PAUSE));
    sf::Event text{};
    text.type = sf::Event::TextEntered;
    // sf::Event is a union, so this number lies in the same bytes as the code of a key event.
    // Reading the code before checking the type would take this for a press of escape.
    text.text.unicode = K::Escape;
    EXPECT_FALSE(Input::pressed(text, Key::PAUSE));
    sf::Event joystick{};
    joystick.type = sf::Event::JoystickButtonPressed;
    // The same overlap with a joystick event; both fields get the value, so the type alone sets it
    // apart from a key press.
    joystick.joystickButton.joystickId = K::Escape;
    joystick.joystickButton.button = K::Escape;
    EXPECT_FALSE(Input::pressed(joystick, Key::PAUSE));
}

TEST_F(InputTest, RebindingRefusesUnnamedKeysAndAllowsSharedKeys) {
    // A key without a name is refused, and a refused key leaves the old binding in place, which
    // the line after each attempt checks.
    EXPECT_FALSE(Input::tryRebind(Key::ACCELERATE, K::Comma));
    EXPECT_EQ(Input::get(Key::ACCELERATE), K::X);
    EXPECT_FALSE(Input::tryRebind(Key::ACCELERATE, K::Unknown));
    EXPECT_EQ(Input::get(Key::ACCELERATE), K::X);

    EXPECT_TRUE(Input::tryRebind(Key::ACCELERATE, K::Space));
    EXPECT_EQ(Input::getKeyCodeName(Input::get(Key::ACCELERATE)), "space");
    // Taking a key that another action already uses succeeds and leaves that action bound to it as
    // well, so one press then answers for both.
    EXPECT_TRUE(Input::tryRebind(Key::BRAKE, K::Space));

    hold({K::Space});
    EXPECT_TRUE(Input::held(Key::ACCELERATE));
    EXPECT_TRUE(Input::held(Key::BRAKE));
    EXPECT_FALSE(Input::held(Key::DRIFT));
    const sf::Event space = keyEvent(sf::Event::KeyPressed, K::Space);
    EXPECT_TRUE(Input::pressed(space, Key::ACCELERATE));
    EXPECT_TRUE(Input::pressed(space, Key::BRAKE));
    // The old key no longer drives.
    hold({K::X});
    EXPECT_FALSE(Input::held(Key::ACCELERATE));
}

// Valid codes run from 0 to KeyCount - 1; KeyCount itself is one past the end, and Unknown is
// negative. No fixture is needed, as nothing here depends on bindings or on the keyboard.
TEST(InputKeyCodes, OnlyRealKeysAreValidCodes) {
    EXPECT_TRUE(Input::isValidKeyCode(K::A));
    EXPECT_TRUE(Input::isValidKeyCode(K::KeyCount - 1));
    EXPECT_FALSE(Input::isValidKeyCode(K::KeyCount));
    EXPECT_FALSE(Input::isValidKeyCode(K::Unknown));
    EXPECT_FALSE(Input::isValidKeyCode(1000));
}

}  // namespace
