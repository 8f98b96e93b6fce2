/*
 * Converts course pixels to normalised units, works out the standard bump and sets up standing
 * sprites. The default collision checks only the heights and then bumps; distance2, the squared
 * distance between kart and object, is not compared with the hitbox radius here, so a caller has
 * to have found the contact already.
 */
#include "entities/wallobject.h"

#include <cmath>

#include "gui/picturefile.h"
#include "map/imageutils.h"

LazyTexture WallObject::assetShadow;

void WallObject::loadAssets(const std::string& file) {
    sf::Image picture;
    ImageUtils::loadQuietly(picture, file);  // one line when the file is missing or damaged
    PictureFile::wholeTexture(assetShadow.make(), picture);
}

// On a map 1000 pixels wide a hitbox radius of 2 becomes 0.002; both radii are divided by the
// width.
WallObject::WallObject(const sf::Vector2f& position, float visualRadius, float hitboxRadius,
                       float height, int mapWidth, int mapHeight)
    : position(position.x / mapWidth, position.y / mapHeight),
      visualRadius(visualRadius / mapWidth),
      hitboxRadius(hitboxRadius / mapWidth),
      height(height) {
    showPicture(sprite, assetShadow);
}

void WallObject::update(const sf::Time&) {}

bool WallObject::solveCollision(CollisionData& data, const sf::Vector2f& speed,
                                const sf::Vector2f& kartPosition, float, float kartHeight, bool,
                                float distance2) {
    if (collisionHasHeightDifference(height, kartHeight)) {
        return false;
    }
    return defaultSolveCollision(data, speed, kartPosition, position, distance2);
}

bool WallObject::defaultSolveCollision(CollisionData& data, const sf::Vector2f& speed,
                                       const sf::Vector2f& position,
                                       const sf::Vector2f& objectPosition, float distance2) {
    // The added minimum gives even a standing kart a push. Dividing by d below leaves only the
    // direction, so the push is (speed + 0.05) / 35 long at any distance: about 0.0043 for a speed
    // of 0.1.
    const float s = std::sqrt(speed.x * speed.x + speed.y * speed.y) + BUMP_MIN_SPEED;
    const float d = std::sqrt(distance2);
    // A kart exactly on the object's centre has no direction to be pushed in; a division by
    // zero here would poison its position.
    if (d > 0.0f) {
        data.momentum = (position - objectPosition) * s / (d * BUMP_MOMENTUM_DIVISOR);
    } else {
        data.momentum = sf::Vector2f(0.0f, 0.0f);
    }
    data.speedFactor = BUMP_SPEED_FACTOR;
    data.type = CollisionType::BUMP;
    return true;
}

bool WallObject::collisionHasHeightDifference(float heightA, float heightB) {
    return std::fabs(heightA - heightB) > MAX_COLLISION_HEIGHT_DIFFERENCE;
}

void WallObject::showPicture(sf::Sprite& sprite, const LazyTexture& picture) {
    // Passing true resets the sprite's rectangle to the whole texture; the origin set next is
    // computed from that rectangle.
    if (const sf::Texture* texture = picture.get()) sprite.setTexture(*texture, true);
    setBottomCentreOrigin(sprite);
}

void WallObject::setBottomCentreOrigin(sf::Sprite& sprite) {
    const sf::IntRect rect = sprite.getTextureRect();
    // Dividing by 2.0f keeps the half pixel of an odd width: 15 by 20 gives (7.5, 20).
    sprite.setOrigin(rect.width / 2.0f, static_cast<float>(rect.height));
}
