#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <string>

#include "states/startmenu.h"
#include "states/startmenulayout.h"

// What every panel of the title screen draws with: positions in window fractions, the colour
// of a line with or without the cursor on it, a line of text, and a panel opened as far as the
// menu's state asks.
namespace StartMenuDrawing {

sf::Vector2f scaled(const sf::Vector2f& fraction, const sf::Vector2f& window);
sf::Vector2f windowOf(const sf::RenderTarget& target);
const sf::Color& lineColor(bool focused);
// A menu line: set A, left- and top-aligned, at a position given in window fractions.
void writeLine(sf::RenderTarget& target, const std::string& text, const sf::Vector2f& fraction,
               float scale, const sf::Color& color);
// A black panel opened as far as the menu state asks, edged inside with a thin line; false
// while it is closed.
bool drawPanel(sf::RenderTarget& target, StartMenuLayout::Panel panel, const StartMenu& menu,
               float scale);

}  // namespace StartMenuDrawing
