#include "entities/driver.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "ai/gradientdescent.h"
#include "audio/audio.h"
#include "entities/collisionhashmap.h"
#include "gui/gui.h"
#include "input/input.h"
#include "states/race.h"

std::shared_ptr<Driver> Driver::realPlayer;

const sf::Time Driver::SPEED_UP_DURATION = sf::seconds(1.5f);
const sf::Time Driver::MORE_SPEED_UP_DURATION = sf::seconds(0.75f);
const sf::Time Driver::SPEED_DOWN_DURATION = sf::seconds(10.0f);
const sf::Time Driver::STAR_DURATION = sf::seconds(10.0f);
const sf::Time Driver::UNCONTROLLED_DURATION = sf::seconds(1.0f);
const sf::Time Driver::ITEM_USE_WAIT = sf::seconds(2.0f);
const sf::Time Driver::FOLLOWED_PATH_UPDATE_INTERVAL = sf::seconds(0.25f);

namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float TWO_PI = 6.283185307179586f;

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
constexpr float FAR_VISION_SPEED_RATIO = 0.25f;
constexpr float LOOK_AHEAD_TIME = 0.06f;
constexpr float LOOK_AHEAD_TURN = 0.15f;
constexpr float AVOID_SPEED_RATIO = 0.3f;
constexpr int AVOID_PROBES = 11;
constexpr float AVOID_REACH = 1.5f / 128.0f;
constexpr float AVOID_MAX_ANGLE = PI / 3.0f;
constexpr float DANGER_FAR = 16.0f;
constexpr float DANGER_NEAR = 8.0f;
constexpr int LAST_LEANING_RANK = 6;
constexpr float LEAN_DISTANCE2 = (6.0f / 128.0f) * (6.0f / 128.0f);
constexpr float LEAN_ON_PLAYER = 1.0f;
constexpr float LEAN_ON_COMPUTER = 8.0f;
constexpr float THROTTLE_CONE = 0.85f * PI;
constexpr float PACE_CONTROL_SPEED_RATIO = 0.4f;
constexpr float PACE_AHEAD_CAP = 0.5f;
constexpr float PACE_AHEAD_FLOOR = 0.4f;
constexpr float PACE_BEHIND_FLOOR = 0.5f;
constexpr float STEER_DEAD_ZONE = PI / 20.0f;
constexpr float STEER_RATE = 2.0f;
constexpr float STEER_RATE_DANGER = 5.0f;
constexpr float STEER_LIMIT = 1.0f;
constexpr float STEER_LIMIT_DANGER = 1.5f;

// Lap bookkeeping and relocation.
constexpr float BOOKKEEPING_MIN = 0.0001f;
constexpr float BOOKKEEPING_MAX = 0.9999f;
constexpr int DIRECTION_EVIDENCE = 5;
constexpr int FINAL_LAP = 5;
constexpr int FINISHED_LAP = 6;
constexpr float STUCK_REACH = 1.0f / 128.0f;
constexpr int RELOCATION_EXTRA_STEPS_MIN = 2;
constexpr int RELOCATION_EXTRA_STEPS_RANGE = 6;
constexpr int RELOCATION_BEHIND_LINE = 2;
// A walk over the guidance field that has not left the void after this many cells never will.
constexpr int MAX_RELOCATION_WALK = 2 * GRID_CELLS;

bool isOutsideCourse(const sf::Vector2f& p) { return p.x < 0.0f || p.x > 1.0f || p.y < 0.0f || p.y > 1.0f; }

// Land under a normalised position; everything beyond the course square is void.
MapLand landAt(const sf::Vector2f& p) {
    if (p.x < 0.0f || p.y < 0.0f) return MapLand::OUTER;
    const int column = static_cast<int>(p.x * GRID_CELLS);
    const int row = static_cast<int>(p.y * GRID_CELLS);
    if (column >= GRID_CELLS || row >= GRID_CELLS) return MapLand::OUTER;
    return Map::getLand(p);
}

bool keyHeld(Key key) { return Input::held(key); }

bool turnKeyHeld() { return keyHeld(Key::TURN_LEFT) || keyHeld(Key::TURN_RIGHT); }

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
      animator(spriteFile, this->controlType),
      posAngle(initialAngle),
      controlType(controlType),
      vehicle(&vehicle),
      positions(positions),
      inRace(inRace),
      farVision(farVision),
      itemProbModifier(itemProbModifier),
      impediment(impediment) {}

sf::Sprite& Driver::getSprite() { return animator.sprite; }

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

void Driver::update(const sf::Time& deltaTime) {
    const float t = deltaTime.asSeconds();
    const sf::Time now = StateRace::currentTime;

    float accelerationLinear = height == 0.0f ? GROUND_DRAG : 0.0f;
    dampTurning();
    popStateEnd(now);
    readControls(accelerationLinear);
    accelerationLinear *= 1.0f + CATCH_UP_PER_RANK * rank;
    applyLand(accelerationLinear, now);
    updateVerticalMotion(t);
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
    animator.update(speedForward, speedTurn, height, deltaTime);

    if (!falling && now - lastFollowedPathUpdate > FOLLOWED_PATH_UPDATE_INTERVAL) {
        sampleFollowedPath(now);
    }
}

void Driver::dampTurning() {
    const bool left = keyHeld(Key::TURN_LEFT);
    const bool right = keyHeld(Key::TURN_RIGHT);
    if ((!left && !right) || (left && speedTurn > 0.0f) || (right && speedTurn < 0.0f)) {
        speedTurn /= TURN_DAMPING;
    }
}

void Driver::readControls(float& accelerationLinear) {
    if (hasState(DriverState::UNCONTROLLED)) {
        animator.hit();
        return;
    }
    if (hasState(DriverState::STOPPED)) return;
    if (height == 0.0f) animator.goForward();
    if (controlType == DriverControlType::AI_GRADIENT) {
        useGradientControls(accelerationLinear);
    } else if (controlType == DriverControlType::PLAYER) {
        usePlayerControls(accelerationLinear);
    }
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
        if (isPlayer()) Audio::play(SFX::BOOST, false);
        speedForward = vehicle->maxSpeedUpLinearSpeed;
    } else if (!isPlayer()) {
        pushStateEnd(DriverState::MORE_SPEED_UP, now + MORE_SPEED_UP_DURATION);
        speedForward = MORE_SPEED_UP_FACTOR * vehicle->maxSpeedUpLinearSpeed;
    } else {
        speedForward = vehicle->maxSpeedUpLinearSpeed;
    }
    pushStateEnd(DriverState::SPEED_UP, now + SPEED_UP_DURATION);
}

void Driver::updateVerticalMotion(float t) {
    if ((height <= 0.0f && heightSpeed <= 0.0f) || heldByOfficial) return;
    height += heightSpeed * t - GRAVITY_POSITION * t * t;
    if (height < 0.0f) {
        if (isPlayer()) Audio::play(SFX::LANDING, false);
        if (!flyingFromRamp && turnKeyHeld()) driftPending = true;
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
            Audio::stop(SFX::STAR);
            Audio::stop(SFX::SKID);
            falling = true;
            return;
        }
        if (land == MapLand::BLOCK) {
            hitBlock(probe, move);
            popStateEnd(DriverState::SPEED_UP);
            popStateEnd(DriverState::MORE_SPEED_UP);
            if (isPlayer()) Audio::play(SFX::THUD, false);
            Map::addEffectSparkles(position);
            Gui::stopEffects();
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

// The player's kart sinks while the screen fades to black; once it is black the kart is put back
// on the road, the picture fades in and the race official lowers the kart onto the course.
void Driver::handlePlayerFall(sf::Vector2f& move, const sf::Time& now) {
    animator.fall();
    if (!Gui::isBlackScreen(false)) {
        falls++;
        const sf::Vector2f ahead(std::cos(posAngle), std::sin(posAngle));
        Map::addEffectDrown(position + ahead * DROWN_EFFECT_DISTANCE, true);
        pushStateEnd(DriverState::STOPPED, now + PLAYER_STOPPED_AFTER_FALL);
        Gui::fade(FALL_FADE_OUT_SECONDS, false);
    }
    Gui::stopEffects();
    if (Gui::isBlackScreen(true)) {
        speedTurn = speedForward = 0.0f;
        relocateToNearestGoodPosition();
        clearFlagsAndStates();
        animator.reset();
        Gui::fade(FALL_FADE_IN_SECONDS, true);
        Cloudmarshal::pickUpDriver(this);
        move = sf::Vector2f(0.0f, 0.0f);
    }
}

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
    lastFollowedPathUpdate = StateRace::currentTime;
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
}

void Driver::reset() {
    clearFlagsAndStates();
    animator.reset();
}

void Driver::endRaceAndReset() { reset(); }

// ---------------------------------------------------------------------------------------------
// Effects

void Driver::applyMushroom() {
    if (isPlayer()) Gui::speed(SPEED_UP_DURATION.asSeconds());
    speedForward = vehicle->maxSpeedUpLinearSpeed;
    pushStateEnd(DriverState::SPEED_UP, StateRace::currentTime + SPEED_UP_DURATION);
}

void Driver::applyStar() {
    if (isPlayer()) Audio::play(SFX::STAR, true);
    pushStateEnd(DriverState::STAR, StateRace::currentTime + STAR_DURATION);
    animator.star(STAR_DURATION);
}

void Driver::applyThunder(const sf::Time& duration) {
    const sf::Time now = StateRace::currentTime;
    speedTurn = 0.0f;
    speedForward = std::min(speedForward, THUNDER_SPEED_RATIO * vehicle->maxNormalLinearSpeed);
    pushStateEnd(DriverState::UNCONTROLLED, now + UNCONTROLLED_DURATION);
    if (isPlayer()) Audio::play(SFX::SHRINK, false);
    animator.small(duration);
    pushStateEnd(DriverState::SPEED_DOWN, now + duration);
}

void Driver::applyHit() {
    if (hasState(DriverState::STAR)) return;
    addCoin(-COINS_LOST_ON_HIT);
    popStateEnd(DriverState::SPEED_UP);
    popStateEnd(DriverState::MORE_SPEED_UP);
    Gui::stopEffects();
    speedTurn = 0.0f;
    speedForward = std::min(speedForward, HIT_SPEED_RATIO * vehicle->maxNormalLinearSpeed);
    if (isPlayer() && canDrive()) Audio::play(SFX::SPINOUT, false);
    pushStateEnd(DriverState::UNCONTROLLED, StateRace::currentTime + UNCONTROLLED_DURATION);
}

void Driver::applySmash() {
    if (hasState(DriverState::STAR)) return;
    addCoin(-COINS_LOST_ON_SMASH);
    speedTurn = speedForward = 0.0f;
    animator.smash(SPEED_DOWN_DURATION + UNCONTROLLED_DURATION);
    if (isPlayer() && canDrive()) Audio::play(SFX::HIT, false);
    pushStateEnd(DriverState::UNCONTROLLED, StateRace::currentTime + UNCONTROLLED_DURATION);
}

void Driver::shortJump() {
    if (height != 0.0f) return;
    height = SHORT_JUMP_HEIGHT;
    flightAngle = posAngle;
    if (isPlayer()) Audio::play(SFX::JUMP, false);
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
    if (isPlayer()) Audio::play(SFX::JUMP, false);
}

void Driver::addCoin(int amount) {
    const int before = coins;
    coins = std::min(std::max(coins + amount, 0), MAX_COINS);
    const int change = coins - before;
    if (change != 0) Map::addEffectCoin(this, std::abs(change), change > 0);
    if (isPlayer()) Gui::addCoin(change);
}

void Driver::pickUpPowerUp(PowerUps item) {
    powerUp = item;
    itemUsableTime = StateRace::currentTime + ITEM_USE_WAIT;
    if (isPlayer()) {
        if (item != PowerUps::NONE) Audio::play(SFX::ITEM_REEL, false);
        Gui::setPowerUp(static_cast<int>(item));
    }
}

bool Driver::canUsePowerUp() const { return itemUsableTime < StateRace::currentTime; }

void Driver::updateSpeed(const sf::Time& deltaTime) {
    float accelerationLinear = 0.0f;
    if (keyHeld(Key::ACCELERATE)) {
        simulateSpeedGraph(this, accelerationLinear);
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

void simulateSpeedGraph(Driver* driver, float& a) {
    const VehicleProperties& v = *driver->vehicle;
    const float f0 = v.motorAcceleration;
    const float r = driver->speedForward / v.maxNormalLinearSpeed;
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

bool incrisingAngularAceleration(Driver* driver, float& increment) {
    const VehicleProperties& v = *driver->vehicle;
    if (driver->driftPending) {
        if (keyHeld(Key::TURN_RIGHT)) {
            driver->speedTurn = DRIFT_KICK * v.maxTurningAngularSpeed;
        } else if (keyHeld(Key::TURN_LEFT)) {
            driver->speedTurn = -DRIFT_KICK * v.maxTurningAngularSpeed;
        }
        driver->driftPending = false;
    }
    if (std::fabs(driver->speedTurn) > HARD_TURN_RATIO * v.maxTurningAngularSpeed &&
        std::fabs(driver->speedForward) > HARD_TURN_RATIO * v.maxNormalLinearSpeed) {
        increment = v.turningAcceleration;
        return true;
    }
    increment = SOFT_TURN_INCREMENT * v.turningAcceleration;
    return false;
}

void reduceLinearSpeedWhileTurning(Driver* driver, float& a, float& turn) {
    const VehicleProperties& v = *driver->vehicle;
    if (driver->speedForward > TURN_BRAKE_SPEED_RATIO * v.maxNormalLinearSpeed) {
        a = -v.motorAcceleration * std::fabs(turn / v.maxTurningAngularSpeed);
    }
}

void Driver::usePlayerControls(float& a) {
    // True while the brake sound has been played for the current press.
    static bool isBrake = false;
    const VehicleProperties& v = *vehicle;
    if (height == 0.0f) {
        if (keyHeld(Key::ACCELERATE)) simulateSpeedGraph(this, a);
        if (keyHeld(Key::BRAKE)) {
            if (speedForward > BRAKE_SOUND_SPEED_RATIO * v.maxNormalLinearSpeed && !isBrake) {
                isBrake = true;
                Audio::play(SFX::BRAKE, false);
            }
            a -= BRAKE_DECELERATION;
        } else {
            isBrake = false;
        }
    }
    const bool left = keyHeld(Key::TURN_LEFT);
    const bool right = keyHeld(Key::TURN_RIGHT);
    if (left == right) {
        Audio::stop(SFX::SKID);
        return;
    }
    float increment;
    const bool hard = incrisingAngularAceleration(this, increment);
    if (left) {
        speedTurn = std::max(speedTurn - increment, -v.maxTurningAngularSpeed);
    } else {
        speedTurn = std::min(speedTurn + increment, v.maxTurningAngularSpeed);
    }
    reduceLinearSpeedWhileTurning(this, a, speedTurn);
    if (left) {
        animator.goLeft(hard);
    } else {
        animator.goRight(hard);
    }
    if (!hard || height > 0.0f || falling) {
        Audio::stop(SFX::SKID);
    } else if (!Audio::isPlaying(SFX::SKID)) {
        Audio::play(SFX::SKID, true);
    }
}

namespace {
// Karts and items that steer computer drivers away; every course wall object does.
bool isDynamicObstacle(const WallObject* object) {
    if (dynamic_cast<const Driver*>(object)) return true;
    const Item* item = dynamic_cast<const Item*>(object);
    return item && item->registersCollisions();
}

bool overlapsProbe(const WallObject* object, const sf::Vector2f& probe, float ownReach) {
    const float reach = ownReach + object->hitboxRadius;
    return length2(probe - object->position) <= reach * reach;
}

// The first object that stands in the way at the probe point: karts and items first, then the
// course's own wall objects.
const WallObject* findObstacle(const sf::Vector2f& probe, float ownReach, const Driver* self) {
    for (const WallObject* object : CollisionHashMap::getDynamicCell(probe)) {
        if (object != self && overlapsProbe(object, probe, ownReach) && isDynamicObstacle(object)) {
            return object;
        }
    }
    for (const WallObject* object : CollisionHashMap::getStaticCell(probe)) {
        if (object != self && overlapsProbe(object, probe, ownReach)) return object;
    }
    return nullptr;
}
}  // namespace

float Driver::obstacleAvoidance(const sf::Vector2f& lookAhead) const {
    const float reach = 2.0f * hitboxRadius;
    for (int k = 1; k <= AVOID_PROBES; k++) {
        const sf::Vector2f probe = position + static_cast<float>(k) * lookAhead;
        const WallObject* obstacle = findObstacle(probe, reach, this);
        if (!obstacle) continue;
        const sf::Vector2f away = probe - obstacle->position;
        const float e = std::sqrt(length2(away));
        if (e >= AVOID_REACH) return 0.0f;
        const float avoid = (1.0f - e / AVOID_REACH) * AVOID_MAX_ANGLE;
        return away.x * lookAhead.y - away.y * lookAhead.x <= 0.0f ? avoid : -avoid;
    }
    return 0.0f;
}

float Driver::followerLean() const {
    if (!positions || rank > LAST_LEANING_RANK || rank < 0) return 0.0f;
    const Driver* follower = (*positions)[rank + 1];
    if (!follower || follower == this) return 0.0f;
    const float k = follower == realPlayer.get() ? LEAN_ON_PLAYER : LEAN_ON_COMPUTER;
    const sf::Vector2f d = position - follower->position;
    const float q = normalize(std::atan2(d.y, d.x) - posAngle);
    if (length2(d) >= LEAN_DISTANCE2 || (q > PI / 2.0f && q < 3.0f * PI / 2.0f)) return 0.0f;
    const float u = follower->hasState(DriverState::STAR) ? normalize(-q) : q;
    const float lean = u < PI ? -u : u;
    return lean / static_cast<float>(impediment) / k;
}

float Driver::paceControlProbability() const {
    const int c = static_cast<int>(StateRace::ccOption);
    const auto progress = [](const Driver& d) {
        return AIGradientDescent::getPositionValue(d.position) +
               d.laps * AIGradientDescent::MAX_POSITION_MATRIX;
    };
    const float gap = static_cast<float>(std::abs(progress(*realPlayer) - progress(*this)));
    const float minBehind = AIGradientDescent::MIN_PROB_BEHIND[c];
    const float minAhead = AIGradientDescent::MIN_PROB_AHEAD[c];
    if (realPlayer->rank < rank) {
        const float p = std::min(
            minBehind + (1.0f - minBehind) * gap / AIGradientDescent::MAX_DISTANCE_BEHIND[c], 1.0f);
        return std::max(p, PACE_BEHIND_FLOOR);
    }
    const float p =
        std::min(minAhead + (minBehind - minAhead) * (1.0f - gap / AIGradientDescent::MAX_DISTANCE_AHEAD[c]),
                 PACE_AHEAD_CAP);
    return std::max(p, PACE_AHEAD_FLOOR);
}

void Driver::useGradientControls(float& a) {
    const VehicleProperties& v = *vehicle;
    const float vmax = v.maxNormalLinearSpeed;

    sf::Vector2f target;
    if (speedForward < FAR_VISION_SPEED_RATIO * vmax) {
        target = AIGradientDescent::getNextDirection(position);
    } else {
        const int steps = Map::getCurrentMapAIFarVision() + farVision;
        sf::Vector2f point = position;
        for (int i = 0; i < steps; i++) {
            const sf::Vector2f step = AIGradientDescent::getNextDirection(point);
            target += step;
            point += step;
        }
    }
    const float targetAngle = std::atan2(target.y, target.x);

    const float lookAngle = posAngle + LOOK_AHEAD_TURN * speedTurn;
    const sf::Vector2f lookAhead =
        sf::Vector2f(std::cos(lookAngle), std::sin(lookAngle)) * speedForward * LOOK_AHEAD_TIME;
    const float avoid = speedForward / vmax > AVOID_SPEED_RATIO ? obstacleAvoidance(lookAhead) : 0.0f;
    const bool danger = (landAt(position + DANGER_FAR * lookAhead) == MapLand::OUTER ||
                         landAt(position + DANGER_NEAR * lookAhead) == MapLand::OUTER) &&
                        speedForward / vmax > AVOID_SPEED_RATIO;
    // Without an impediment the kart does not lean on its follower at all.
    const float lean = impediment > 0 ? followerLean() : 0.0f;

    float error = (targetAngle + avoid - posAngle - LOOK_AHEAD_TURN * speedTurn) + lean;
    error = std::fmod(error, TWO_PI);
    if (error < 0.0f) error += TWO_PI;

    if (height == 0.0f && std::fabs(PI - error) > THROTTLE_CONE) {
        bool accelerate = true;
        if (inRace && realPlayer && speedForward >= PACE_CONTROL_SPEED_RATIO * vmax) {
            accelerate = rand15() / 32767.0 <= paceControlProbability();
        }
        if (accelerate) {
            simulateSpeedGraph(this, a);
            animator.goForward();
        }
    }

    if (error >= STEER_DEAD_ZONE && error <= TWO_PI - STEER_DEAD_ZONE) {
        const float rate = danger ? STEER_RATE_DANGER : STEER_RATE;
        const float limit = (danger ? STEER_LIMIT_DANGER : STEER_LIMIT) * v.maxTurningAngularSpeed;
        const bool right = error <= PI;
        if (right) {
            speedTurn = std::min(speedTurn + rate * v.turningAcceleration, limit);
        } else {
            speedTurn = std::max(speedTurn - rate * v.turningAcceleration, -limit);
        }
        reduceLinearSpeedWhileTurning(this, a, speedTurn);
        if (right) {
            animator.goRight(speedTurn > HARD_TURN_RATIO * v.maxTurningAngularSpeed);
        } else {
            animator.goLeft(speedTurn < -HARD_TURN_RATIO * v.maxTurningAngularSpeed);
        }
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
    if (isPlayer()) Cloudmarshal::setWrongDir(!goingForward);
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
    if (isPlayer() && laps == FINAL_LAP && maxLapSoFar == FINAL_LAP - 1) {
        Audio::stopMusic();
        Audio::play(SFX::FINAL_LAP, false);
        Audio::play(Music::CIRCUIT_LAST_LAP, true);
    }
    if (isPlayer() && laps < FINISHED_LAP) {
        Map::reactivateQuestionPanels();
        Cloudmarshal::showLap(laps);
    }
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
