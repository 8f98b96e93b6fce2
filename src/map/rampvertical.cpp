/*
 * Each ramp keeps its own picture, assembled in the constructor from the shared pieces; loading
 * other pieces later does not alter a ramp already built.
 */
#include "map/rampvertical.h"

RampVertical::RampPieces RampVertical::assets;

void RampVertical::loadAssets(const std::string& file, const sf::IntRect& firstPiece) {
    assignFrames(assets, cutFramesFromFile(file, firstPiece, static_cast<int>(assets.size())), 0);
}

RampVertical::RampVertical(const sf::Vector2f& position, FloorObjectOrientation orientation,
                           const sf::Vector2f& size)
    : FloorObject(position, clampRampSize(size), Map::COURSE_SIZE, Map::COURSE_SIZE, orientation),
      image(buildRampImage(size, assets, false)) {}
