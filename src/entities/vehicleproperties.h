#pragma once

#include <mutex>
#include <string>

// A kart's handling: a shared, read-only parameter set that drivers point to. The four
// character sets are rescaled for each series by the engine class; a player's kart has its
// own copy of its character's set with an extra factor on top.
class VehicleProperties {
   public:
    float motorAcceleration = 0.0f;
    float maxNormalLinearSpeed = 0.0f;
    float maxSpeedUpLinearSpeed = 0.0f;
    float maxSpeedDownLinearSpeed = 0.0f;
    float turningAcceleration = 0.0f;
    float maxTurningAngularSpeed = 0.0f;
    float slowLandMaxLinearSpeed = 0.0f;
    float weight = 0.0f;
    bool heavySpeedGraph = false;

    // Ratios of the fields derived from the two base values.
    static constexpr float SPEED_UP_RATIO = 2.0f;
    static constexpr float SPEED_DOWN_RATIO = 0.85f;
    static constexpr float MAX_TURNING_RATIO = 10.0f;
    static constexpr float SLOW_LAND_RATIO = 0.45f;
    // Once rescaled, every set turns two thirds as sharply as its base value says.
    static constexpr float TURNING_SCALE_DIVISOR = 1.5f;

    static VehicleProperties BALANCED;
    static VehicleProperties ACCELERATION;
    static VehicleProperties HEAVY;
    static VehicleProperties HANDLING;
    static const VehicleProperties GODMODE;
    static float PLAYER_CHARACTER_MULTIPLIER;

    constexpr VehicleProperties() = default;
    // Builds a set from its base values; the derived fields follow from them.
    constexpr VehicleProperties(float motorAcceleration, float maxNormalLinearSpeed,
                                float turningAcceleration, float weight, bool heavySpeedGraph)
        : motorAcceleration(motorAcceleration), weight(weight), heavySpeedGraph(heavySpeedGraph) {
        setLinearSpeed(maxNormalLinearSpeed);
        setTurningAcceleration(turningAcceleration);
    }

    // Rewrites the four character sets for an engine class and keeps the player's factor.
    static void setScaleFactor(float speedScale, float playerCharacterMultiplier);
    // Held by whoever sets races up on several threads (an online server beside the game's own
    // race, races run side by side): from the rescaling until each kart has taken its copy.
    static std::mutex& setupMutex();
    // The sets as the program starts with them: unscaled, no player's factor.
    static void restoreInitialSets();

    // This set with the player's factor on top.
    VehicleProperties makePlayer() const;

    bool operator==(const VehicleProperties& other) const {
        return motorAcceleration == other.motorAcceleration &&
               maxNormalLinearSpeed == other.maxNormalLinearSpeed &&
               maxSpeedUpLinearSpeed == other.maxSpeedUpLinearSpeed &&
               maxSpeedDownLinearSpeed == other.maxSpeedDownLinearSpeed &&
               turningAcceleration == other.turningAcceleration &&
               maxTurningAngularSpeed == other.maxTurningAngularSpeed &&
               slowLandMaxLinearSpeed == other.slowLandMaxLinearSpeed && weight == other.weight &&
               heavySpeedGraph == other.heavySpeedGraph;
    }

    // Every value the handling is made of (the four base sets, the engine classes' factors), as
    // bytes: two builds race each other only when theirs are the same.
    static std::string describeHandling();

   private:
    constexpr void setLinearSpeed(float maxNormal) {
        maxNormalLinearSpeed = maxNormal;
        maxSpeedUpLinearSpeed = SPEED_UP_RATIO * maxNormal;
        maxSpeedDownLinearSpeed = SPEED_DOWN_RATIO * maxNormal;
        slowLandMaxLinearSpeed = SLOW_LAND_RATIO * maxNormal;
    }
    constexpr void setTurningAcceleration(float turning) {
        turningAcceleration = turning;
        maxTurningAngularSpeed = MAX_TURNING_RATIO * turning;
    }
};
