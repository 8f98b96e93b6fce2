/*
 * Shares one picture per orientation between all zippers; load them first, since a zipper takes
 * its size from its picture.
 */
#include "map/zipper.h"

Zipper::Frames Zipper::assets;

void Zipper::loadAssets(const std::string& file, const sf::IntRect& firstFrame) {
    assignFrames(assets, cutFramesFromFile(file, firstFrame, NUM_ORIENTATIONS), 0);
}

Zipper::Zipper(const sf::Vector2f& position, FloorObjectOrientation orientation)
    : FloorObject(position, sizeOf(frameOf(assets, orientation)), Map::COURSE_SIZE,
                  Map::COURSE_SIZE, orientation) {}
