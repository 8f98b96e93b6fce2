/*
 * Sends a banana forward in a lob or drops it backward, then lets it fall until it lies still. The
 * constructor sets the start and speeds, and update integrates them each step. Leaving the course
 * or landing on outer ground marks it used.
 */
#include "entities/banana.h"

#include <algorithm>
#include <cmath>

#include "map/map.h"
#include "race/raceworld.h"
#include "shared/racemath.h"

LazyTexture Banana::assetBanana;

void Banana::loadAssets(const std::string& file, const sf::IntRect& rect) {
    loadTexture(assetBanana, file, rect);
}

// The extra 1.0 means that a banana released at height 0 still falls, as update treats height 0 as
// already lying.
Banana::Banana(const sf::Vector2f& position, float angle, bool forward, float height)
    : ItemWithState(position * static_cast<float>(Map::COURSE_SIZE), VISUAL_RADIUS, HITBOX_RADIUS,
                    height + 1.0f, Map::COURSE_SIZE, Map::COURSE_SIZE) {
    const sf::Vector2f u = RaceMath::heading(angle);
    if (forward) {
        this->position = position + THROW_OFFSET * u;
        speed = THROW_OFFSET * LOB_SPEED_FACTOR * u;
        verticalSpeed = LOB_VERTICAL_SPEED;
    } else {
        this->position = position - THROW_OFFSET * u;
        speed = -THROW_OFFSET * u;
        verticalSpeed = 0.0f;
    }
    showTexture(assetBanana);
}

Banana::Banana(Blank)
    : ItemWithState(sf::Vector2f(), VISUAL_RADIUS, HITBOX_RADIUS, 0.0f, Map::COURSE_SIZE,
                    Map::COURSE_SIZE) {
    showTexture(assetBanana);
}

void Banana::update(const sf::Time& deltaTime) {
    if (height == 0.0f) {
        // Lying on the ground.
        speed = sf::Vector2f(0.0f, 0.0f);
        verticalSpeed = 0.0f;
        return;
    }
    const float dt = deltaTime.asSeconds();
    position += dt * speed;
    // The clamp yields exactly 0, which the equality tests below and at the next update's start
    // rely on.
    height = std::max(height + dt * verticalSpeed, 0.0f);
    verticalSpeed -= GRAVITY * dt;
    // Tested first, so getLand is asked only about positions on the course, and only in the
    // landing step.
    if (isOffCourse()) {
        used = true;
    } else if (height == 0.0f && world->getLand(position) == MapLand::OUTER) {
        used = true;
        world->addEffectDrown(position);
    }
}

bool Banana::solveCollision(CollisionData& data, const sf::Vector2f&, const sf::Vector2f&, float,
                            float kartHeight, bool isImmune, float) {
    return hitKart(data, kartHeight, isImmune);
}
