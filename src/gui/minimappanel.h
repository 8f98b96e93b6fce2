#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>

// Where the results put a table over the minimap, above the panel of choices: a black panel
// across the width (the choices under it as wide), rows of text ROW_GAP apart. A time trial's
// laps stand there, or the finishers' times.
class MinimapPanel {
   public:
    // Native pixels.
    static constexpr float LEFT = 8.0f;
    static constexpr float RIGHT = 248.0f;
    static constexpr float TOP = 114.0f;
    static constexpr float PADDING = 2.0f;
    static constexpr float ROW_GAP = 10.0f;
    static constexpr float TEXT_LEFT = 8.0f;

    // The panel of that many rows, in a target of that size.
    static sf::FloatRect area(std::size_t rows, const sf::Vector2f& size);
    // Where its panel ends, in native pixels.
    static float bottom(std::size_t rows);
    // Draws the panel; the top-left corner of a row's text `column` native pixels in.
    static void draw(sf::RenderTarget& target, std::size_t rows);
    static sf::Vector2f rowStart(std::size_t row, float column, float scale);
};
