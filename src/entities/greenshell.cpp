/*
 * Moves a thrown shell over the course and lets the land under it end or redirect its run.
 * update() splits the frame into sub-steps; moveSubStep() advances position and height, then reads
 * the land, and bounceOffWall() turns the shell round at a wall. Once used is set, by breaking,
 * sinking, leaving the course or hitting a kart through hitKart(), no further sub-step runs.
 */
#include "entities/greenshell.h"

#include <algorithm>
#include <cmath>

#include "map/map.h"
#include "race/raceworld.h"
#include "shared/definitions.h"
#include "shared/racemath.h"

LazyTexture GreenShell::assetShell;

namespace {
constexpr float CELLS = static_cast<float>(Map::LAND_GRID_SIZE);
}  // namespace

void GreenShell::loadAssets(const std::string& file, const sf::IntRect& rect) {
    loadTexture(assetShell, file, rect);
}

GreenShell::GreenShell(const sf::Vector2f& position, float angle, bool forward, float height)
    : ItemWithState(position * static_cast<float>(Map::COURSE_SIZE), VISUAL_RADIUS, HITBOX_RADIUS,
                    height, Map::COURSE_SIZE, Map::COURSE_SIZE) {
    const float direction = forward ? angle : angle + PI;
    const sf::Vector2f u = RaceMath::heading(direction);
    this->position = position + THROW_OFFSET * u;
    // The factor counts offsets per second: 0.0064453124 * 80 gives about 0.516 course widths a
    // second, whatever the thrower's own speed.
    speed = THROW_OFFSET * SPEED_FACTOR * u;
    showTexture(assetShell);
}

GreenShell::GreenShell(Blank)
    : ItemWithState(sf::Vector2f(), VISUAL_RADIUS, HITBOX_RADIUS, 0.0f, Map::COURSE_SIZE,
                    Map::COURSE_SIZE) {
    showTexture(assetShell);
}

void GreenShell::update(const sf::Time& deltaTime) {
    const float step = deltaTime.asSeconds() / static_cast<float>(SUB_STEPS);
    for (int k = 0; k < SUB_STEPS && !used; k++) moveSubStep(step);
}

void GreenShell::moveSubStep(float step) {
    const sf::Vector2f oldPosition = position;
    position += step * speed;
    verticalSpeed -= GRAVITY * step;
    height = std::max(0.0f, height + step * verticalSpeed);
    // Tested before the land is read, so that getLand() is asked only about places inside the
    // course square.
    if (isOffCourse()) {
        used = true;
        return;
    }
    // In the air it touches no land.
    if (height > 0.0f) return;
    switch (world->getLand(position)) {
        case MapLand::BLOCK:
            if (bouncesLeft < 1) {
                used = true;
                world->addEffectBreak(this);
            } else {
                bounceOffWall(oldPosition);
            }
            break;
        case MapLand::RAMP_HORIZONTAL:
        case MapLand::RAMP_VERTICAL:
            // Set, not added: gravity keeps lowering verticalSpeed while the shell runs along the
            // ground, and a sum would spoil the hop. From 150 the shell rises for about 0.15 s.
            verticalSpeed = RAMP_HOP_SPEED;
            break;
        case MapLand::OUTER:
            used = true;
            world->addEffectDrown(position);
            break;
        default:
            break;
    }
}

// Reverses the speed across the wall that was met: the component along which the wall cell's
// centre lies farther from the old position.
void GreenShell::bounceOffWall(const sf::Vector2f& oldPosition) {
    const sf::Vector2f move = position - oldPosition;
    sf::Vector2f wall = position;
    for (int k = 1; k <= WALL_SEARCH_STEPS; k++) {
        const sf::Vector2f probe =
            oldPosition + move * (static_cast<float>(k) / static_cast<float>(WALL_SEARCH_STEPS));
        if (world->getLand(probe) == MapLand::BLOCK) {
            wall = probe;
            break;
        }
    }
    const float cx = (static_cast<float>(Map::landCellIndex(wall.x * CELLS)) + 0.5f) / CELLS;
    const float cy = (static_cast<float>(Map::landCellIndex(wall.y * CELLS)) + 0.5f) / CELLS;
    // With offsets to the cell centre of 0.004 in x and 0.001 in y, the wall was met sideways and
    // speed.x flips; a tie flips speed.y.
    if (std::fabs(cx - oldPosition.x) > std::fabs(cy - oldPosition.y)) {
        speed.x = -speed.x;
    } else {
        speed.y = -speed.y;
    }
    // Steps back out of the wall, or the next sub-step would start inside it and could spend
    // another bounce.
    position = oldPosition;
    bouncesLeft--;
}

bool GreenShell::solveCollision(CollisionData& data, const sf::Vector2f&, const sf::Vector2f&,
                                float, float kartHeight, bool isImmune, float) {
    return hitKart(data, kartHeight, isImmune);
}
