#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <string>

#include "entities/wallobject.h"

// A pipe standing on the course: a plain obstacle that karts bump off.
class Pipe : public WallObject {
   public:
    sf::Sprite sprite;

    static LazyTexture assetGreenTexture;
    static LazyTexture assetOrangeTexture;
    static void loadAssets(const std::string& file, const sf::IntRect& green,
                           const sf::IntRect& orange);

    Pipe(const sf::Vector2f& pixelPosition, bool green);

    sf::Sprite& getSprite() override { return sprite; }

    static constexpr float VISUAL_RADIUS = 2.5f;
    static constexpr float HITBOX_RADIUS = 2.0f;
    static constexpr float HEIGHT = 0.0f;
};
