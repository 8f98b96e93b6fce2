#include <algorithm>
#include <cmath>
#include <iostream>

#include "entities/driver.h"
#include "entities/driverphysics.h"
#include "shared/racemath.h"

// A kart and the course under it: the land it drives on (slow ground, oil, ramps, zippers,
// special floor objects), its height and top speed, the walls it bounces off, and its falls into
// the void (a computer driver put back at once, the player's kart faded out, put back and
// lowered by the race official).

using namespace driverphysics;

namespace {

constexpr float SLOW_LAND_BRAKE = 0.2f;
constexpr float OIL_SLICK_MIN_SPEED = 0.01f;
constexpr float MORE_SPEED_UP_FACTOR = 1.2f;
constexpr float GRAVITY_POSITION = 78.4f;
constexpr float GRAVITY_SPEED = 156.8f;
constexpr float FALL_SPEED_DECAY = 1.1f;
// A land cell's side in course units.
constexpr float CELL = 1.0f / 128.0f;
constexpr float LAND_PROBE_RADIUS = 1.0f / 448.0f;
constexpr int WALL_COUNT_REACH = 4;
// Wall cells this close to the kart's centre count as touched when it bounces: two probe radii,
// as far as one step of a probe can reach.
constexpr float WALL_TOUCH_REACH = 2.0f * LAND_PROBE_RADIUS;
constexpr float STAR_BOUNCE_SPEED_RATIO = 0.97f;
constexpr float BOUNCE_SPEED_RATIO = 0.5f;
constexpr float MIN_BOUNCE_SPEED = 0.01f;
constexpr float DROWN_EFFECT_DISTANCE = 1.5f / 128.0f;
constexpr int COINS_LOST_ON_FALL = 2;
const sf::Time STOPPED_AFTER_FALL = sf::seconds(2.5f);
// The player waits for the race official, who ends the stop earlier.
const sf::Time PLAYER_STOPPED_AFTER_FALL = sf::seconds(10.0f);
constexpr float FALL_FADE_OUT_SECONDS = 1.5f;
constexpr float FALL_FADE_IN_SECONDS = 1.0f;

}  // namespace

void Driver::applyLand(float& accelerationLinear, const sf::Time& now) {
    const MapLand land = landAt(*world, position);
    const bool star = hasState(DriverState::STAR);
    if (star) {
        accelerationLinear *= 2.0f;
    } else if (land == MapLand::SLOW && !hasState(DriverState::SPEED_UP) &&
               speedForward > vehicle->slowLandMaxLinearSpeed) {
        accelerationLinear -= SLOW_LAND_BRAKE;
    }
    if ((!star && land == MapLand::SLOW) || height != 0.0f) return;

    switch (land) {
        case MapLand::OIL_SLICK:
            if (!star) applyHit();
            speedForward = std::max(speedForward, OIL_SLICK_MIN_SPEED);
            break;
        case MapLand::RAMP:
            std::cerr << "ERROR: MapLand::RAMP is deprecated" << std::endl;
            break;
        case MapLand::RAMP_HORIZONTAL:
        case MapLand::RAMP_VERTICAL:
            jumpRamp(land);
            break;
        case MapLand::ZIPPER:
            driveOverZipper(now);
            break;
        case MapLand::SPECIAL:
            world->collideWithSpecialFloorObject(*this);
            break;
        default:
            break;
    }
}

void Driver::driveOverZipper(const sf::Time& now) {
    if (!hasState(DriverState::SPEED_UP)) {
        raise(KartEvent::Type::ZIPPER_BOOST);
        speedForward = vehicle->maxSpeedUpLinearSpeed;
    } else if (!isPlayer()) {
        pushStateEnd(DriverState::MORE_SPEED_UP, now + MORE_SPEED_UP_DURATION);
        speedForward = MORE_SPEED_UP_FACTOR * vehicle->maxSpeedUpLinearSpeed;
    } else {
        speedForward = vehicle->maxSpeedUpLinearSpeed;
    }
    pushStateEnd(DriverState::SPEED_UP, now + SPEED_UP_DURATION);
}

void Driver::updateVerticalMotion(float t, const KartCommand& turnKeys) {
    if ((height <= 0.0f && heightSpeed <= 0.0f) || heldByOfficial) return;
    height += heightSpeed * t - GRAVITY_POSITION * t * t;
    if (height < 0.0f) {
        raise(KartEvent::Type::LANDED);
        if (!flyingFromRamp && turnKeys.holdsATurn()) driftPending = true;
        flyingFromRamp = false;
    }
    height = std::max(height, 0.0f);
    heightSpeed -= GRAVITY_SPEED * t;
    if (height == 0.0f) heightSpeed = 0.0f;
}

float Driver::topSpeed(float& accelerationLinear) const {
    float maxSpeed;
    if (hasState(DriverState::MORE_SPEED_UP)) {
        maxSpeed = MORE_SPEED_UP_FACTOR * vehicle->maxSpeedUpLinearSpeed;
    } else if (hasState(DriverState::SPEED_UP) || hasState(DriverState::STAR)) {
        maxSpeed = vehicle->maxSpeedUpLinearSpeed;
        accelerationLinear *= 2.0f;
    } else if (hasState(DriverState::SPEED_DOWN)) {
        maxSpeed = vehicle->maxSpeedDownLinearSpeed;
    } else {
        maxSpeed = vehicle->maxNormalLinearSpeed;
    }
    return maxSpeed + coins * COIN_SPEED;
}

// ---------------------------------------------------------------------------------------------
// Walls and falls

void Driver::checkMapLands(sf::Vector2f& move) {
    static const float PROBE_OFFSETS[] = {0.0f, PI / 2.0f, -PI / 2.0f, PI / 4.0f, -PI / 4.0f};
    const sf::Vector2f next = position + move;
    for (const float offset : PROBE_OFFSETS) {
        const sf::Vector2f probe = next + LAND_PROBE_RADIUS * RaceMath::heading(posAngle + offset);
        const MapLand land = landAt(*world, probe);
        if (land == MapLand::OUTER) {
            // Its skid, if any, is silenced with it.
            skidding = false;
            raise(KartEvent::Type::FALLING_OFF);
            falling = true;
            return;
        }
        if (land == MapLand::BLOCK) {
            hitBlock(probe, move);
            popStateEnd(DriverState::SPEED_UP);
            popStateEnd(DriverState::MORE_SPEED_UP);
            raise(KartEvent::Type::WALL_HIT);
            world->addEffectSparkles(position);
            speedForward = 0.0f;
            collisionMomentum = sf::Vector2f(0.0f, 0.0f);
            move = sf::Vector2f(0.0f, 0.0f);
            return;
        }
    }
}

namespace {
// Consecutive wall cells from the point, one cell at a time, in one direction.
int countBlocks(const RaceWorld& world, const sf::Vector2f& point, const sf::Vector2f& step) {
    int count = 0;
    for (int k = 1; k <= WALL_COUNT_REACH; k++) {
        if (landAt(world, point + static_cast<float>(k) * step) != MapLand::BLOCK) break;
        count++;
    }
    return count;
}
}  // namespace

namespace {
// A bounce component that would carry the kart further the way it was moving when it hit the
// wall is turned round. Reflecting the heading alone sends a kart that was pushed into a wall
// backwards (by an earlier bounce or a collision) straight back into it, every update, for ever.
float awayFromWall(float component, float moveComponent) {
    return component * moveComponent > 0.0f ? -component : component;
}

// The outward normal of the face of the wall cell at (column, row) nearest to the kart, when
// that face is within reach of the kart's centre; zero otherwise.
sf::Vector2f touchedWallFace(const RaceWorld& world, int column, int row,
                             const sf::Vector2f& kart) {
    const sf::Vector2f corner(static_cast<float>(column) * CELL, static_cast<float>(row) * CELL);
    if (landAt(world, corner + sf::Vector2f(CELL, CELL) / 2.0f) != MapLand::BLOCK) return {};
    const sf::Vector2f nearest(std::clamp(kart.x, corner.x, corner.x + CELL),
                               std::clamp(kart.y, corner.y, corner.y + CELL));
    const sf::Vector2f away = kart - nearest;
    const float distance2 = length2(away);
    if (distance2 <= 0.0f || distance2 > WALL_TOUCH_REACH * WALL_TOUCH_REACH) return {};
    return away / std::sqrt(distance2);
}

// The bounce is turned away from the face of every wall cell close around the kart. In a notch,
// where a wall steps by a cell, the kart touches two walls at once: a bounce turned away from
// one of them alone sends it into the other, and back, every update, for ever.
sf::Vector2f awayFromNearWalls(const RaceWorld& world, sf::Vector2f bounce,
                               const sf::Vector2f& kart) {
    const int column = static_cast<int>(kart.x * GRID_CELLS);
    const int row = static_cast<int>(kart.y * GRID_CELLS);
    for (int dr = -1; dr <= 1; dr++) {
        for (int dc = -1; dc <= 1; dc++) {
            const sf::Vector2f normal = touchedWallFace(world, column + dc, row + dr, kart);
            const float into = bounce.x * normal.x + bounce.y * normal.y;
            if (into < 0.0f) bounce -= 2.0f * into * normal;
        }
    }
    return bounce;
}
}  // namespace

void Driver::hitBlock(const sf::Vector2f& point, const sf::Vector2f& move) {
    const int alongX = countBlocks(*world, point, sf::Vector2f(-CELL, 0.0f)) +
                       countBlocks(*world, point, sf::Vector2f(CELL, 0.0f));
    const int alongY = countBlocks(*world, point, sf::Vector2f(0.0f, -CELL)) +
                       countBlocks(*world, point, sf::Vector2f(0.0f, CELL));
    float speed, direction;
    if (collisionMomentum == sf::Vector2f(0.0f, 0.0f)) {
        speed = speedForward;
        direction = posAngle;
    } else {
        speed = std::sqrt(length2(collisionMomentum));
        direction = RaceMath::atan2(collisionMomentum.y, collisionMomentum.x);
    }
    collisionMomentum = sf::Vector2f(0.0f, 0.0f);
    const float ratio = hasState(DriverState::STAR) ? STAR_BOUNCE_SPEED_RATIO : BOUNCE_SPEED_RATIO;
    speed = std::max(speed, vehicle->maxNormalLinearSpeed * ratio);
    speed = std::max(speed, MIN_BOUNCE_SPEED);
    const sf::Vector2f b = speed * RaceMath::heading(direction);
    if (alongX > WALL_COUNT_REACH && alongY < WALL_COUNT_REACH) {
        bounceMomentum = sf::Vector2f(b.x, awayFromWall(-b.y, move.y));
    } else if (alongX <= WALL_COUNT_REACH - 1 && alongY > WALL_COUNT_REACH) {
        bounceMomentum = sf::Vector2f(awayFromWall(-b.x, move.x), b.y);
    } else {
        bounceMomentum = sf::Vector2f(awayFromWall(-b.x, move.x), awayFromWall(-b.y, move.y));
    }
    bounceMomentum = awayFromNearWalls(*world, bounceMomentum, position);
}

void Driver::handleFall(sf::Vector2f& move, const sf::Time& now) {
    speedTurn = 0.0f;
    speedForward /= FALL_SPEED_DECAY;
    if (isPlayer()) {
        handlePlayerFall(move, now);
        return;
    }
    falls++;
    putBackAfterFall(now);
    // The kart now stands somewhere else: the move computed for the old place no longer applies.
    move = sf::Vector2f(0.0f, 0.0f);
}

// The player's kart sinks while the view fades to black; once it is black the kart is put back
// on the road, the view fades in and the race official lowers the kart onto the course.
void Driver::handlePlayerFall(sf::Vector2f& move, const sf::Time& now) {
    animator.fall();
    if (!fallFade.hasBegun()) {
        falls++;
        const sf::Vector2f ahead = RaceMath::heading(posAngle);
        world->addEffectDrown(position + ahead * DROWN_EFFECT_DISTANCE);
        raise(KartEvent::Type::FELL);
        pushStateEnd(DriverState::STOPPED, now + PLAYER_STOPPED_AFTER_FALL);
        fallFade.start(FALL_FADE_OUT_SECONDS, false);
    }
    raise(KartEvent::Type::FALLING);
    if (fallFade.isBlack()) putBackByOfficial(move);
}

void Driver::holdRescueKey(const KartCommand& command, const sf::Time& deltaTime) {
    if (!command.isHeld(KartCommand::RESCUE)) {
        rescueKeyHeld = sf::Time::Zero;
        rescueKeyReleased = true;
        return;
    }
    // While the kart spins, falls or is on the official's line, the hold waits.
    if (!rescueKeyReleased || !takesControls() || falling || heldByOfficial || rescueCalled) {
        return;
    }
    rescueKeyHeld += deltaTime;
    if (rescueKeyHeld < RESCUE_CALL_HOLD) return;
    rescueKeyHeld = sf::Time::Zero;
    rescueKeyReleased = false;
    callOfficial(now());
}

// The kart stops where it is while the view fades to black, as for a fall.
void Driver::callOfficial(const sf::Time& now) {
    rescueCalled = true;
    setSkidding(false);
    raise(KartEvent::Type::RESCUE_CALLED);
    pushStateEnd(DriverState::STOPPED, now + PLAYER_STOPPED_AFTER_FALL);
    fallFade.start(FALL_FADE_OUT_SECONDS, false);
}

// Once the view is black the kart is put back: after a fall where the guidance field leads from
// its path, after a call where it left the road.
void Driver::awaitOfficial(sf::Vector2f& move) {
    if (fallFade.isBlack()) putBackByOfficial(move);
}

void Driver::putBackByOfficial(sf::Vector2f& move) {
    speedTurn = speedForward = 0.0f;
    if (rescueCalled) {
        relocateToRoadBehind();
    } else {
        relocateToNearestGoodPosition();
    }
    clearFlagsAndStates();
    animator.reset();
    fallFade.start(FALL_FADE_IN_SECONDS, true);
    beginRescue();
    move = sf::Vector2f(0.0f, 0.0f);
}

// A rescue still holding the kart from an earlier fall lets it go first, two coins lighter.
void Driver::beginRescue() {
    if (rescue.isHolding()) endRescue();
    rescue.begin();
    heldByOfficial = true;
    raise(KartEvent::Type::RESCUED);
}

void Driver::endRescue() {
    heldByOfficial = false;
    addCoin(-RESCUE_COIN_LOSS);
    popStateEnd(DriverState::STOPPED);
}

void Driver::advanceRescue(const sf::Time& deltaTime) {
    if (!rescue.isHolding()) return;
    if (rescue.advance(deltaTime.asSeconds())) {
        endRescue();
    } else {
        height = rescue.kartHeight();
    }
}

void Driver::advanceFallFade(const sf::Time& deltaTime) { fallFade.advance(deltaTime.asSeconds()); }

void Driver::putBackAfterFall(const sf::Time& now) {
    clearFlagsAndStates();
    speedForward = 0.0f;
    animator.reset();
    addCoin(-COINS_LOST_ON_FALL);
    relocateToNearestGoodPosition();
    pushStateEnd(DriverState::STOPPED, now + STOPPED_AFTER_FALL);
    pushStateEnd(DriverState::INVISIBLE, now + STOPPED_AFTER_FALL);
    falling = false;
}

void Driver::clearFlagsAndStates() {
    heldByOfficial = falling = driftPending = flyingFromRamp = rescueCalled = false;
    state = 0;
    stateEnd.fill(sf::Time::Zero);
}
