#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <string>

#include "map/floorobject.h"

// A boost strip on the road; karts react to its land value.
class Zipper : public FloorObject {
   public:
    static Frames assets;
    static void loadAssets(const std::string& file, const sf::IntRect& firstFrame);

    Zipper(const sf::Vector2f& position, FloorObjectOrientation orientation);

    FloorObjectState getInitialState() const override { return FloorObjectState::FIXED; }
    // Karts react to the land value only.
    void interactWith(const std::shared_ptr<Driver>&) override {}
    const sf::Image& getCurrentImage() const override { return frameOf(assets, orientation); }
    MapLand getCurrentLand() const override { return MapLand::ZIPPER; }
};
