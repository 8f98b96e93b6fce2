#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

// The black panel the menus and the results write on, edged inside with a thin line.
class MenuPanel {
   public:
    // Width of the edge line in native pixels.
    static constexpr float EDGE = 1.0f;

    // area in target pixels; scale is the target's size over the native canvas; alpha, for a
    // panel fading in or out, applies to the whole panel.
    static void draw(sf::RenderTarget& target, const sf::FloatRect& area, float scale,
                     sf::Uint8 alpha = 255);
};
