/*
 * Cuts one picture per orientation into a table shared by all patches, which must be filled before
 * a patch is built because its size is read from there.
 */
#include "map/oilslick.h"

OilSlick::Frames OilSlick::assets;

void OilSlick::loadAssets(const std::string& file, const sf::IntRect& firstFrame) {
    assignFrames(assets, cutFramesFromFile(file, firstFrame, NUM_ORIENTATIONS), 0);
}

OilSlick::OilSlick(const sf::Vector2f& position, FloorObjectOrientation orientation)
    : FloorObject(position, sizeOf(frameOf(assets, orientation)), Map::COURSE_SIZE,
                  Map::COURSE_SIZE, orientation) {}
