/*
 * Gives standing obstacles their pictures: loadAssets() cuts one texture per look from a shared
 * sheet, and the constructors put the chosen one on the sprite.
 */
#include "entities/obstacle.h"

#include "gui/picturefile.h"
#include "map/imageutils.h"
#include "map/map.h"

std::array<LazyTexture, Obstacle::NUM_LOOKS> Obstacle::assetLooks;

void Obstacle::loadAssets(const std::string& file, const std::array<sf::IntRect, NUM_LOOKS>& rects) {
    sf::Image sheet;
    ImageUtils::loadQuietly(sheet, file);  // one line when the file is missing or damaged
    for (std::size_t k = 0; k < NUM_LOOKS; k++) PictureFile::cutTexture(assetLooks[k].make(), sheet, rects[k]);
}

// The look's number is its index in assetLooks, so Look, NUM_LOOKS and the order of rects must
// change together.
Obstacle::Obstacle(const sf::Vector2f& pixelPosition, Look look)
    : Obstacle(pixelPosition, assetLooks[static_cast<std::size_t>(look)]) {}

Obstacle::Obstacle(const sf::Vector2f& pixelPosition, const LazyTexture& picture)
    : WallObject(pixelPosition, VISUAL_RADIUS, HITBOX_RADIUS, HEIGHT, Map::COURSE_SIZE,
                 Map::COURSE_SIZE) {
    showPicture(sprite, picture);
}
