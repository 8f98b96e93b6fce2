/*
 * Moves a kart through a fixed step and changes its state when items, ramps or other karts act on
 * it. A step starts with beginStep, which expires timed states, and goes on with drive, which
 * turns the command into an acceleration, that into a distance, and lets the ground and falls
 * alter the move before the position takes it. Effects run no timers of their own: they set a bit
 * in state and an end time in stateEnd, and later steps read and clear them. The race context
 * supplies the clock for all of this and receives the events.
 */
#include "entities/driver.h"

#include <algorithm>
#include <cmath>

#include "entities/driverphysics.h"
#include "shared/racemath.h"

// The kart's life: its timed states, one fixed step, a reset, what items and the course do to
// it, kart against kart, and the player's own kart on the screen. How it is steered, how it meets
// the ground, walls and void, and how it counts laps are in the driver*.cpp files beside this.

using namespace driverphysics;

const sf::Time Driver::SPEED_UP_DURATION = sf::seconds(1.5f);
const sf::Time Driver::MORE_SPEED_UP_DURATION = sf::seconds(0.75f);
const sf::Time Driver::SPEED_DOWN_DURATION = sf::seconds(10.0f);
const sf::Time Driver::STAR_DURATION = sf::seconds(10.0f);
const sf::Time Driver::UNCONTROLLED_DURATION = sf::seconds(1.0f);
const sf::Time Driver::ITEM_USE_WAIT = sf::seconds(2.0f);
const sf::Time Driver::FOLLOWED_PATH_UPDATE_INTERVAL = sf::seconds(0.25f);
const sf::Time Driver::RESCUE_CALL_HOLD = sf::seconds(1.0f);

namespace {

// Physics of the kart.
constexpr float GROUND_DRAG = -0.04f;
// Divides the push once per step, whatever the step's length. A single push m therefore moves the
// kart by m + m/1.2 + m/1.44 and so on, about 6 m in total.
constexpr float COLLISION_MOMENTUM_DECAY = 1.2f;
constexpr float BOUNCE_MOMENTUM_DECAY = 1.3f;
constexpr int COINS_LOST_ON_HIT = 2;
constexpr int COINS_LOST_ON_SMASH = 3;

// Effects.
constexpr float THUNDER_SPEED_RATIO = 0.3f;
constexpr float HIT_SPEED_RATIO = 0.6f;
constexpr float SHORT_JUMP_HEIGHT = 3.0f;
// Forward speed times this gives the lift, held between 20 and 40: speeds below about 0.026 get
// the minimum, those above about 0.052 the maximum.
constexpr float RAMP_JUMP_SPEED_FACTOR = 768.0f;
constexpr float RAMP_JUMP_MIN_SPEED = 20.0f;
constexpr float RAMP_JUMP_MAX_SPEED = 40.0f;
constexpr float RAMP_SPEED_KEPT = 0.75f;
constexpr float RAMP_MIN_SPEED = 0.1f;

// Kart against kart.
constexpr float STAR_VICTIM_SPEED_FACTOR = 0.4f;
// Floor for the values under the square roots in solveCollision: each root is at least 1e-6, so
// standing karts or karts on the same spot cause no division by zero.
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

bool isOutsideCourse(const sf::Vector2f& p) { return p.x < 0.0f || p.x > 1.0f || p.y < 0.0f || p.y > 1.0f; }

// Counts the shifts needed to bring the bit down to 1: SPEED_DOWN is 4, so its end time sits at
// index 2. Expects a single bit.
int bitIndex(DriverState s) {
    int index = 0;
    for (std::uint32_t bits = static_cast<std::uint32_t>(s); bits > 1; bits >>= 1) index++;
    return index;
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
      vehicle(&ownVehicle),
      positions(positions),
      inRace(inRace),
      farVision(farVision),
      itemProbModifier(itemProbModifier),
      impediment(impediment),
      ownVehicle(vehicle) {
    // Set in the body because these fields belong to the KartState base, which the initialiser
    // list cannot reach one by one.
    posAngle = initialAngle;
    this->controlType = controlType;
}

void Driver::save(KartSnapshot& snapshot) const {
    snapshot.character = id;
    snapshot.position = position;
    snapshot.height = height;
    // Assigning the whole kart to a base type copies just that base part, so new fields of
    // KartState or KartInnerState come along unasked. Position and height belong to neither and
    // are copied by name.
    snapshot.kart = *this;
    snapshot.inner = *this;
    snapshot.look = animator;
    snapshot.pose = animator.getPose();
}

void Driver::restore(const KartSnapshot& snapshot) {
    position = snapshot.position;
    height = snapshot.height;
    // The casts limit each assignment to one base part; the race pointer, handling and ranking
    // pointer stay as they are.
    static_cast<KartState&>(*this) = snapshot.kart;
    static_cast<KartInnerState&>(*this) = snapshot.inner;
    static_cast<KartLookState&>(animator) = snapshot.look;
    animator.showPose(snapshot.pose);
}

sf::Sprite& Driver::getSprite() { return animator.sprite; }

void Driver::raise(KartEvent::Type type, int value) const {
    if (race) race->raise(type, this, value);
}

// ---------------------------------------------------------------------------------------------
// Timed states

void Driver::pushStateEnd(DriverState s, const sf::Time& endTime) {
    state |= static_cast<std::uint32_t>(s);
    // Replaces an earlier end time instead of adding to it: a second mushroom after 1 s makes the
    // boost end 2.5 s after the first, not 3 s.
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
        // The comparison is strict, so a state that ends at exactly 30 s still holds in a step at
        // 30 s and goes in the next one. The old end time may stay behind, since the bit alone
        // says whether a state is on.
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

bool Driver::isVisible() const { return takesPart && !hasState(DriverState::INVISIBLE); }

// ---------------------------------------------------------------------------------------------
// The fixed step

void Driver::beginStep(const KartCommand& turnKeys) {
    dampTurning(turnKeys);
    // Runs before the command is decided, so a kart whose spin has just run out can take controls
    // again in this same step.
    popStateEnd(now());
}

bool Driver::takesControls() const {
    return !hasState(DriverState::UNCONTROLLED) && !hasState(DriverState::STOPPED);
}

void Driver::drive(const KartCommand& command, const KartCommand& turnKeys,
                   const sf::Time& deltaTime) {
    const float t = deltaTime.asSeconds();
    const sf::Time now = this->now();

    // Drag acts on the ground only. The calls below take this value by reference and build on it,
    // so their order matters.
    float accelerationLinear = height == 0.0f ? GROUND_DRAG : 0.0f;
    readControls(command, accelerationLinear);
    // Scales drag and command together, but not what applyLand does afterwards. The leader has
    // rank 0 and a factor of 1.
    accelerationLinear *= 1.0f + CATCH_UP_PER_RANK * rank;
    applyLand(accelerationLinear, now);
    updateVerticalMotion(t, turnKeys);
    // May change the acceleration too, so it has to come before the distance and the new speed are
    // worked out.
    const float maxSpeed = topSpeed(accelerationLinear);

    // Uses the speed from before this step, so it must precede the update of speedForward. With
    // speed 0.1, acceleration -0.04 and t 0.5 the distance is 0.05 - 0.005 = 0.045 and the speed
    // becomes 0.08, if the top speed allows. The lower bound of 0 keeps braking from driving the
    // kart backwards.
    const float distance = std::max(
        std::min(speedForward * t + 0.5f * accelerationLinear * t * t, maxSpeed * t), 0.0f);
    speedForward = std::max(std::min(speedForward + accelerationLinear * t, maxSpeed), 0.0f);

    // In the air the kart keeps the direction it took off in; posAngle is not turned there either.
    const float direction = height == 0.0f ? posAngle : flightAngle;
    sf::Vector2f move = RaceMath::heading(direction) * distance +
                        collisionMomentum;
    collisionMomentum /= COLLISION_MOMENTUM_DECAY;
    // Unlike the collision momentum, which is a distance per step, this one is a velocity and
    // needs the step's time.
    move += t * bounceMomentum;
    bounceMomentum /= BOUNCE_MOMENTUM_DECAY;

    // A move that would leave the course is dropped and becomes a fall, so the kart stays at the
    // edge while handleFall takes over.
    if (isOutsideCourse(position + move)) {
        falling = true;
        move = sf::Vector2f(0.0f, 0.0f);
    }
    // A kart already standing on a block skips the check, and its move goes through as it is. So
    // does one in flight from a ramp.
    if (!flyingFromRamp && landAt(*world, position) != MapLand::BLOCK) checkMapLands(move);
    // A fall takes precedence over a called rescue. Both handlers may rewrite the move, so they
    // run before it is added to the position.
    if (falling) {
        handleFall(move, now);
    } else if (rescueCalled) {
        awaitOfficial(move);
    }

    position += move;
    // Tested again on the place actually reached, since the calls above can change the move; a
    // fall found here is handled from the next step on.
    if (isOutsideCourse(position)) falling = true;
    // fmod keeps the sign, so the angle can be negative, anywhere between -2 pi and 2 pi. Code
    // that compares it with fixed angles has to normalize it first.
    if (height == 0.0f) posAngle = std::fmod(posAngle + speedTurn * t, TWO_PI);

    updateGradientPosition();
    const DriverAnimator::LooksEnded ended =
        animator.update(speedForward, speedTurn, height, deltaTime);
    if (ended.star) raise(KartEvent::Type::STAR_ENDED);
    if (ended.small) raise(KartEvent::Type::GREW);

    if (!falling && now - lastFollowedPathUpdate > FOLLOWED_PATH_UPDATE_INTERVAL) {
        sampleFollowedPath(now);
    }
}

// ---------------------------------------------------------------------------------------------
// Reset

void Driver::setPositionAndReset(const sf::Vector2f& newPosition, float angle) {
    posAngle = angle;
    position = newPosition;
    height = 0.0f;
    flightAngle = 0.0f;
    // The path restarts with one sample, its lap number and the start index of lap 0. The sample
    // and lap lists have to stay equally long.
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
    // The minimum slows a fast kart and leaves one that is already slower at its own speed.
    speedForward = std::min(speedForward, THUNDER_SPEED_RATIO * vehicle->maxNormalLinearSpeed);
    pushStateEnd(DriverState::UNCONTROLLED, now + UNCONTROLLED_DURATION);
    raise(KartEvent::Type::SHRUNK);
    animator.small(duration);
    // Counted from the same moment as the spin: with a duration of 5 s the kart is steerable again
    // after 1 s and slow for another 4 s.
    pushStateEnd(DriverState::SPEED_DOWN, now + duration);
}

void Driver::applyHit() {
    if (hasState(DriverState::STAR)) return;
    addCoin(-COINS_LOST_ON_HIT);
    popStateEnd(DriverState::SPEED_UP);
    popStateEnd(DriverState::MORE_SPEED_UP);
    speedTurn = 0.0f;
    speedForward = std::min(speedForward, HIT_SPEED_RATIO * vehicle->maxNormalLinearSpeed);
    // Raised before UNCONTROLLED is set, so the value tells whether the kart could drive until
    // now: 1 for a fresh hit, 0 for one on a kart already spinning or stopped. After the push it
    // would be 0 every time.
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
    // Only a kart on the ground can hop, so height and flight direction are not reset in mid-air.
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
    // Needed because posAngle may be negative: -1 becomes about 5.28 and picks 3 pi / 2 on a
    // horizontal ramp, where the raw value would pick pi / 2.
    const float heading = normalize(posAngle);
    if (land == MapLand::RAMP_HORIZONTAL) {
        flightAngle = heading <= PI ? PI / 2.0f : 3.0f * PI / 2.0f;
    } else {
        // The flight snaps to the ramp's axis, to the side the kart faces: a heading of 1 gives 0,
        // a heading of 2 gives pi.
        flightAngle = (heading <= PI / 2.0f || heading >= 3.0f * PI / 2.0f) ? 0.0f : PI;
    }
    raise(KartEvent::Type::JUMPED);
}

void Driver::addCoin(int amount) {
    const int before = coins;
    coins = std::min(std::max(coins + amount, 0), MAX_COINS);
    // What really changed after clamping: a kart with 1 coin that loses 2 shows and reports a loss
    // of 1, and one at either limit may report nothing.
    const int change = coins - before;
    if (change == 0) return;
    if (world) world->addEffectCoin(this, std::abs(change), change > 0);
    raise(KartEvent::Type::COINS, change);
}

void Driver::pickUpPowerUp(PowerUps item) {
    powerUp = item;
    itemUsableTime = now() + ITEM_USE_WAIT;
    raise(KartEvent::Type::ITEM_PICKED, static_cast<int>(item));
}

void Driver::takePlayersHandling() {
    // Builds on the handling in use, so it is meant to be called once per kart; a second call
    // would start from the player's set.
    playersVehicle = vehicle->makePlayer();
    vehicle = &playersVehicle;
}

// Tells only that the wait since the pick-up is over, not that an item is held.
bool Driver::canUsePowerUp() const { return itemUsableTime < now(); }

// ---------------------------------------------------------------------------------------------
// Kart against kart

bool Driver::solveCollision(CollisionData& data, const sf::Vector2f& otherSpeed,
                            const sf::Vector2f& otherPosition, float otherWeight,
                            float otherHeight, bool otherIsImmune, float distance2) {
    // The result in data is for the other kart; returning false leaves it untouched by this one.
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
        // The star on the other side wins: this kart gives it neither a push nor a slowdown.
        return false;
    }
    const float s = std::sqrt(std::max(speedForward * speedForward, TINY_SQUARE));
    const float o = std::sqrt(std::max(length2(otherSpeed), TINY_SQUARE));
    const float w = std::sqrt(std::max(vehicle->weight / (otherWeight + vehicle->weight), TINY_SQUARE));
    const float d = std::sqrt(std::max(distance2, TINY_SQUARE));
    // A unit vector away from this kart, scaled by its speed, its share of both speeds and the
    // root of its share of the weight. Two equal karts at 0.2 give 0.2 * 0.5 * 0.707 * 0.1, about
    // 0.007, and a speed factor of about 0.67.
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
    // Screen y grows downwards, so subtracting the height lifts the picture.
    kart.setPosition(origin + sf::Vector2f(scale * offset.x,
                                           (offset.y - OWN_KART_HEIGHT_LIFT * height) * scale));
    kart.setScale(animator.getPoseScale() * scale);
    // The list holds pointers to the kart's own sprites, so the kart must outlive its use.
    drawables.emplace_back(OWN_KART_DEPTH, &kart);
    if (height > 0.0f && withShadow) {
        sprite.setScale(SHADOW_SCALE * kart.getScale().x, SHADOW_SCALE * kart.getScale().y);
        // Leaves the height out, so the shadow stays on the ground while the kart rises.
        sprite.setPosition(origin + sf::Vector2f(scale * offset.x, scale * offset.y));
        // Height 10 gives 200; from 50 up the shadow is fully transparent. Heights above 0 stay
        // below 250, so the cast to a byte cannot overflow.
        const float alpha = std::max((OWN_SHADOW_FADE_HEIGHT - height) * OWN_SHADOW_FADE, 0.0f);
        sprite.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(alpha)));
        drawables.emplace_back(SHADOW_DEPTH_OFFSET + OWN_KART_DEPTH, &sprite);
    }
}
