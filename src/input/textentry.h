#pragma once

#include <SFML/Window/Event.hpp>
#include <cstddef>
#include <string>

// A line of text the player types in a menu (a name, a server's address), with the keyboard or
// a pad alike.
//
// Keyboard: the characters typed go in at the cursor (the text events, so the keyboard's own
// layout counts); Backspace and Delete remove, Left and Right move, Home and End jump, Enter
// accepts and Escape gives up. A key that types (a letter, a digit, a sign) only types here,
// even when it is bound to a menu action, so any name can be typed.
//
// Pad (and the menu keys that do not type, the arrows): up and down turn the character under
// the cursor through the entry's alphabet (after the end of the text they start a new one), left
// and right move, accept accepts; cancel removes the character before the cursor, and gives up
// once nothing is left.
class TextEntry {
   public:
    using Allowed = bool (*)(char);

    enum class Outcome {
        NONE,       // nothing for the entry
        EDITED,     // the text or the cursor changed
        ACCEPTED,   // the player is done: the text is to be taken
        CANCELLED,  // the player gives up
        REFUSED,    // a character the entry does not take was typed
        FULL,       // a character was typed with no room left for it
    };

    // `alphabet`: the characters the pad turns through, in order (each one allowed).
    TextEntry(std::size_t longest, Allowed allowed, std::string alphabet);

    Outcome handle(const sf::Event& event);

    const std::string& getText() const { return text; }
    // Where the next character goes: 0 to the length of the text.
    std::size_t getCursor() const { return cursor; }
    std::size_t getLongest() const { return longest; }
    // Starts again from this text, the cursor at its end (cut to the longest, characters the
    // entry does not take left out).
    void setText(const std::string& start);

    // Whether a key press types a character (the text event that follows does), rather than
    // being a menu or editing key.
    static bool isTypingKey(sf::Keyboard::Key code);

   private:
    Outcome type(sf::Uint32 unicode);
    Outcome handleKey(const sf::Event::KeyEvent& key, const sf::Event& event);
    Outcome handlePad(const sf::Event& event);
    Outcome turn(int step);
    Outcome move(int step);
    Outcome removeBefore();
    Outcome removeAt();

    std::size_t longest;
    Allowed allowed;
    std::string alphabet;
    std::string text;
    std::size_t cursor = 0;
};
