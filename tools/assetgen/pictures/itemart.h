#pragma once

#include <SFML/Graphics/Rect.hpp>

#include "pictures/canvas.h"
#include "pictures/model.h"

// Pictures of the items, shared by the course sprites and the HUD item box so that an item
// looks the same in both places.
namespace assetgen::itemart {

Model shell(sf::Color colour);
Model banana();
Model mushroom();
void render(Canvas& canvas, const Model& model, const sf::IntRect& cell, float scale, sf::Vector2f anchor,
            float yaw, float elevation);

// A gold coin seen with the given half width (6 face on, smaller as it turns), 16 x 16.
void coin(Canvas& canvas, int left, int top, float halfWidth);
// Flat drawings centred in a cell.
void star(Canvas& canvas, const sf::IntRect& cell);
void thunderBolt(Canvas& canvas, const sf::IntRect& cell);

// Draws a character of the game font stretched: column c of the 7 x 7 glyph becomes
// columnWidths[c] pixels wide and row r rowHeights[r] tall; the body is shaded from `top` to
// `bottom` colour and gets an ink contour. Used for the big numbers of the HUD.
void bigGlyph(Canvas& canvas, int x, int y, char c, const int columnWidths[7], const int rowHeights[7],
              sf::Color top, sf::Color bottom, sf::Color contour);

}  // namespace assetgen::itemart
