#pragma once

#include <SFML/Graphics/RenderTarget.hpp>

// The black layer that screens draw over everything while they fade in or out.
class FadeLayer {
   public:
    // 255 times the fraction of black, as a whole alpha: its integer part, 255 above 255, and
    // never below 0.
    static int alpha(float fraction);
    // Covers the whole target with black of that alpha (nothing for alpha 0).
    static void draw(sf::RenderTarget& target, int alpha);
};
