#include "gui/menupanel.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include "shared/definitions.h"

void MenuPanel::draw(sf::RenderTarget& target, const sf::FloatRect& area, float scale) {
    sf::RectangleShape rectangle({area.width, area.height});
    rectangle.setPosition(area.left, area.top);
    rectangle.setFillColor(sf::Color::Black);
    rectangle.setOutlineColor(Color::MenuEdge);
    rectangle.setOutlineThickness(-EDGE * scale);
    target.draw(rectangle);
}
