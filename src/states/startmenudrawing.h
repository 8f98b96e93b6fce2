#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <string>

#include "states/startmenu.h"
#include "states/startmenulayout.h"

// What every panel of the title screen draws with: positions in window fractions, a line of
// text, a line the cursor moves over, and a panel opened as far as the menu's state asks.
namespace StartMenuDrawing {

sf::Vector2f scaled(const sf::Vector2f& fraction, const sf::Vector2f& window);
sf::Vector2f windowOf(const sf::RenderTarget& target);
// A heading or a text of a menu: set A, left- and top-aligned, at a position given in window
// fractions.
void writeLine(sf::RenderTarget& target, const std::string& text, const sf::Vector2f& fraction,
               float scale, const sf::Color& color);
// A line the cursor moves over, drawn as every menu's lines are (MenuLine).
void writeMenuLine(sf::RenderTarget& target, const std::string& text,
                   const sf::Vector2f& fraction, float scale, bool focused);
// A black panel opened as far as the menu state asks, edged inside with a thin line; false
// while it is closed.
bool drawPanel(sf::RenderTarget& target, StartMenuLayout::Panel panel, const StartMenu& menu,
               float scale);

}  // namespace StartMenuDrawing
