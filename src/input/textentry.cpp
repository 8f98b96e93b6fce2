/*
 * Edits one line of text from typed characters, keys and pad buttons. handle() sends each event by
 * its type to type(), handleKey() or handlePad(), which share a few editing steps on the text and
 * cursor and answer with an Outcome. A typed letter arrives as two events, a key press and a text
 * event, and only the text event inserts it. The cursor stays between 0 and the length of the
 * text, and the editing steps count on that.
 */
#include "input/textentry.h"

#include <utility>

#include "input/input.h"

namespace {

constexpr sf::Uint32 FIRST_PRINTABLE = 0x20;
constexpr sf::Uint32 LAST_ASCII = 0x7e;
constexpr sf::Uint32 ESCAPE = 0x1b;
constexpr sf::Uint32 DELETE = 0x7f;

// Enter, Backspace, Tab, Escape and Delete come as text too, after their keys have done their
// work; any other control character (Control with a letter) is refused as any sign would be.
bool isKeysOwnText(sf::Uint32 unicode) {
    return unicode == '\b' || unicode == '\t' || unicode == '\n' || unicode == '\r' ||
           unicode == ESCAPE || unicode == DELETE;
}

}  // namespace

TextEntry::TextEntry(std::size_t longest, Allowed allowed, std::string alphabet)
    : longest(longest), allowed(allowed), alphabet(std::move(alphabet)) {}

void TextEntry::setText(const std::string& start) {
    text.clear();
    for (const char c : start) {
        if (text.size() < longest && allowed(c)) text += c;
    }
    cursor = text.size();
}

bool TextEntry::isTypingKey(sf::Keyboard::Key code) {
    // The ranges follow the order of SFML's key codes: letters then digits, the signs up to Space,
    // the keypad's operators, and its digits. Enter comes straight after Space and so stays out.
    return (code >= sf::Keyboard::A && code <= sf::Keyboard::Num9) ||
           (code >= sf::Keyboard::LBracket && code <= sf::Keyboard::Space) ||
           (code >= sf::Keyboard::Add && code <= sf::Keyboard::Divide) ||
           (code >= sf::Keyboard::Numpad0 && code <= sf::Keyboard::Numpad9);
}

TextEntry::Outcome TextEntry::handle(const sf::Event& event) {
    switch (event.type) {
        case sf::Event::TextEntered:
            return type(event.text.unicode);
        case sf::Event::KeyPressed:
            return handleKey(event.key, event);
        case sf::Event::JoystickButtonPressed:
            return handlePad(event);
        default:
            return Outcome::NONE;
    }
}

TextEntry::Outcome TextEntry::type(sf::Uint32 unicode) {
    if (isKeysOwnText(unicode)) return Outcome::NONE;
    const char c = static_cast<char>(unicode);
    // The range is tested before allowed() sees the character, as the cast keeps only the low
    // byte: 0x141 would become 0x41, an 'A'.
    if (unicode < FIRST_PRINTABLE || unicode > LAST_ASCII || !allowed(c)) return Outcome::REFUSED;
    if (text.size() >= longest) return Outcome::FULL;
    text.insert(cursor, 1, c);
    cursor++;
    return Outcome::EDITED;
}

TextEntry::Outcome TextEntry::handleKey(const sf::Event::KeyEvent& key, const sf::Event& event) {
    switch (key.code) {
        // These keys do the same work here whatever actions they are bound to, since they are
        // dealt with before the bindings are asked.
        case sf::Keyboard::Enter:
            return Outcome::ACCEPTED;
        case sf::Keyboard::Escape:
            return Outcome::CANCELLED;
        case sf::Keyboard::Backspace:
            return removeBefore();
        case sf::Keyboard::Delete:
            return removeAt();
        case sf::Keyboard::Left:
            return move(-1);
        case sf::Keyboard::Right:
            return move(1);
        case sf::Keyboard::Up:
            return turn(1);
        case sf::Keyboard::Down:
            return turn(-1);
        case sf::Keyboard::Home:
            cursor = 0;
            return Outcome::EDITED;
        case sf::Keyboard::End:
            cursor = text.size();
            return Outcome::EDITED;
        default:
            break;
    }
    // The menu keys the player bound elsewhere count too, unless they type.
    if (isTypingKey(key.code)) return Outcome::NONE;
    if (Input::pressed(event, Key::ACCEPT)) return Outcome::ACCEPTED;
    if (Input::pressed(event, Key::CANCEL)) return Outcome::CANCELLED;
    if (Input::pressed(event, Key::MENU_UP)) return turn(1);
    if (Input::pressed(event, Key::MENU_DOWN)) return turn(-1);
    if (Input::pressed(event, Key::MENU_LEFT)) return move(-1);
    if (Input::pressed(event, Key::MENU_RIGHT)) return move(1);
    return Outcome::NONE;
}

TextEntry::Outcome TextEntry::handlePad(const sf::Event& event) {
    if (Input::pressed(event, Key::ACCEPT)) return Outcome::ACCEPTED;
    if (Input::pressed(event, Key::CANCEL)) {
        return text.empty() ? Outcome::CANCELLED : removeBefore();
    }
    if (Input::pressed(event, Key::MENU_UP)) return turn(1);
    if (Input::pressed(event, Key::MENU_DOWN)) return turn(-1);
    if (Input::pressed(event, Key::MENU_LEFT)) return move(-1);
    if (Input::pressed(event, Key::MENU_RIGHT)) return move(1);
    return Outcome::NONE;
}

TextEntry::Outcome TextEntry::turn(int step) {
    // An empty alphabet has nothing to turn through, and the remainder by its size below would
    // divide by zero.
    if (alphabet.empty()) return Outcome::NONE;
    const int size = static_cast<int>(alphabet.size());
    if (cursor == text.size()) {
        if (text.size() >= longest) return Outcome::FULL;
        // A new character starts at either end of the alphabet.
        text.insert(cursor, 1, alphabet[step > 0 ? 0 : static_cast<std::size_t>(size - 1)]);
        // The cursor stays on the new character, so the next turn changes it rather than adding
        // another.
        return Outcome::EDITED;
    }
    const std::size_t found = alphabet.find(text[cursor]);
    // A character outside the alphabet counts as -1 going up and 0 going down, so it turns to the
    // first or the last one.
    const int index = found == std::string::npos ? (step > 0 ? -1 : 0) : static_cast<int>(found);
    // Adding size keeps the result from being negative: with 3 characters, index 0 and step -1
    // give (-1 + 3) % 3 = 2, the last.
    text[cursor] = alphabet[static_cast<std::size_t>(((index + step) % size + size) % size)];
    return Outcome::EDITED;
}

TextEntry::Outcome TextEntry::move(int step) {
    if (step < 0 && cursor > 0) {
        cursor--;
        return Outcome::EDITED;
    }
    if (step > 0 && cursor < text.size()) {
        cursor++;
        return Outcome::EDITED;
    }
    return Outcome::NONE;
}

TextEntry::Outcome TextEntry::removeBefore() {
    if (cursor == 0) return Outcome::NONE;
    // With the cursor at 2 in "abc" this removes the 'b' and leaves the cursor at 1, before the
    // 'c'.
    text.erase(--cursor, 1);
    return Outcome::EDITED;
}

TextEntry::Outcome TextEntry::removeAt() {
    // At the end of the text erase() would remove nothing, yet the answer would be EDITED.
    if (cursor >= text.size()) return Outcome::NONE;
    text.erase(cursor, 1);
    return Outcome::EDITED;
}
