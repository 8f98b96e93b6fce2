// The sprites standing on the course, placed in the race view of a camera kart with the depth
// keys the race sorts them by.
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <algorithm>
#include <cmath>

#include "entities/driver.h"
#include "entities/item.h"
#include "entities/wallobject.h"
#include "map/map.h"
#include "map/mode7.h"

namespace {
// Sprites on the course are drawn at 23/56 of their native size before distance scaling.
constexpr float SPRITE_BASE_SCALE = 0.4107143f;
// Distance factor f = 1 / (3.6 ln(0.8 z + 1.02)).
constexpr float DISTANCE_LOG_FACTOR = 3.6f;
// Depth 1 gives 1 / (3.6 ln 1.82), about 0.46, while depth 0 gives about 14.
constexpr float DISTANCE_DEPTH_FACTOR = 0.8f;
// Being above 1, it keeps the logarithm positive at depth 0, where ln(1) would mean a division by
// zero.
constexpr float DISTANCE_OFFSET = 1.02f;
// Shadows flatten with distance: their height is divided by max(1, 5 z).
constexpr float SHADOW_FLATTENING = 5.0f;
// Shadow alpha: (40 - height) * 5.5, never below zero.
constexpr float SHADOW_FADE_HEIGHT = 40.0f;
constexpr float SHADOW_FADE_PER_HEIGHT = 5.5f;
// A kart's shadow is twice the kart's own view scale.
constexpr float KART_SHADOW_SIZE = 2.0f * SPRITE_BASE_SCALE;

// Shadow on the ground under a sprite placed at `placement`, its scale already set for size.
void placeShadow(sf::Sprite& shadow, const Map::SpritePlacement& placement, float scale,
                 float height) {
    // scale() multiplies what the sprite already has, so the caller must set the base scale anew
    // before each call. At depth 0.1 the divisor stays 1, and at depth 0.4 it is 2, which halves
    // the shadow's height.
    const float f = placement.distanceFactor * scale;
    shadow.scale(f, f / std::max(1.0f, SHADOW_FLATTENING * placement.depth));
    // Uses the ground point and not the lifted one, so the shadow stays on the road while the
    // object rises.
    shadow.setPosition(placement.ground);
    shadow.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(Map::shadowAlpha(height))));
}

// The object's own picture at its place in the view.
void placeStanding(sf::Sprite& sprite, const Map::SpritePlacement& placement, float scale) {
    // The sprite lives on between frames; without this reset the distance factors of successive
    // frames would multiply up.
    sprite.setScale(SPRITE_BASE_SCALE, SPRITE_BASE_SCALE);
    sprite.scale(placement.distanceFactor * scale, placement.distanceFactor * scale);
    sprite.setPosition(placement.position);
}
}  // namespace

// Height 0 gives 220, 20 gives 110, and 40 or more gives 0. The callers here draw shadows only for
// heights above 0, so the value fits the 8-bit alpha.
int Map::shadowAlpha(float height) {
    return static_cast<int>(std::max((SHADOW_FADE_HEIGHT - height) * SHADOW_FADE_PER_HEIGHT, 0.0f));
}

bool Map::placeSprite(const Driver& camera, const sf::Vector2f& position, float visualRadius,
                      float height, const sf::Vector2f& targetSize, float scale,
                      SpritePlacement& placement) {
    // The point of the object nearest the camera along the view direction.
    const sf::Vector2f toward(std::cos(camera.posAngle), std::sin(camera.posAngle));
    // With heading 0 the view direction is (1, 0), so an object at (0.5, 0.5) with radius 0.01 is
    // projected from (0.49, 0.5). Depth and size therefore follow its near side, not its centre.
    const sf::Vector2f nearest = position - visualRadius * toward;
    sf::Vector2f screen;
    float z = 0.0f;
    // On false the placement keeps its former values, so callers must skip the object.
    if (!mapToScreen(camera.position, camera.posAngle, nearest, screen, z)) {
        return false;
    }
    const float x = screen.x * targetSize.x;
    // The projected height is a fraction of the race view alone, so it is scaled to that band and
    // moved down below the sky.
    const float y =
        targetSize.y * Mode7::RACE_VIEW_HEIGHT * screen.y + targetSize.y * Mode7::SKY_HEIGHT;
    const float f =
        1.0f / (DISTANCE_LOG_FACTOR * std::log(DISTANCE_DEPTH_FACTOR * z + DISTANCE_OFFSET));
    placement.ground = sf::Vector2f(x, y);
    // Window y grows downwards, hence the subtraction. The lift shrinks with distance like the
    // sprite: height 10 at factor 0.46 and scale 2 rises 9.2 pixels.
    placement.position = sf::Vector2f(x, y - height * f * scale);
    placement.depth = z;
    placement.distanceFactor = f;
    return true;
}

void Map::getWallDrawables(const sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                           float scale, const std::vector<std::shared_ptr<WallObject>>& wallObjects,
                           Drawables& drawables) {
    const sf::Vector2f size(target.getSize());
    SpritePlacement placement;
    for (const auto& object : wallObjects) {
        if (!placeSprite(*camera, object->position, object->visualRadius, object->height, size,
                         scale, placement)) {
            continue;
        }
        // The sprite field serves as the shadow and getSprite() gives the standing picture. The
        // list stores pointers to both, so the objects must outlive its use.
        if (object->height > 0.0f) {
            sf::Sprite& shadow = object->sprite;
            shadow.setScale(SPRITE_BASE_SCALE, SPRITE_BASE_SCALE);
            placeShadow(shadow, placement, scale, object->height);
            drawables.emplace_back(placement.depth + SHADOW_DEPTH_OFFSET, &shadow);
        }
        sf::Sprite& sprite = object->getSprite();
        placeStanding(sprite, placement, scale);
        drawables.emplace_back(placement.depth, &sprite);
    }
}

void Map::getItemDrawables(const sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                           float scale, const std::vector<std::shared_ptr<Item>>& items,
                           Drawables& drawables) {
    const sf::Vector2f size(target.getSize());
    SpritePlacement placement;
    for (const auto& item : items) {
        // The null test comes first, so an empty slot is skipped before its position is read.
        if (!item || !placeSprite(*camera, item->position, item->visualRadius, item->height, size,
                                  scale, placement)) {
            continue;
        }
        sf::Sprite& sprite = item->getSprite();
        placeStanding(sprite, placement, scale);
        // The lead changes only the sorting key, not place or size: depth 0.30 with a lead of 0.02
        // sorts as 0.28, nearer than its true depth.
        drawables.emplace_back(placement.depth - item->depthLead(), &sprite);
    }
}

void Map::getDriverDrawables(const sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                             const std::array<std::shared_ptr<Driver>, 8>& drivers, float scale,
                             Drawables& drawables) {
    const sf::Vector2f size(target.getSize());
    SpritePlacement placement;
    for (const auto& driver : drivers) {
        if (!driver || driver == camera || !driver->isVisible()) continue;
        if (!placeSprite(*camera, driver->position, driver->visualRadius, driver->height, size,
                         scale, placement)) {
            continue;
        }
        // Picks the view by the camera's heading relative to the kart's, which is 0 when both head
        // the same way. It runs before the kart's sprite and scale are read below.
        driver->animator.setViewSprite(camera->posAngle - driver->posAngle);
        sf::Sprite& kart = driver->getSprite();
        // Moves only the kart's picture; the ground point, and with it the shadow, stays put.
        placement.position.y -= driver->animator.offset.y * scale;
        if (driver->height > 0.0f) {
            sf::Sprite& shadow = driver->sprite;
            // Reads the kart's scale before the distance factor is applied to it further down;
            // after that, the factor would count twice in the shadow.
            shadow.setScale(KART_SHADOW_SIZE * kart.getScale().x,
                            KART_SHADOW_SIZE * kart.getScale().y);
            placeShadow(shadow, placement, scale, driver->height);
            drawables.emplace_back(placement.depth + SHADOW_DEPTH_OFFSET, &shadow);
        }
        kart.scale(placement.distanceFactor * scale, placement.distanceFactor * scale);
        kart.setPosition(placement.position);
        drawables.emplace_back(placement.depth, &kart);
    }
}
