#pragma once

#include <SFML/Graphics/Color.hpp>

#include <string>
#include <vector>

#include "pictures/canvas.h"

namespace assetgen {

// The game's 8 x 8 bitmap font, drawn by hand as 7 x 7 glyph bodies (the eighth column and row
// hold the drop shadow). The 53 cells of the game come first in the game's order (a to z,
// 0 to 9, then . ( ) ? ! ' " - > < + : [ ] _ , /); a few extra glyphs only serve the contact
// sheet labels.
namespace pixelfont {

constexpr int CELL = 8;
constexpr int GAME_GLYPHS = 53;

// Rows of the glyph of character c ('#' is ink); characters without a glyph get the "?" shape.
const std::vector<std::string>& glyph(char c);
// The character of game cell index i (0..GAME_GLYPHS - 1).
char gameCharacter(int index);

// Writes text with the glyph bodies in `ink` and, when shadow.a > 0, a shadow one pixel
// down and right. Advances `CELL + 1` pixels per character times scale.
void write(Canvas& canvas, int x, int y, const std::string& text, sf::Color ink,
           sf::Color shadow = sf::Color::Transparent, int scale = 1);
int textWidth(const std::string& text, int scale = 1);

}  // namespace pixelfont
}  // namespace assetgen
