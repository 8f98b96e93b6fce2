/*
 * Cuts as many pieces as the table holds and joins them into a ramp's picture once, at
 * construction, so the pieces must be loaded before that.
 */
#include "map/ramphorizontal.h"

RampHorizontal::RampPieces RampHorizontal::assets;

void RampHorizontal::loadAssets(const std::string& file, const sf::IntRect& firstPiece) {
    assignFrames(assets, cutFramesFromFile(file, firstPiece, static_cast<int>(assets.size())), 0);
}

RampHorizontal::RampHorizontal(const sf::Vector2f& position, FloorObjectOrientation orientation,
                               const sf::Vector2f& size)
    : FloorObject(position, clampRampSize(size), Map::COURSE_SIZE, Map::COURSE_SIZE, orientation),
      image(buildRampImage(size, assets, true)) {}
