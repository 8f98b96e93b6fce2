#pragma once

#include <SFML/Graphics/Rect.hpp>

#include "pictures/canvas.h"
#include "pictures/characters.h"

namespace assetgen {

enum class Expression { NORMAL, HAPPY, SAD };

// Draws the character's head seen from the front, fitted into the cell, with the expression
// painted over the rendered face.
void drawPortrait(Canvas& canvas, const sf::IntRect& cell, const Character& character, Expression expression);

}  // namespace assetgen
