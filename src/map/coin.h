#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <string>

#include "map/floorobject.h"

// A coin lying on the road; the first kart over it takes it, and it stays taken for the rest
// of the race.
class Coin : public FloorObject {
   public:
    static Frames assetsActive;
    static sf::Image assetInactive;
    static void loadAssets(const std::string& file, const sf::IntRect& firstFrame);

    Coin(const sf::Vector2f& position, FloorObjectOrientation orientation);

    FloorObjectState getInitialState() const override { return FloorObjectState::ACTIVE; }
    // The kart gets one coin if the coin is still there.
    void interactWith(const std::shared_ptr<Driver>& driver) override;
    const sf::Image& getCurrentImage() const override;
    MapLand getCurrentLand() const override;

    // Takes the coin if it is still there; true when it was taken now.
    bool take();
};
