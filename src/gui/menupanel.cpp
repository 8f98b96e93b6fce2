/*
 * Draws the panel as one black rectangle whose outline fades along with its fill.
 */
#include "gui/menupanel.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include "shared/definitions.h"

void MenuPanel::draw(sf::RenderTarget& target, const sf::FloatRect& area, float scale,
                     sf::Uint8 alpha) {
    sf::RectangleShape rectangle({area.width, area.height});
    rectangle.setPosition(area.left, area.top);
    rectangle.setFillColor(sf::Color(0, 0, 0, alpha));
    sf::Color edge = Color::MenuEdge;
    // Scales the edge's own opacity: 200 at panel alpha 128 gives 100.
    edge.a = static_cast<sf::Uint8>(edge.a * alpha / 255);
    rectangle.setOutlineColor(edge);
    // A negative thickness grows the outline inwards, keeping it within area.
    rectangle.setOutlineThickness(-EDGE * scale);
    target.draw(rectangle);
}
