#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <string>

#include "entities/item.h"

// A fish of the trophy ceremony, drifting across the scene and bobbing up and down, flapping
// between its two pictures.
class FloatingFish : public Item {
   public:
    static sf::Image assetFishImage;
    // Two frames facing left, and the same two in the mirrored picture, facing right.
    static sf::IntRect roi1L, roi2L, roi1R, roi2R;
    static void loadAssets(const std::string& file, const sf::IntRect& roi1L,
                           const sf::IntRect& roi2L, const sf::IntRect& roi1R,
                           const sf::IntRect& roi2R);
    static const sf::Time TIME_BETWEEN_FRAMES;

    // pixelPosition in course pixels; velocity in normalised course units per second.
    FloatingFish(const sf::Vector2f& pixelPosition, const sf::Vector2f& velocity, bool mirrored);
    // The sprite points into the object's own frame textures.
    FloatingFish(const FloatingFish&) = delete;
    FloatingFish& operator=(const FloatingFish&) = delete;

    void update(const sf::Time& deltaTime) override;
    std::string name() const override { return "FloatingFish"; }

    std::array<sf::Texture, 2> frameTextures;
    sf::Time elapsed;
    sf::Vector2f velocity;
    bool frameFlag = true;
    bool mirrored;

    static constexpr float BOB_HEIGHT = 6.0f;

   private:
    void showFrame(int frame);
    sf::Time sinceFlap;
};
