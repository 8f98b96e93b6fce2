/*
 * Implements a coin that pays out once: a driver's touch turns it from active to inactive, and its
 * picture and land type follow from that state. The pictures are shared by all coins and must be
 * loaded before the first coin is built, because the constructor takes its size from them.
 */
#include "map/coin.h"

#if __has_include("entities/driver.h")
#include "entities/driver.h"
#define RALLORA_HAS_DRIVER 1
#endif

Coin::Frames Coin::assetsActive;
sf::Image Coin::assetInactive;

void Coin::loadAssets(const std::string& file, const sf::IntRect& firstFrame) {
    // One frame for each orientation, then a last one for the taken coin, which looks the same in
    // every orientation.
    const std::vector<sf::Image> frames = cutFramesFromFile(file, firstFrame, NUM_ORIENTATIONS + 1);
    assignFrames(assetsActive, frames, 0);
    assetInactive = frames[NUM_ORIENTATIONS];
}

Coin::Coin(const sf::Vector2f& position, FloorObjectOrientation orientation)
    : FloorObject(position, sizeOf(frameOf(assetsActive, orientation)), Map::COURSE_SIZE,
                  Map::COURSE_SIZE, orientation) {}

void Coin::interactWith(const std::shared_ptr<Driver>& driver) {
#ifdef RALLORA_HAS_DRIVER
    // The driver is tested first, so a null one leaves the coin lying there.
    if (driver && take()) {
        driver->addCoin(1);
    }
#else
    // No kart type exists in this build, so no kart can reach a coin.
    (void)driver;
#endif
}

bool Coin::take() {
    if (state != FloorObjectState::ACTIVE) {
        return false;
    }
    setState(FloorObjectState::INACTIVE);
    return true;
}

const sf::Image& Coin::getCurrentImage() const {
    return state == FloorObjectState::ACTIVE ? frameOf(assetsActive, orientation) : assetInactive;
}

MapLand Coin::getCurrentLand() const {
    return state == FloorObjectState::ACTIVE ? MapLand::SPECIAL : MapLand::TRACK;
}
