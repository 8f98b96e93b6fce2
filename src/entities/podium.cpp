/*
 * Places the ceremony's scenery on the course with zero radii and zero height, showing one picture
 * shared by the class.
 */
#include "entities/podium.h"

#include "map/map.h"

LazyTexture Podium::assetPodium;

void Podium::loadAssets(const std::string& file, const sf::IntRect& rect) {
    loadTexture(assetPodium, file, rect);
}

Podium::Podium(const sf::Vector2f& pixelPosition)
    : Item(pixelPosition, 0.0f, 0.0f, 0.0f, Map::COURSE_SIZE, Map::COURSE_SIZE) {
    showTexture(assetPodium);
}
