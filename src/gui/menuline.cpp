/*
 * Writes a menu line and, when it is focused, a cursor to its left. The write that takes no colour
 * picks one by focus and hands over to the other, so both place the cursor the same way.
 */
#include "gui/menuline.h"

#include "shared/definitions.h"

const sf::Color& MenuLine::colour(bool focused) {
    return focused ? Color::MenuPrimaryOnFocus : Color::MenuPrimary;
}

void MenuLine::write(sf::RenderTarget& target, const std::string& text, sf::Vector2f position,
                     float scale, bool focused, bool setA, TextUtils::TextAlign align,
                     TextUtils::TextVerticalAlign verticalAlign) {
    write(target, text, position, scale, colour(focused), focused, setA, align, verticalAlign);
}

void MenuLine::write(sf::RenderTarget& target, const std::string& text, sf::Vector2f position,
                     float scale, const sf::Color& lineColour, bool focused, bool setA,
                     TextUtils::TextAlign align, TextUtils::TextVerticalAlign verticalAlign) {
    TextUtils::write(target, text, position, scale, lineColour, setA, align, verticalAlign);
    if (!focused) return;
    // The cursor's place comes from the text's length, so the line itself stays put when focus
    // changes.
    const sf::FloatRect cursor = cursorBounds(text.size(), position, scale, align, verticalAlign);
    TextUtils::write(target, CURSOR_TEXT, {cursor.left, cursor.top}, scale, CURSOR_COLOUR, setA);
}

sf::FloatRect MenuLine::cursorBounds(std::size_t length, sf::Vector2f position, float scale,
                                     TextUtils::TextAlign align,
                                     TextUtils::TextVerticalAlign verticalAlign) {
    // Resolves the alignment to the text's top left corner first, so the gap is right for centred
    // lines too: a start at 100 and scale 2 put the cursor at 80.
    const sf::Vector2f start =
        TextUtils::alignedStart(length, position, scale, align, verticalAlign);
    return TextUtils::bounds(1, {start.x - CURSOR_GAP * scale, start.y}, scale);
}
