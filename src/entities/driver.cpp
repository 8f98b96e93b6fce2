#include "entities/driver.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "ai/gradientdescent.h"
#include "entities/collisionhashmap.h"
#include "gamerandom.h"

const sf::Time Driver::SPEED_UP_DURATION = sf::seconds(1.5f);
const sf::Time Driver::MORE_SPEED_UP_DURATION = sf::seconds(0.75f);
const sf::Time Driver::SPEED_DOWN_DURATION = sf::seconds(10.0f);
const sf::Time Driver::STAR_DURATION = sf::seconds(10.0f);
const sf::Time Driver::UNCONTROLLED_DURATION = sf::seconds(1.0f);
const sf::Time Driver::ITEM_USE_WAIT = sf::seconds(2.0f);
const sf::Time Driver::FOLLOWED_PATH_UPDATE_INTERVAL = sf::seconds(0.25f);

namespace {

// Physics of the kart.
constexpr float GROUND_DRAG = -0.04f;
constexpr float TURN_DAMPING = 1.2f;
constexpr float CATCH_UP_PER_RANK = 0.0085f;
constexpr float SLOW_LAND_BRAKE = 0.2f;
constexpr float OIL_SLICK_MIN_SPEED = 0.01f;
constexpr float MORE_SPEED_UP_FACTOR = 1.2f;
constexpr float GRAVITY_POSITION = 78.4f;
constexpr float GRAVITY_SPEED = 156.8f;
constexpr float COLLISION_MOMENTUM_DECAY = 1.2f;
constexpr float BOUNCE_MOMENTUM_DECAY = 1.3f;
constexpr float FALL_SPEED_DECAY = 1.1f;
constexpr float LAND_PROBE_RADIUS = 1.0f / 448.0f;
constexpr float CELL = 1.0f / 128.0f;
constexpr int GRID_CELLS = 128;
constexpr int WALL_COUNT_REACH = 4;
// Wall cells this close to the kart's centre count as touched when it bounces: two probe radii,
// as far as one step of a probe can reach.
constexpr float WALL_TOUCH_REACH = 2.0f * LAND_PROBE_RADIUS;
constexpr float STAR_BOUNCE_SPEED_RATIO = 0.97f;
constexpr float BOUNCE_SPEED_RATIO = 0.5f;
constexpr float MIN_BOUNCE_SPEED = 0.01f;
constexpr float DROWN_EFFECT_DISTANCE = 1.5f / 128.0f;
constexpr int COINS_LOST_ON_FALL = 2;
constexpr int COINS_LOST_ON_HIT = 2;
constexpr int COINS_LOST_ON_SMASH = 3;
const sf::Time STOPPED_AFTER_FALL = sf::seconds(2.5f);
// The player waits for the race official, who ends the stop earlier.
const sf::Time PLAYER_STOPPED_AFTER_FALL = sf::seconds(10.0f);
constexpr float FALL_FADE_OUT_SECONDS = 1.5f;
constexpr float FALL_FADE_IN_SECONDS = 1.0f;

// Effects.
constexpr float THUNDER_SPEED_RATIO = 0.3f;
constexpr float HIT_SPEED_RATIO = 0.6f;
constexpr float SHORT_JUMP_HEIGHT = 3.0f;
constexpr float RAMP_JUMP_SPEED_FACTOR = 768.0f;
constexpr float RAMP_JUMP_MIN_SPEED = 20.0f;
constexpr float RAMP_JUMP_MAX_SPEED = 40.0f;
constexpr float RAMP_SPEED_KEPT = 0.75f;
constexpr float RAMP_MIN_SPEED = 0.1f;
constexpr float START_GRID_IDLE_BRAKE = 0.24f;

// Kart against kart.
constexpr float STAR_VICTIM_SPEED_FACTOR = 0.4f;
constexpr float TINY_SQUARE = 1e-12f;
constexpr float KART_PUSH = 0.1f;
constexpr float KART_BUMP_SPEED_FACTOR = 0.95f;

// Drawing the player's own kart.
constexpr float OWN_KART_SCREEN_HEIGHT = 0.45f;
constexpr float OWN_KART_DEPTH = 0.044921875f;
constexpr float SHADOW_DEPTH_OFFSET = 10000.0f;
constexpr float OWN_KART_HEIGHT_LIFT = 8.0f;
constexpr float SHADOW_SCALE = 2.0f * 23.0f / 56.0f;
constexpr float OWN_SHADOW_FADE_HEIGHT = 50.0f;
constexpr float OWN_SHADOW_FADE = 5.0f;

// Steering.
constexpr float SPEED_GRAPH_LOW = 0.25f;
constexpr float SPEED_GRAPH_MIDDLE = 0.45f;
constexpr float SPEED_GRAPH_HIGH = 0.95f;
constexpr float SPEED_GRAPH_HALF = 0.5f;
constexpr float HEAVY_GRAPH_DIP = 0.075f;
constexpr float SPEED_GRAPH_TOP = 0.0125f;
constexpr float DRIFT_KICK = 0.41f;
constexpr float HARD_TURN_RATIO = 0.4f;
constexpr float SOFT_TURN_INCREMENT = 0.15f;
constexpr float TURN_BRAKE_SPEED_RATIO = 0.9f;
constexpr float BRAKE_SOUND_SPEED_RATIO = 0.2f;
constexpr float BRAKE_DECELERATION = 0.2f;
// The computer drivers' steady turn: a multiple of the turning acceleration per step, up to a
// multiple of the turning limit; sharp when the road ends ahead.
constexpr float STEADY_TURN_RATE = 2.0f;
constexpr float SHARP_TURN_RATE = 5.0f;
constexpr float STEADY_TURN_LIMIT = 1.0f;
constexpr float SHARP_TURN_LIMIT = 1.5f;

// Lap bookkeeping and relocation.
constexpr float BOOKKEEPING_MIN = 0.0001f;
constexpr float BOOKKEEPING_MAX = 0.9999f;
constexpr int DIRECTION_EVIDENCE = 5;
constexpr float STUCK_REACH = 1.0f / 128.0f;
constexpr int RELOCATION_EXTRA_STEPS_MIN = 2;
constexpr int RELOCATION_EXTRA_STEPS_RANGE = 6;
constexpr int RELOCATION_BEHIND_LINE = 2;
// A walk over the guidance field that has not left the void after this many cells never will.
constexpr int MAX_RELOCATION_WALK = 2 * GRID_CELLS;

bool isOutsideCourse(const sf::Vector2f& p) { return p.x < 0.0f || p.x > 1.0f || p.y < 0.0f || p.y > 1.0f; }

MapLand landAt(const sf::Vector2f& p) { return Map::getLandOrVoid(p); }

float length2(const sf::Vector2f& v) { return v.x * v.x + v.y * v.y; }

int bitIndex(DriverState s) {
    int index = 0;
    for (std::uint32_t bits = static_cast<std::uint32_t>(s); bits > 1; bits >>= 1) index++;
    return index;
}

// One step of the relocation walk along the guidance field; c counts steps since the line.
void updatePosition(sf::Vector2f& position, int& c) {
    position += AIGradientDescent::getNextDirection(position);
    if (c > 0) {
        c++;
    } else if (AIGradientDescent::getPositionValue(position) == 0) {
        c = 1;
    }
}

// Walks while the kart stands on void; false when the walk gives up.
bool walkOffVoid(sf::Vector2f& position, int& c) {
    for (int steps = 0; landAt(position) == MapLand::OUTER; steps++) {
        if (steps >= MAX_RELOCATION_WALK) return false;
        updatePosition(position, c);
    }
    return true;
}

}  // namespace

Driver::Driver(const char* spriteFile, const sf::Vector2f& initialPosition, float visualRadius,
               float hitboxRadius, float height, int mapWidth, int mapHeight, int id,
               float initialAngle, DriverControlType controlType,
               const VehicleProperties& vehicle, RaceRankingArray* positions, bool inRace,
               int farVision, float itemProbModifier, int impediment)
    : WallObject(initialPosition, visualRadius, hitboxRadius, height, mapWidth, mapHeight),
      id(id),
      animator(spriteFile),
      posAngle(initialAngle),
      controlType(controlType),
      vehicle(&vehicle),
      positions(positions),
      inRace(inRace),
      farVision(farVision),
      itemProbModifier(itemProbModifier),
      impediment(impediment) {}

sf::Sprite& Driver::getSprite() { return animator.sprite; }

void Driver::raise(KartEvent::Type type, int value) const {
    if (race) race->raise(type, this, value);
}

// ---------------------------------------------------------------------------------------------
// Timed states

void Driver::pushStateEnd(DriverState s, const sf::Time& endTime) {
    state |= static_cast<std::uint32_t>(s);
    stateEnd[bitIndex(s)] = endTime;
}

void Driver::popStateEnd(DriverState s) {
    state &= ~static_cast<std::uint32_t>(s);
    stateEnd[bitIndex(s)] = sf::Time::Zero;
}

std::uint32_t Driver::popStateEnd(const sf::Time& now) {
    std::uint32_t cleared = 0;
    for (int i = 0; i < NUM_STATES; i++) {
        const std::uint32_t bit = 1u << i;
        if ((state & bit) && stateEnd[i] < now) {
            state &= ~bit;
            cleared |= bit;
        }
    }
    return cleared;
}

bool Driver::hasState(DriverState s) const { return (state & static_cast<std::uint32_t>(s)) != 0; }

bool Driver::canDrive() const {
    return !hasState(DriverState::UNCONTROLLED) && !hasState(DriverState::STOPPED);
}

bool Driver::isImmune() const { return hasState(DriverState::STAR); }

bool Driver::isVisible() const { return !hasState(DriverState::INVISIBLE); }

// ---------------------------------------------------------------------------------------------
// The fixed step

void Driver::beginStep(const KartCommand& turnKeys) {
    dampTurning(turnKeys);
    popStateEnd(now());
}

bool Driver::takesControls() const {
    return !hasState(DriverState::UNCONTROLLED) && !hasState(DriverState::STOPPED);
}

void Driver::drive(const KartCommand& command, const KartCommand& turnKeys,
                   const sf::Time& deltaTime) {
    const float t = deltaTime.asSeconds();
    const sf::Time now = this->now();

    float accelerationLinear = height == 0.0f ? GROUND_DRAG : 0.0f;
    readControls(command, accelerationLinear);
    accelerationLinear *= 1.0f + CATCH_UP_PER_RANK * rank;
    applyLand(accelerationLinear, now);
    updateVerticalMotion(t, turnKeys);
    const float maxSpeed = topSpeed(accelerationLinear);

    const float distance = std::max(
        std::min(speedForward * t + 0.5f * accelerationLinear * t * t, maxSpeed * t), 0.0f);
    speedForward = std::max(std::min(speedForward + accelerationLinear * t, maxSpeed), 0.0f);

    const float direction = height == 0.0f ? posAngle : flightAngle;
    sf::Vector2f move = sf::Vector2f(std::cos(direction), std::sin(direction)) * distance +
                        collisionMomentum;
    collisionMomentum /= COLLISION_MOMENTUM_DECAY;
    move += t * bounceMomentum;
    bounceMomentum /= BOUNCE_MOMENTUM_DECAY;

    if (isOutsideCourse(position + move)) {
        falling = true;
        move = sf::Vector2f(0.0f, 0.0f);
    }
    if (!flyingFromRamp && landAt(position) != MapLand::BLOCK) checkMapLands(move);
    if (falling) handleFall(move, now);

    position += move;
    if (isOutsideCourse(position)) falling = true;
    if (height == 0.0f) posAngle = std::fmod(posAngle + speedTurn * t, TWO_PI);

    updateGradientPosition();
    const DriverAnimator::LooksEnded ended = animator.update(speedForward, speedTurn, height, deltaTime);
    if (ended.star) raise(KartEvent::Type::STAR_ENDED);
    if (ended.small) raise(KartEvent::Type::GREW);

    if (!falling && now - lastFollowedPathUpdate > FOLLOWED_PATH_UPDATE_INTERVAL) {
        sampleFollowedPath(now);
    }
}

void Driver::dampTurning(const KartCommand& turnKeys) {
    const bool left = turnKeys.isHeld(KartCommand::TURN_LEFT);
    const bool right = turnKeys.isHeld(KartCommand::TURN_RIGHT);
    if ((!left && !right) || (left && speedTurn > 0.0f) || (right && speedTurn < 0.0f)) {
        speedTurn /= TURN_DAMPING;
    }
}

void Driver::readControls(const KartCommand& command, float& accelerationLinear) {
    if (hasState(DriverState::UNCONTROLLED)) {
        animator.hit();
        return;
    }
    if (hasState(DriverState::STOPPED)) return;
    if (height == 0.0f) animator.goForward();
    accelerateAndBrake(command, accelerationLinear);
    if (command.turn == KartCommand::Turn::BUILT_UP) {
        turnBuiltUp(command, accelerationLinear);
    } else {
        turnSteadily(command, accelerationLinear);
    }
}

void Driver::hopOnPress(const KartCommand& command) {
    if (command.wasReleased(KartCommand::DRIFT)) hopKeyDown = false;
    if (command.wasPressed(KartCommand::DRIFT) && canDrive() && !hopKeyDown) {
        hopKeyDown = true;
        shortJump();
    }
    // A press and its release within one step: the key is up again.
    if (!command.isHeld(KartCommand::DRIFT)) hopKeyDown = false;
}

void Driver::applyLand(float& accelerationLinear, const sf::Time& now) {
    const MapLand land = landAt(position);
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
            // The floor objects keep no ownership of the kart: a handle that deletes nothing.
            Map::collideWithSpecialFloorObject(std::shared_ptr<Driver>(this, [](Driver*) {}));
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
        const sf::Vector2f probe =
            next + LAND_PROBE_RADIUS *
                       sf::Vector2f(std::cos(posAngle + offset), std::sin(posAngle + offset));
        const MapLand land = landAt(probe);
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
            Map::addEffectSparkles(position);
            speedForward = 0.0f;
            collisionMomentum = sf::Vector2f(0.0f, 0.0f);
            move = sf::Vector2f(0.0f, 0.0f);
            return;
        }
    }
}

namespace {
// Consecutive wall cells from the point, one cell at a time, in one direction.
int countBlocks(const sf::Vector2f& point, const sf::Vector2f& step) {
    int count = 0;
    for (int k = 1; k <= WALL_COUNT_REACH; k++) {
        if (landAt(point + static_cast<float>(k) * step) != MapLand::BLOCK) break;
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
sf::Vector2f touchedWallFace(int column, int row, const sf::Vector2f& kart) {
    const sf::Vector2f corner(static_cast<float>(column) * CELL, static_cast<float>(row) * CELL);
    if (landAt(corner + sf::Vector2f(CELL, CELL) / 2.0f) != MapLand::BLOCK) return {};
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
sf::Vector2f awayFromNearWalls(sf::Vector2f bounce, const sf::Vector2f& kart) {
    const int column = static_cast<int>(kart.x * GRID_CELLS);
    const int row = static_cast<int>(kart.y * GRID_CELLS);
    for (int dr = -1; dr <= 1; dr++) {
        for (int dc = -1; dc <= 1; dc++) {
            const sf::Vector2f normal = touchedWallFace(column + dc, row + dr, kart);
            const float into = bounce.x * normal.x + bounce.y * normal.y;
            if (into < 0.0f) bounce -= 2.0f * into * normal;
        }
    }
    return bounce;
}
}  // namespace

void Driver::hitBlock(const sf::Vector2f& point, const sf::Vector2f& move) {
    const int alongX =
        countBlocks(point, sf::Vector2f(-CELL, 0.0f)) + countBlocks(point, sf::Vector2f(CELL, 0.0f));
    const int alongY =
        countBlocks(point, sf::Vector2f(0.0f, -CELL)) + countBlocks(point, sf::Vector2f(0.0f, CELL));
    float speed, direction;
    if (collisionMomentum == sf::Vector2f(0.0f, 0.0f)) {
        speed = speedForward;
        direction = posAngle;
    } else {
        speed = std::sqrt(length2(collisionMomentum));
        direction = std::atan2(collisionMomentum.y, collisionMomentum.x);
    }
    collisionMomentum = sf::Vector2f(0.0f, 0.0f);
    const float ratio = hasState(DriverState::STAR) ? STAR_BOUNCE_SPEED_RATIO : BOUNCE_SPEED_RATIO;
    speed = std::max(speed, vehicle->maxNormalLinearSpeed * ratio);
    speed = std::max(speed, MIN_BOUNCE_SPEED);
    const sf::Vector2f b = speed * sf::Vector2f(std::cos(direction), std::sin(direction));
    if (alongX > WALL_COUNT_REACH && alongY < WALL_COUNT_REACH) {
        bounceMomentum = sf::Vector2f(b.x, awayFromWall(-b.y, move.y));
    } else if (alongX <= WALL_COUNT_REACH - 1 && alongY > WALL_COUNT_REACH) {
        bounceMomentum = sf::Vector2f(awayFromWall(-b.x, move.x), b.y);
    } else {
        bounceMomentum = sf::Vector2f(awayFromWall(-b.x, move.x), awayFromWall(-b.y, move.y));
    }
    bounceMomentum = awayFromNearWalls(bounceMomentum, position);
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
        const sf::Vector2f ahead(std::cos(posAngle), std::sin(posAngle));
        Map::addEffectDrown(position + ahead * DROWN_EFFECT_DISTANCE);
        raise(KartEvent::Type::FELL);
        pushStateEnd(DriverState::STOPPED, now + PLAYER_STOPPED_AFTER_FALL);
        fallFade.start(FALL_FADE_OUT_SECONDS, false);
    }
    raise(KartEvent::Type::FALLING);
    if (fallFade.isBlack()) {
        speedTurn = speedForward = 0.0f;
        relocateToNearestGoodPosition();
        clearFlagsAndStates();
        animator.reset();
        fallFade.start(FALL_FADE_IN_SECONDS, true);
        beginRescue();
        move = sf::Vector2f(0.0f, 0.0f);
    }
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
    heldByOfficial = falling = driftPending = flyingFromRamp = false;
    state = 0;
    stateEnd.fill(sf::Time::Zero);
}

// ---------------------------------------------------------------------------------------------
// Reset

void Driver::setPositionAndReset(const sf::Vector2f& newPosition, float angle) {
    posAngle = angle;
    position = newPosition;
    height = 0.0f;
    flightAngle = 0.0f;
    followedPath.assign(1, newPosition);
    followedPathLaps.assign(1, 0);
    lapStarts.assign(1, 0);
    laps = maxLapSoFar = 0;
    collisionMomentum = bounceMomentum = sf::Vector2f(0.0f, 0.0f);
    speedForward = speedTurn = heightSpeed = 0.0f;
    lastFollowedPathUpdate = now();
    powerUp = PowerUps::NONE;
    itemUsableTime = sf::Time::Zero;
    coins = 0;
    rank = 0;
    lastGradientPosition = -1;
    directionCounter = 0;
    goingForward = true;
    clearFlagsAndStates();
    animator.reset();
    stuckRelocations = falls = 0;
    fallFade.reset();
    rescue = Rescue();
    brakeSquealed = skidding = hopKeyDown = false;
}

void Driver::reset() {
    clearFlagsAndStates();
    animator.reset();
}

void Driver::endRaceAndReset() { reset(); }

// ---------------------------------------------------------------------------------------------
// Effects

void Driver::applyMushroom() {
    raise(KartEvent::Type::MUSHROOM_BOOST);
    speedForward = vehicle->maxSpeedUpLinearSpeed;
    pushStateEnd(DriverState::SPEED_UP, now() + SPEED_UP_DURATION);
}

void Driver::applyStar() {
    raise(KartEvent::Type::STAR_STARTED);
    pushStateEnd(DriverState::STAR, now() + STAR_DURATION);
    animator.star(STAR_DURATION);
}

void Driver::applyThunder(const sf::Time& duration) {
    const sf::Time now = this->now();
    speedTurn = 0.0f;
    speedForward = std::min(speedForward, THUNDER_SPEED_RATIO * vehicle->maxNormalLinearSpeed);
    pushStateEnd(DriverState::UNCONTROLLED, now + UNCONTROLLED_DURATION);
    raise(KartEvent::Type::SHRUNK);
    animator.small(duration);
    pushStateEnd(DriverState::SPEED_DOWN, now + duration);
}

void Driver::applyHit() {
    if (hasState(DriverState::STAR)) return;
    addCoin(-COINS_LOST_ON_HIT);
    popStateEnd(DriverState::SPEED_UP);
    popStateEnd(DriverState::MORE_SPEED_UP);
    speedTurn = 0.0f;
    speedForward = std::min(speedForward, HIT_SPEED_RATIO * vehicle->maxNormalLinearSpeed);
    raise(KartEvent::Type::SPUN_OUT, canDrive() ? 1 : 0);
    pushStateEnd(DriverState::UNCONTROLLED, now() + UNCONTROLLED_DURATION);
}

void Driver::applySmash() {
    if (hasState(DriverState::STAR)) return;
    addCoin(-COINS_LOST_ON_SMASH);
    speedTurn = speedForward = 0.0f;
    animator.smash(SPEED_DOWN_DURATION + UNCONTROLLED_DURATION);
    raise(KartEvent::Type::SMASHED, canDrive() ? 1 : 0);
    pushStateEnd(DriverState::UNCONTROLLED, now() + UNCONTROLLED_DURATION);
}

void Driver::shortJump() {
    if (height != 0.0f) return;
    height = SHORT_JUMP_HEIGHT;
    flightAngle = posAngle;
    raise(KartEvent::Type::JUMPED);
}

void Driver::jumpRamp(MapLand land) {
    heightSpeed = std::min(std::max(speedForward * RAMP_JUMP_SPEED_FACTOR, RAMP_JUMP_MIN_SPEED),
                           RAMP_JUMP_MAX_SPEED);
    flyingFromRamp = true;
    speedForward = std::max(RAMP_SPEED_KEPT * speedForward, RAMP_MIN_SPEED);
    const float heading = normalize(posAngle);
    if (land == MapLand::RAMP_HORIZONTAL) {
        flightAngle = heading <= PI ? PI / 2.0f : 3.0f * PI / 2.0f;
    } else {
        flightAngle = (heading <= PI / 2.0f || heading >= 3.0f * PI / 2.0f) ? 0.0f : PI;
    }
    raise(KartEvent::Type::JUMPED);
}

void Driver::addCoin(int amount) {
    const int before = coins;
    coins = std::min(std::max(coins + amount, 0), MAX_COINS);
    const int change = coins - before;
    if (change == 0) return;
    Map::addEffectCoin(this, std::abs(change), change > 0);
    raise(KartEvent::Type::COINS, change);
}

void Driver::pickUpPowerUp(PowerUps item) {
    powerUp = item;
    itemUsableTime = now() + ITEM_USE_WAIT;
    raise(KartEvent::Type::ITEM_PICKED, static_cast<int>(item));
}

void Driver::takePlayersHandling() {
    playersVehicle = vehicle->makePlayer();
    vehicle = &playersVehicle;
}

bool Driver::canUsePowerUp() const { return itemUsableTime < now(); }

void Driver::updateSpeed(const sf::Time& deltaTime, const KartCommand& command) {
    float accelerationLinear = 0.0f;
    if (command.isHeld(KartCommand::ACCELERATE)) {
        simulateSpeedGraph(*this, accelerationLinear);
    } else {
        accelerationLinear -= START_GRID_IDLE_BRAKE;
    }
    accelerationLinear *= 1.0f + CATCH_UP_PER_RANK * rank;
    speedForward = std::max(
        std::min(speedForward + accelerationLinear * deltaTime.asSeconds(),
                 vehicle->maxSpeedUpLinearSpeed),
        0.0f);
}

// ---------------------------------------------------------------------------------------------
// Kart against kart

bool Driver::solveCollision(CollisionData& data, const sf::Vector2f& otherSpeed,
                            const sf::Vector2f& otherPosition, float otherWeight,
                            float otherHeight, bool otherIsImmune, float distance2) {
    if (WallObject::collisionHasHeightDifference(height, otherHeight)) return false;
    if (hasState(DriverState::STAR)) {
        if (otherIsImmune) {
            // Two stars bump like ordinary karts.
        } else {
            data.momentum = sf::Vector2f(0.0f, 0.0f);
            data.speedFactor = STAR_VICTIM_SPEED_FACTOR;
            data.type = CollisionType::HIT;
            return true;
        }
    } else if (otherIsImmune) {
        return false;
    }
    const float s = std::sqrt(std::max(speedForward * speedForward, TINY_SQUARE));
    const float o = std::sqrt(std::max(length2(otherSpeed), TINY_SQUARE));
    const float w = std::sqrt(std::max(vehicle->weight / (otherWeight + vehicle->weight), TINY_SQUARE));
    const float d = std::sqrt(std::max(distance2, TINY_SQUARE));
    data.momentum = (otherPosition - position) / d * s * (s / (o + s)) * w * KART_PUSH;
    data.speedFactor = KART_BUMP_SPEED_FACTOR * w;
    data.type = CollisionType::BUMP;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing the player's own kart

void Driver::getDrawables(const sf::RenderTarget& target, float scale,
                          std::vector<std::pair<float, sf::Sprite*>>& drawables, bool withShadow) {
    const sf::Vector2f size(target.getSize());
    const sf::Vector2f origin(size.x / 2.0f, size.y * OWN_KART_SCREEN_HEIGHT);
    sf::Sprite& kart = animator.sprite;
    const sf::Vector2f offset = animator.offset;
    kart.setPosition(origin + sf::Vector2f(scale * offset.x,
                                           (offset.y - OWN_KART_HEIGHT_LIFT * height) * scale));
    kart.scale(scale, scale);
    drawables.emplace_back(OWN_KART_DEPTH, &kart);
    if (height > 0.0f && withShadow) {
        sprite.setScale(SHADOW_SCALE * kart.getScale().x, SHADOW_SCALE * kart.getScale().y);
        sprite.setPosition(origin + sf::Vector2f(scale * offset.x, scale * offset.y));
        const float alpha = std::max((OWN_SHADOW_FADE_HEIGHT - height) * OWN_SHADOW_FADE, 0.0f);
        sprite.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(alpha)));
        drawables.emplace_back(SHADOW_DEPTH_OFFSET + OWN_KART_DEPTH, &sprite);
    }
}

// ---------------------------------------------------------------------------------------------
// Steering

float normalize(float angle) {
    while (angle < 0.0f) angle += TWO_PI;
    while (angle >= TWO_PI) angle -= TWO_PI;
    return angle;
}

void simulateSpeedGraph(const Driver& driver, float& a) {
    const VehicleProperties& v = *driver.vehicle;
    const float f0 = v.motorAcceleration;
    const float r = driver.speedForward / v.maxNormalLinearSpeed;
    if (r >= SPEED_GRAPH_HIGH) {
        a += SPEED_GRAPH_TOP * v.maxNormalLinearSpeed;
    } else if (r < SPEED_GRAPH_LOW) {
        a += SPEED_GRAPH_HALF * f0;
    } else if (v.heavySpeedGraph) {
        a += r < SPEED_GRAPH_MIDDLE ? (r + HEAVY_GRAPH_DIP) * f0 : SPEED_GRAPH_HALF * f0;
    } else {
        a += r < SPEED_GRAPH_MIDDLE ? SPEED_GRAPH_HALF * f0 : (1.0f - r) * f0;
    }
}

bool increasingAngularAcceleration(Driver& driver, const KartCommand& command, float& increment) {
    const VehicleProperties& v = *driver.vehicle;
    if (driver.driftPending) {
        if (command.isHeld(KartCommand::TURN_RIGHT)) {
            driver.speedTurn = DRIFT_KICK * v.maxTurningAngularSpeed;
        } else if (command.isHeld(KartCommand::TURN_LEFT)) {
            driver.speedTurn = -DRIFT_KICK * v.maxTurningAngularSpeed;
        }
        driver.driftPending = false;
    }
    if (std::fabs(driver.speedTurn) > HARD_TURN_RATIO * v.maxTurningAngularSpeed &&
        std::fabs(driver.speedForward) > HARD_TURN_RATIO * v.maxNormalLinearSpeed) {
        increment = v.turningAcceleration;
        return true;
    }
    increment = SOFT_TURN_INCREMENT * v.turningAcceleration;
    return false;
}

void reduceLinearSpeedWhileTurning(const Driver& driver, float& a, float turn) {
    const VehicleProperties& v = *driver.vehicle;
    if (driver.speedForward > TURN_BRAKE_SPEED_RATIO * v.maxNormalLinearSpeed) {
        a = -v.motorAcceleration * std::fabs(turn / v.maxTurningAngularSpeed);
    }
}

void Driver::accelerateAndBrake(const KartCommand& command, float& a) {
    if (height != 0.0f) return;
    if (command.isHeld(KartCommand::ACCELERATE)) simulateSpeedGraph(*this, a);
    if (!command.isHeld(KartCommand::BRAKE)) {
        brakeSquealed = false;
        return;
    }
    if (speedForward > BRAKE_SOUND_SPEED_RATIO * vehicle->maxNormalLinearSpeed && !brakeSquealed) {
        brakeSquealed = true;
        raise(KartEvent::Type::BRAKE_SQUEAL);
    }
    a -= BRAKE_DECELERATION;
}

void Driver::turnBuiltUp(const KartCommand& command, float& a) {
    const VehicleProperties& v = *vehicle;
    const bool left = command.turnsLeft();
    if (!left && !command.turnsRight()) {
        setSkidding(false);
        return;
    }
    float increment;
    const bool hard = increasingAngularAcceleration(*this, command, increment);
    if (left) {
        speedTurn = std::max(speedTurn - increment, -v.maxTurningAngularSpeed);
    } else {
        speedTurn = std::min(speedTurn + increment, v.maxTurningAngularSpeed);
    }
    reduceLinearSpeedWhileTurning(*this, a, speedTurn);
    if (left) {
        animator.goLeft(hard);
    } else {
        animator.goRight(hard);
    }
    setSkidding(hard && height <= 0.0f && !falling);
}

void Driver::setSkidding(bool on) {
    if (on == skidding) return;
    skidding = on;
    raise(KartEvent::Type::SKID, on ? 1 : 0);
}

void Driver::turnSteadily(const KartCommand& command, float& a) {
    const bool right = command.turnsRight();
    if (!right && !command.turnsLeft()) return;
    const VehicleProperties& v = *vehicle;
    const bool sharp = command.turn == KartCommand::Turn::SHARP;
    const float rate = sharp ? SHARP_TURN_RATE : STEADY_TURN_RATE;
    const float limit = (sharp ? SHARP_TURN_LIMIT : STEADY_TURN_LIMIT) * v.maxTurningAngularSpeed;
    if (right) {
        speedTurn = std::min(speedTurn + rate * v.turningAcceleration, limit);
    } else {
        speedTurn = std::max(speedTurn - rate * v.turningAcceleration, -limit);
    }
    reduceLinearSpeedWhileTurning(*this, a, speedTurn);
    if (right) {
        animator.goRight(speedTurn > HARD_TURN_RATIO * v.maxTurningAngularSpeed);
    } else {
        animator.goLeft(speedTurn < -HARD_TURN_RATIO * v.maxTurningAngularSpeed);
    }
}

// ---------------------------------------------------------------------------------------------
// Laps, followed path and relocation

void Driver::updateGradientPosition() {
    if (position.x < BOOKKEEPING_MIN || position.x > BOOKKEEPING_MAX ||
        position.y < BOOKKEEPING_MIN || position.y > BOOKKEEPING_MAX) {
        return;
    }
    const int g = AIGradientDescent::getPositionValue(static_cast<unsigned int>(position.x * GRID_CELLS),
                                                      static_cast<unsigned int>(position.y * GRID_CELLS));
    if (g == -1 || g == lastGradientPosition) return;
    if (lastGradientPosition == -1) {
        lastGradientPosition = g;
        return;
    }
    if (g > lastGradientPosition) {
        directionCounter = std::min(directionCounter + 1, DIRECTION_EVIDENCE);
        if (directionCounter == DIRECTION_EVIDENCE) goingForward = false;
    } else {
        directionCounter = std::max(directionCounter - 1, -DIRECTION_EVIDENCE);
        if (directionCounter == -DIRECTION_EVIDENCE) goingForward = true;
    }
    countLapLine(g - lastGradientPosition);
    lastGradientPosition = g;
    raise(KartEvent::Type::DIRECTION_CHECKED, goingForward ? 0 : 1);
}

void Driver::countLapLine(int diff) {
    const int lapCheck = AIGradientDescent::GRADIENT_LAP_CHECK;
    if (diff < -lapCheck) {
        if (laps > 0) laps--;
        return;
    }
    if (diff <= lapCheck) return;
    laps++;
    if (laps <= maxLapSoFar) return;
    raise(KartEvent::Type::NEW_LAP, laps);
    // The item panels come back on each of the player's laps.
    if (isPlayer() && laps <= (race ? race->laps : RACE_LAPS)) Map::reactivateQuestionPanels();
    if (laps > 1) lapStarts.push_back(static_cast<int>(followedPath.size()) - 1);
    maxLapSoFar = laps;
}

bool Driver::isStuck() const {
    if (static_cast<int>(followedPath.size()) < STEPS_STILL_FOR_RELOCATION) return false;
    for (auto it = followedPath.end() - STEPS_STILL_FOR_RELOCATION; it != followedPath.end(); ++it) {
        if (std::fabs(it->x - position.x) > STUCK_REACH || std::fabs(it->y - position.y) > STUCK_REACH) {
            return false;
        }
    }
    return true;
}

void Driver::sampleFollowedPath(const sf::Time& now) {
    if (controlType != DriverControlType::PLAYER && isStuck()) {
        const int n = static_cast<int>(followedPath.size());
        const int kept =
            std::max(n - (STEPS_STILL_FOR_RELOCATION + STEPS_BACK_FOR_RELOCATION + 1), 1);
        followedPath.resize(kept);
        followedPathLaps.resize(kept);
        relocateToNearestGoodPosition();
        stuckRelocations++;
    }
    followedPath.push_back(position);
    followedPathLaps.push_back(laps);
    lastFollowedPathUpdate = now;
}

void Driver::relocateToNearestGoodPosition() {
    const int n = static_cast<int>(followedPath.size());
    int k = n > STEPS_BACK_FOR_RELOCATION ? n - (STEPS_BACK_FOR_RELOCATION + 1) : 0;
    // Normally the walk from the chosen sample reaches the road; when it cannot (a sample in a
    // void the field never leaves), older samples are tried, down to the start position.
    for (;; k--) {
        sf::Vector2f candidate = followedPath[k];
        int c = AIGradientDescent::getPositionValue(candidate) == 0 ? 1 : 0;
        bool reachedRoad = walkOffVoid(candidate, c);
        if (reachedRoad) {
            const int extraSteps = rand15() % RELOCATION_EXTRA_STEPS_RANGE + RELOCATION_EXTRA_STEPS_MIN;
            for (int i = 0; i < extraSteps; i++) updatePosition(candidate, c);
            reachedRoad = walkOffVoid(candidate, c);
        }
        if (reachedRoad || k == 0) {
            position = reachedRoad ? candidate : followedPath[0];
            laps = followedPathLaps[k];
            const sf::Vector2f direction = AIGradientDescent::getNextDirection(position);
            if (c > 0) position -= static_cast<float>(c + RELOCATION_BEHIND_LINE) * direction;
            posAngle = std::atan2(direction.y, direction.x);
            return;
        }
    }
}

void Driver::getLapTrajectory(int lap, std::vector<sf::Vector2f>::const_iterator& begin,
                              std::vector<sf::Vector2f>::const_iterator& end) const {
    begin = end = followedPath.end();
    const int lapsKnown = static_cast<int>(lapStarts.size());
    if (lap < 1 || lap > lapsKnown) return;
    begin = followedPath.begin() + lapStarts[lap - 1];
    end = lap < lapsKnown ? followedPath.begin() + lapStarts[lap] + 1 : followedPath.end();
}
