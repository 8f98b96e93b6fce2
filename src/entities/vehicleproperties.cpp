/*
 * Holds the base numbers of the four character sets and builds the shared, live sets from them.
 * Setting up a series rewrites those sets in place, so pointers to them stay valid and see the new
 * values; makePlayer then derives a separate copy from the current set and the current player's
 * factor. Nothing here takes the setup mutex itself: the caller holds it from the rescaling until
 * the copies are made.
 */
#include "entities/vehicleproperties.h"

#include <cstring>

#include "shared/definitions.h"

namespace {

// The base values of a character set, before any engine-class scaling.
struct BaseValues {
    float motorAcceleration;
    float maxNormalLinearSpeed;
    float turningAcceleration;
    float weight;
    bool heavySpeedGraph;
};

constexpr BaseValues BALANCED_BASE = {0.11f, 0.102f, 0.14f, 1.0f, false};
constexpr BaseValues ACCELERATION_BASE = {0.15f, 0.10175f, 0.13f, 1.0f, false};
constexpr BaseValues HEAVY_BASE = {0.1f, 0.1025f, 0.13f, 2.0f, true};
constexpr BaseValues HANDLING_BASE = {0.12f, 0.1015f, 0.15f, 0.5f, false};

constexpr VehicleProperties fromBase(const BaseValues& base) {
    return VehicleProperties(base.motorAcceleration, base.maxNormalLinearSpeed,
                             base.turningAcceleration, base.weight, base.heavySpeedGraph);
}

// Turning is also divided by 1.5, so a scale of 1 does not give the initial set: 0.14 becomes
// about 0.093. Weight and the speed graph stay as they are.
VehicleProperties scaled(const BaseValues& base, float speedScale) {
    return VehicleProperties(
        base.motorAcceleration * speedScale, base.maxNormalLinearSpeed * speedScale,
        base.turningAcceleration * speedScale / VehicleProperties::TURNING_SCALE_DIVISOR,
        base.weight, base.heavySpeedGraph);
}

}  // namespace

// Built by constexpr code from constants, so the sets have their values before any static object
// with a run-time constructor can read them.
VehicleProperties VehicleProperties::BALANCED = fromBase(BALANCED_BASE);
VehicleProperties VehicleProperties::ACCELERATION = fromBase(ACCELERATION_BASE);
VehicleProperties VehicleProperties::HEAVY = fromBase(HEAVY_BASE);
VehicleProperties VehicleProperties::HANDLING = fromBase(HANDLING_BASE);
const VehicleProperties VehicleProperties::GODMODE(0.2f, 0.2f, 0.3f, 10.0f, false);
float VehicleProperties::PLAYER_CHARACTER_MULTIPLIER = 1.0f;

// Starts from the base values, not from the current sets, so repeated calls do not add up.
void VehicleProperties::setScaleFactor(float speedScale, float playerCharacterMultiplier) {
    BALANCED = scaled(BALANCED_BASE, speedScale);
    ACCELERATION = scaled(ACCELERATION_BASE, speedScale);
    HEAVY = scaled(HEAVY_BASE, speedScale);
    HANDLING = scaled(HANDLING_BASE, speedScale);
    PLAYER_CHARACTER_MULTIPLIER = playerCharacterMultiplier;
}

// A local static is created once, on the first call, even when several threads make it together.
std::mutex& VehicleProperties::setupMutex() {
    static std::mutex mutex;
    return mutex;
}

void VehicleProperties::restoreInitialSets() {
    BALANCED = fromBase(BALANCED_BASE);
    ACCELERATION = fromBase(ACCELERATION_BASE);
    HEAVY = fromBase(HEAVY_BASE);
    HANDLING = fromBase(HANDLING_BASE);
    PLAYER_CHARACTER_MULTIPLIER = 1.0f;
}

// Must run after setScaleFactor to pick up the series' values. The constructor derives the other
// limits again, so they grow by the same factor.
VehicleProperties VehicleProperties::makePlayer() const {
    const float m = PLAYER_CHARACTER_MULTIPLIER;
    return VehicleProperties(motorAcceleration * m, maxNormalLinearSpeed * m,
                             turningAcceleration * m, weight, heavySpeedGraph);
}

// Reads the constants and not the live sets, so the result does not depend on the engine class in
// force. Floats go in as raw memory, which makes the smallest difference show.
std::string VehicleProperties::describeHandling() {
    std::string bytes;
    const auto add = [&bytes](float value) {
        char raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        bytes.append(raw, sizeof raw);
    };
    // The order is part of the result, so moving an entry changes the bytes as much as changing a
    // value. A value newly used in the handling has to be added here too.
    for (const BaseValues& base : {BALANCED_BASE, ACCELERATION_BASE, HEAVY_BASE, HANDLING_BASE}) {
        add(base.motorAcceleration);
        add(base.maxNormalLinearSpeed);
        add(base.turningAcceleration);
        add(base.weight);
        bytes += base.heavySpeedGraph ? '1' : '0';
    }
    for (const float factor : CC_SPEED_SCALE_FACTORS) add(factor);
    for (const float factor : CC_PLAYER_CHARACTER_MULTIPLIERS) add(factor);
    for (const float ratio : {SPEED_UP_RATIO, SPEED_DOWN_RATIO, MAX_TURNING_RATIO, SLOW_LAND_RATIO,
                              TURNING_SCALE_DIVISOR}) {
        add(ratio);
    }
    return bytes;
}
