#include "entities/driveranimator.h"

#include <cmath>

namespace {
constexpr float BASE_SCALE = 2.0f;
constexpr float FALL_SHRINK_PER_UPDATE = 0.9f;
constexpr int SPIN_STEP = 2;
constexpr int SPIN_POSITIONS = 32;
constexpr float WOBBLE_PERIOD = 20.0f;
constexpr float BUMP_PERIOD = 0.015f;
constexpr float PHASE_DECAY = 1.5f;
constexpr float WOBBLE_AMPLITUDE = 2.5f;
constexpr float BUMP_AMPLITUDE = 0.4f;
constexpr float TWO_PI = 6.283185307179586f;
}  // namespace

DriverAnimator::DriverAnimator(const char*, const DriverControlType& controlType)
    : controlType(controlType) {
    sprite.setScale(BASE_SCALE, BASE_SCALE);
}

void DriverAnimator::goForward() {
    state = GO_FORWARD;
    drifting = false;
}

void DriverAnimator::goRight(bool hard) {
    state = GO_RIGHT;
    drifting = hard;
}

void DriverAnimator::goLeft(bool hard) {
    state = GO_LEFT;
    drifting = hard;
}

void DriverAnimator::hit() {
    state = HIT;
    drifting = false;
}

void DriverAnimator::fall() {
    state = FALLING;
    drifting = false;
}

void DriverAnimator::update(float speedForward, float, float height, const sf::Time& deltaTime) {
    if (state == FALLING) {
        fallScale *= FALL_SHRINK_PER_UPDATE;
    } else if (state == HIT) {
        spinIndex = (spinIndex + SPIN_STEP) % SPIN_POSITIONS;
    }
    if (smallTime > sf::Time::Zero) smallTime -= deltaTime;
    if (smashTime > sf::Time::Zero) smashTime -= deltaTime;
    if (starTime > sf::Time::Zero) starTime -= deltaTime;

    if (height == 0.0f) {
        wobblePhase = drifting ? std::fmod(wobblePhase + 1.0f, WOBBLE_PERIOD)
                               : wobblePhase / PHASE_DECAY;
        bumpPhase = speedForward > 0.0f
                        ? std::fmod(bumpPhase + deltaTime.asSeconds() * speedForward, BUMP_PERIOD)
                        : bumpPhase / PHASE_DECAY;
    } else {
        wobblePhase /= PHASE_DECAY;
        bumpPhase /= PHASE_DECAY;
    }
    offset = sf::Vector2f(WOBBLE_AMPLITUDE * std::sin(TWO_PI * wobblePhase / WOBBLE_PERIOD),
                          BUMP_AMPLITUDE * std::sin(TWO_PI * bumpPhase / BUMP_PERIOD));
}

void DriverAnimator::reset() {
    smashTime = starTime = smallTime = sf::Time::Zero;
    fallScale = 1.0f;
    spinIndex = 0;
    drifting = false;
    state = GO_FORWARD;
    sprite.setScale(BASE_SCALE, BASE_SCALE);
    sprite.setColor(sf::Color::White);
}
