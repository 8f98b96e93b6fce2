#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>

#include "entities/item.h"

// The winners' podium of the trophy ceremony: scenery that stands still.
class Podium : public Item {
   public:
    static LazyTexture assetPodium;
    static void loadAssets(const std::string& file, const sf::IntRect& rect);

    // pixelPosition in course pixels.
    explicit Podium(const sf::Vector2f& pixelPosition);

    void update(const sf::Time&) override {}
    std::string name() const override { return "Podium"; }
};
