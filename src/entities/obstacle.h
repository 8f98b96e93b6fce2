#pragma once

#include <SFML/Graphics/Rect.hpp>

#include <array>
#include <string>

#include "entities/wallobject.h"
#include "gui/lazytexture.h"

// Something standing still on the course that karts bump off: a pipe, or a piece of a theme's
// scenery (a cactus, a snowman, a totem). They differ in their picture only.
class Obstacle : public WallObject {
   public:
    enum class Look : int { CACTUS = 0, SNOWMAN, TOTEM };
    static constexpr std::size_t NUM_LOOKS = 3;

    sf::Sprite sprite;

    static std::array<LazyTexture, NUM_LOOKS> assetLooks;
    // The pictures of the looks, in the order of Look.
    static void loadAssets(const std::string& file, const std::array<sf::IntRect, NUM_LOOKS>& rects);

    Obstacle(const sf::Vector2f& pixelPosition, Look look);

    sf::Sprite& getSprite() override { return sprite; }

    static constexpr float VISUAL_RADIUS = 2.5f;
    static constexpr float HITBOX_RADIUS = 2.0f;
    static constexpr float HEIGHT = 0.0f;

   protected:
    Obstacle(const sf::Vector2f& pixelPosition, const LazyTexture& picture);
};
