#pragma once

#include <string>

#include "entities/wallobject.h"

// The power-up a driver holds.
enum class PowerUps : int {
    NONE = 0,
    MUSHROOM = 1,
    COIN = 2,
    STAR = 3,
    BANANA = 4,
    GREEN_SHELL = 5,
    RED_SHELL = 6,
    THUNDER = 7
};

// Something living in the course's item list: thrown items and short-lived effects. It has
// its own picture (the wall object's sprite is its shadow) and raises `used` when finished,
// after which the map drops it from the list.
class Item : public WallObject {
   public:
    sf::Sprite sprite;
    bool used = false;

    using WallObject::WallObject;

    void update(const sf::Time& deltaTime) override = 0;
    sf::Sprite& getSprite() override { return sprite; }
    // Whether computer drivers steer around this item.
    virtual bool registersCollisions() const { return false; }
    // The class name, for diagnostics.
    virtual std::string name() const = 0;
};
