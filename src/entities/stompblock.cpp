/*
 * Runs the block through a cycle of falling, resting, rising and waiting, and decides what happens
 * to a kart that touches it. One timer serves all four phases: it counts up from a negative value
 * to zero while waiting, and from zero to the phase's duration while moving. The height set by the
 * moving phases is what solveCollision uses to tell a raised block from one that can crush. The
 * race must be set before a phase ends, as it supplies the random waits.
 */
#include "entities/stompblock.h"

#include <algorithm>

#include "gui/picturefile.h"
#include "map/imageutils.h"
#include "map/map.h"
#include "race/raceworld.h"

LazyTexture Stompblock::assetNormal;
LazyTexture Stompblock::assetSuper;

void Stompblock::loadAssets(const std::string& file, const sf::IntRect& normal,
                            const sf::IntRect& super) {
    sf::Image sheet;
    ImageUtils::loadQuietly(sheet, file);  // one line when the file is missing or damaged
    PictureFile::cutTexture(assetNormal.make(), sheet, normal);
    PictureFile::cutTexture(assetSuper.make(), sheet, super);
}

Stompblock::Stompblock(const sf::Vector2f& pixelPosition, bool super)
    : WallObject(pixelPosition, VISUAL_RADIUS, HITBOX_RADIUS, TOP_HEIGHT, Map::COURSE_SIZE,
                 Map::COURSE_SIZE),
      isSuper(super) {
    // This is the block's own sprite, which hides the base class's shadow sprite of the same name.
    showPicture(sprite, super ? assetSuper : assetNormal);
}

void Stompblock::update(const sf::Time& deltaTime) {
    timer += deltaTime.asSeconds();
    switch (state) {
        case WAITING_UP:
            // A new block has timer 0, so its first update already starts the fall.
            if (timer >= 0.0f) {
                state = FALLING;
                timer = 0.0f;
            }
            break;
        case FALLING:
            updateFalling();
            break;
        case WAITING_DOWN:
            if (timer >= 0.0f) {
                state = RISING;
                timer = 0.0f;
            }
            break;
        case RISING:
            updateRising();
            break;
        default:
            break;
    }
}

void Stompblock::updateFalling() {
    // The clamp makes the height end at exactly 0 and lets the equality test below succeed even
    // when an update overshoots the duration.
    timer = std::min(timer, FALL_DURATION);
    height = (FALL_DURATION - timer) * FALL_SPEED_FACTOR * TOP_HEIGHT;
    if (timer == FALL_DURATION) {
        state = WAITING_DOWN;
        // The remainder is 0, 1 or 2, so the timer starts at -2, -3 or -4 seconds.
        timer = -(MIN_WAIT + world->nextRandom() % WAIT_DOWN_RANDOM_RANGE);
    }
}

void Stompblock::updateRising() {
    timer = std::min(timer, RISE_DURATION);
    height = timer * TOP_HEIGHT * RISE_SPEED_FACTOR;
    if (timer == RISE_DURATION) {
        state = WAITING_UP;
        timer = -(MIN_WAIT + world->nextRandom() % WAIT_UP_RANDOM_RANGE);
        if (isSuper) {
            // Shortens the wait up high from 2 to 6 seconds to 1.7 to 5.1.
            timer *= SUPER_WAIT_FACTOR;
        }
    }
}

bool Stompblock::solveCollision(CollisionData& data, const sf::Vector2f& speed,
                                const sf::Vector2f& kartPosition, float, float kartHeight,
                                bool isImmune, float distance2) {
    // The second test matters for a kart in the air: at height 3 it is within 2.5 of a block at 5,
    // yet must not be crushed by it.
    if (collisionHasHeightDifference(height, kartHeight) || height > MAX_SMASH_HEIGHT) {
        return false;  // the kart passes under the raised block
    }
    const bool underBlock = distance2 <= hitboxRadius * hitboxRadius;
    const bool onTheWayDown = state == FALLING || state == WAITING_DOWN;
    const float speed2 = speed.x * speed.x + speed.y * speed.y;
    // Applies to a resting block only: a kart faster than about 0.055 (the root of 0.003) is
    // bumped, while a falling block smashes at any speed.
    const bool passesAtSpeed = state == WAITING_DOWN && speed2 > MAX_CRAWL_SPEED2;
    if (!underBlock || !onTheWayDown || passesAtSpeed) {
        return defaultSolveCollision(data, speed, kartPosition, position, distance2);
    }
    data.momentum = sf::Vector2f(0.0f, 0.0f);
    if (isImmune) {
        data.speedFactor = 1.0f;
        data.type = CollisionType::BUMP;
    } else {
        data.speedFactor = 0.0f;
        data.type = CollisionType::SMASH;
    }
    return true;
}
