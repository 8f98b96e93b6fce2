#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <string>

#include "entities/obstacle.h"

// A pipe standing on the course, green or orange: a plain obstacle that karts bump off.
class Pipe : public Obstacle {
   public:
    static LazyTexture assetGreenTexture;
    static LazyTexture assetOrangeTexture;
    static void loadAssets(const std::string& file, const sf::IntRect& green,
                           const sf::IntRect& orange);

    Pipe(const sf::Vector2f& pixelPosition, bool green);
};
