// The menus' text entry: typing on the keyboard, the pad's character picker, and what it
// refuses.
#include <gtest/gtest.h>

#include <string>

#include "input/gamepads.h"
#include "input/input.h"
#include "input/textentry.h"
#include "menuscript.h"

namespace {

using Outcome = TextEntry::Outcome;
using menuscript::keyPress;

bool lettersOnly(char c) { return (c >= 'a' && c <= 'z') || c == ' '; }

sf::Event typed(sf::Uint32 unicode) {
    sf::Event event;
    event.type = sf::Event::TextEntered;
    event.text.unicode = unicode;
    return event;
}

sf::Event padButton(unsigned int button) {
    sf::Event event;
    event.type = sf::Event::JoystickButtonPressed;
    event.joystickButton = {0, button};
    return event;
}

sf::Event padDirection(PadDirection direction) {
    return padButton(Gamepads::DIRECTION_BUTTON + static_cast<unsigned int>(direction));
}

// A key press and the text event the keyboard sends with it.
Outcome typeKey(TextEntry& entry, sf::Keyboard::Key key, char c) {
    const Outcome pressed = entry.handle(keyPress(key));
    EXPECT_EQ(pressed, Outcome::NONE) << "the key of '" << c << "' did more than type";
    return entry.handle(typed(static_cast<sf::Uint32>(c)));
}

class TextEntryTest : public ::testing::Test {
   protected:
    void SetUp() override { Input::resetDefaults(); }
    void TearDown() override { Input::resetDefaults(); }

    TextEntry entry{5, lettersOnly, "abc"};
};

TEST_F(TextEntryTest, TypedCharactersGoInAtTheCursorAndTheEditingKeysWork) {
    EXPECT_EQ(typeKey(entry, sf::Keyboard::A, 'a'), Outcome::EDITED);
    EXPECT_EQ(typeKey(entry, sf::Keyboard::C, 'c'), Outcome::EDITED);
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::Left)), Outcome::EDITED);
    EXPECT_EQ(typeKey(entry, sf::Keyboard::B, 'b'), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "abc");
    EXPECT_EQ(entry.getCursor(), 2u);
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::Delete)), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "ab");
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::Home)), Outcome::EDITED);
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::Backspace)), Outcome::NONE);
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::End)), Outcome::EDITED);
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::Backspace)), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "a");
    // Backspace's, Enter's and Escape's own text events change nothing.
    for (sf::Uint32 own : {0x08u, 0x0du, 0x1bu, 0x7fu, 0x09u}) {
        EXPECT_EQ(entry.handle(typed(own)), Outcome::NONE) << own;
    }
    EXPECT_EQ(entry.getText(), "a");
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::Enter)), Outcome::ACCEPTED);
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::Escape)), Outcome::CANCELLED);
}

TEST_F(TextEntryTest, WhatItDoesNotTakeIsRefusedAndNothingGoesInPastTheLongest) {
    for (sf::Uint32 unicode :
         {static_cast<sf::Uint32>('1'), static_cast<sf::Uint32>('#'), 0x01u /* control A */, 0x1fu,
          0xe9u /* an accented letter */, 0x2603u}) {
        EXPECT_EQ(entry.handle(typed(unicode)), Outcome::REFUSED) << unicode;
    }
    EXPECT_EQ(entry.getText(), "");
    for (char c : std::string("abcab")) EXPECT_EQ(entry.handle(typed(c)), Outcome::EDITED);
    EXPECT_EQ(entry.handle(typed('c')), Outcome::FULL);
    EXPECT_EQ(entry.handle(padDirection(PadDirection::UP)), Outcome::FULL);
    EXPECT_EQ(entry.getText(), "abcab");

    entry.setText("ab1cdefg");  // what it does not take is left out, the rest cut
    EXPECT_EQ(entry.getText(), "abcde");
    EXPECT_EQ(entry.getCursor(), 5u);
}

TEST_F(TextEntryTest, ThePadTurnsTheCharacterUnderTheCursorThroughTheAlphabet) {
    const unsigned int accept = 0;  // the lower face button, on a pad of the Xbox numbering
    EXPECT_EQ(entry.handle(padDirection(PadDirection::UP)), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "a");
    EXPECT_EQ(entry.handle(padDirection(PadDirection::UP)), Outcome::EDITED);
    EXPECT_EQ(entry.handle(padDirection(PadDirection::UP)), Outcome::EDITED);
    EXPECT_EQ(entry.handle(padDirection(PadDirection::UP)), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "a");  // round the three letters and back
    EXPECT_EQ(entry.handle(padDirection(PadDirection::DOWN)), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "c");
    EXPECT_EQ(entry.handle(padDirection(PadDirection::RIGHT)), Outcome::EDITED);
    EXPECT_EQ(entry.handle(padDirection(PadDirection::RIGHT)), Outcome::NONE);
    EXPECT_EQ(entry.handle(padDirection(PadDirection::DOWN)), Outcome::EDITED);  // a new one
    EXPECT_EQ(entry.getText(), "cc");
    EXPECT_EQ(entry.handle(padDirection(PadDirection::LEFT)), Outcome::EDITED);
    EXPECT_EQ(entry.handle(padDirection(PadDirection::UP)), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "ac");
    EXPECT_EQ(entry.handle(padButton(accept)), Outcome::ACCEPTED);
}

TEST_F(TextEntryTest, ThePadsCancelRemovesUntilNothingIsLeftThenGivesUp) {
    const unsigned int cancel = 1;  // the right face button, on a pad of the Xbox numbering
    entry.setText("ab");
    EXPECT_EQ(entry.handle(padButton(cancel)), Outcome::EDITED);
    EXPECT_EQ(entry.handle(padButton(cancel)), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "");
    EXPECT_EQ(entry.handle(padButton(cancel)), Outcome::CANCELLED);
}

TEST_F(TextEntryTest, AKeyThatTypesOnlyTypesEvenWhenAMenuActionHasIt) {
    // A player who moves through the menus with w, a, s, d and accepts with k still types them.
    Input::set(Key::MENU_UP, sf::Keyboard::W);
    Input::set(Key::ACCEPT, sf::Keyboard::K);
    Input::set(Key::CANCEL, sf::Keyboard::Space);
    EXPECT_EQ(typeKey(entry, sf::Keyboard::W, 'w'), Outcome::EDITED);
    EXPECT_EQ(typeKey(entry, sf::Keyboard::K, 'k'), Outcome::EDITED);
    EXPECT_EQ(typeKey(entry, sf::Keyboard::Space, ' '), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "wk ");
    // Menu actions on keys that do not type still act.
    Input::set(Key::ACCEPT, sf::Keyboard::F2);
    Input::set(Key::MENU_UP, sf::Keyboard::PageUp);
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::PageUp)), Outcome::EDITED);
    EXPECT_EQ(entry.getText(), "wk a");
    EXPECT_EQ(entry.handle(keyPress(sf::Keyboard::F2)), Outcome::ACCEPTED);
    EXPECT_TRUE(TextEntry::isTypingKey(sf::Keyboard::Semicolon));
    EXPECT_TRUE(TextEntry::isTypingKey(sf::Keyboard::Numpad7));
    EXPECT_FALSE(TextEntry::isTypingKey(sf::Keyboard::Tab));
    EXPECT_FALSE(TextEntry::isTypingKey(sf::Keyboard::LShift));
}

}  // namespace
