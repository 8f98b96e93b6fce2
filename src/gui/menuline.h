#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>

#include "gui/textutils.h"

// One line of a menu, drawn the same way in every menu of the game: the lines in the menu
// colour, the line under the cursor brighter with a white ">" before it, so that the choice
// reads by its shape as well as by its colour. Both colours stand out from the black panels by
// more than 4.5 to 1.
class MenuLine {
   public:
    static constexpr const char* CURSOR_TEXT = ">";
    // The cursor stands this far left of its line, in glyph pixels: one glyph and a gap.
    static constexpr float CURSOR_GAP = 10.0f;
    static inline const sf::Color CURSOR_COLOUR = sf::Color::White;

    static const sf::Color& colour(bool focused);

    // The line at `position` (target pixels, aligned as TextUtils::write aligns), at `scale`.
    static void write(sf::RenderTarget& target, const std::string& text, sf::Vector2f position,
                      float scale, bool focused, bool setA = true,
                      TextUtils::TextAlign align = TextUtils::TextAlign::LEFT,
                      TextUtils::TextVerticalAlign verticalAlign = TextUtils::TextVerticalAlign::TOP);
    // The same in a colour of the screen's own (a line waiting for a key, say).
    static void write(sf::RenderTarget& target, const std::string& text, sf::Vector2f position,
                      float scale, const sf::Color& colour, bool focused, bool setA = true,
                      TextUtils::TextAlign align = TextUtils::TextAlign::LEFT,
                      TextUtils::TextVerticalAlign verticalAlign = TextUtils::TextVerticalAlign::TOP);

    // Where the cursor of such a line is drawn.
    static sf::FloatRect cursorBounds(std::size_t length, sf::Vector2f position, float scale,
                                      TextUtils::TextAlign align = TextUtils::TextAlign::LEFT,
                                      TextUtils::TextVerticalAlign verticalAlign =
                                          TextUtils::TextVerticalAlign::TOP);
};
