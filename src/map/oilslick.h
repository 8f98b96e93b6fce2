#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <string>

#include "map/floorobject.h"

// A slippery patch that spins karts through its land value.
class OilSlick : public FloorObject {
   public:
    static Frames assets;
    static void loadAssets(const std::string& file, const sf::IntRect& firstFrame);

    OilSlick(const sf::Vector2f& position, FloorObjectOrientation orientation);

    FloorObjectState getInitialState() const override { return FloorObjectState::FIXED; }
    // Karts react to the land value only.
    void interactWith(const std::shared_ptr<Driver>&) override {}
    const sf::Image& getCurrentImage() const override { return frameOf(assets, orientation); }
    MapLand getCurrentLand() const override { return MapLand::OIL_SLICK; }
};
