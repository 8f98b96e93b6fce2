#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <string>

#include "map/floorobject.h"

// A jump ramp running down the course picture, built from a top end, middle pieces and a bottom
// end.
class RampVertical : public FloorObject {
   public:
    static RampPieces assets;
    static void loadAssets(const std::string& file, const sf::IntRect& firstPiece);

    // size in course pixels, at most the course's size on each axis.
    RampVertical(const sf::Vector2f& position, FloorObjectOrientation orientation,
                 const sf::Vector2f& size);

    FloorObjectState getInitialState() const override { return FloorObjectState::ACTIVE; }
    // Karts react to the land value only.
    void interactWith(const std::shared_ptr<Driver>&) override {}
    const sf::Image& getCurrentImage() const override { return image; }
    MapLand getCurrentLand() const override { return MapLand::RAMP_VERTICAL; }

   private:
    sf::Image image;
};
