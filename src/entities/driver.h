#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "entities/cloudmarshal.h"
#include "entities/driveranimator.h"
#include "entities/item.h"
#include "entities/vehicleproperties.h"
#include "entities/wallobject.h"
#include "map/map.h"

class Driver;

// The race ranking: index 0 is the leader. Owned by whoever runs the series, shared by reference.
using RaceRankingArray = std::array<Driver*, 8>;

// Timed states of a kart, as bits of Driver::state. The bit number indexes Driver::stateEnd.
enum class DriverState : std::uint32_t {
    SPEED_UP = 1,
    MORE_SPEED_UP = 2,
    SPEED_DOWN = 4,
    STAR = 8,
    UNCONTROLLED = 16,
    STOPPED = 32,
    INVISIBLE = 64,
    _UNUSED = 128,
};

enum class DriverControlType : int { DISABLED = 0, AI_GRADIENT = 1, PLAYER = 2 };

// One kart with its character: motion on the course, timed states, coins, held item, lap
// bookkeeping and the parameters of the computer steering. A kart is also a wall object, so karts
// bump into each other through solveCollision. The race official fishes a fallen player's kart
// back onto the course as its passenger.
class Driver : public WallObject, public Cloudmarshal::Passenger {
   public:
    static const sf::Time SPEED_UP_DURATION;
    static const sf::Time MORE_SPEED_UP_DURATION;
    static const sf::Time SPEED_DOWN_DURATION;
    static const sf::Time STAR_DURATION;
    static const sf::Time UNCONTROLLED_DURATION;
    static const sf::Time ITEM_USE_WAIT;
    static const sf::Time FOLLOWED_PATH_UPDATE_INTERVAL;
    static constexpr float COIN_SPEED = 0.002f;
    static constexpr int STEPS_STILL_FOR_RELOCATION = 12;
    static constexpr int STEPS_BACK_FOR_RELOCATION = 4;
    static constexpr int MAX_COINS = 10;
    static constexpr int NUM_STATES = 8;

    // The human player's kart (null when nobody plays, as in a headless race); the computer
    // drivers regulate their pace against it.
    static std::shared_ptr<Driver> realPlayer;

    Driver(const char* spriteFile, const sf::Vector2f& initialPosition, float visualRadius,
           float hitboxRadius, float height, int mapWidth, int mapHeight, int id,
           float initialAngle, DriverControlType controlType, const VehicleProperties& vehicle,
           RaceRankingArray* positions, bool inRace, int farVision, float itemProbModifier,
           int impediment);

    // One fixed step of the kart: controls, land, physics, walls, falls, laps and path.
    void update(const sf::Time& deltaTime) override;
    sf::Sprite& getSprite() override;
    // This kart is hit by the moving kart "other".
    bool solveCollision(CollisionData& data, const sf::Vector2f& otherSpeed,
                        const sf::Vector2f& otherPosition, float otherWeight, float otherHeight,
                        bool otherIsImmune, float distance2) override;

    void setPositionAndReset(const sf::Vector2f& newPosition, float angle);
    void reset();
    void endRaceAndReset();

    void pushStateEnd(DriverState state, const sf::Time& endTime);
    void popStateEnd(DriverState state);
    // Clears every state whose end time is before now; returns the cleared bits.
    std::uint32_t popStateEnd(const sf::Time& now);
    bool hasState(DriverState state) const;

    bool canDrive() const;
    bool isImmune() const;
    bool isVisible() const;

    void applyMushroom();
    void applyStar();
    void applyThunder(const sf::Time& duration);
    void applyHit();
    void applySmash();
    void shortJump();
    void jumpRamp(MapLand land);
    void addCoin(int amount) override;
    void pickUpPowerUp(PowerUps item);
    bool canUsePowerUp() const;

    // The race official's rescue.
    void setHeldByOfficial(bool held) override { heldByOfficial = held; }
    void endStopped() override { popStateEnd(DriverState::STOPPED); }
    void setHeight(float newHeight) override { height = newHeight; }
    float getSpriteLocalHeight() const override { return DriverAnimator::FRAME_SIZE; }

    // Engine revving on the start grid.
    void updateSpeed(const sf::Time& deltaTime);

    // The player's own kart for the race picture.
    void getDrawables(const sf::RenderTarget& target, float scale,
                      std::vector<std::pair<float, sf::Sprite*>>& drawables, bool withShadow);

    // Lap and direction bookkeeping from the position value under the kart.
    void updateGradientPosition();
    // Puts the kart back on the road a little behind where it left it, facing along the field.
    void relocateToNearestGoodPosition();
    // The stretch of followedPath driven during a lap (counted from 1); both iterators are at the
    // end of the path for a lap that is not available. The lap in progress runs to the newest
    // sample.
    void getLapTrajectory(int lap, std::vector<sf::Vector2f>::const_iterator& begin,
                          std::vector<sf::Vector2f>::const_iterator& end) const;

    void usePlayerControls(float& accelerationLinear);
    void useGradientControls(float& accelerationLinear);
    // What a computer kart adds to its turn error to lean towards (or, when the follower has a
    // star, away from) the kart right behind it in the ranking; already divided by the kart's
    // impediment, which must not be 0.
    float followerLean() const;

    // Number of times the stuck test put this kart back (diagnostics of the headless race).
    int getStuckRelocations() const { return stuckRelocations; }
    // Number of falls off the course.
    int getFalls() const { return falls; }

    int id;
    int laps = 0;
    int maxLapSoFar = 0;
    int lastGradientPosition = -1;
    int directionCounter = 0;
    int coins = 0;
    PowerUps powerUp = PowerUps::NONE;
    sf::Time itemUsableTime;
    std::vector<sf::Vector2f> followedPath;
    std::vector<int> followedPathLaps;
    std::vector<int> lapStarts;
    sf::Time lastFollowedPathUpdate;
    std::uint32_t state = 0;
    std::array<sf::Time, NUM_STATES> stateEnd{};
    DriverAnimator animator;
    float posAngle;
    float flightAngle = 0.0f;
    float speedForward = 0.0f;
    float speedTurn = 0.0f;
    float heightSpeed = 0.0f;
    bool heldByOfficial = false;
    bool falling = false;
    bool driftPending = false;
    bool flyingFromRamp = false;
    bool goingForward = true;
    sf::Vector2f bounceMomentum;
    sf::Vector2f collisionMomentum;
    DriverControlType controlType;
    const VehicleProperties* vehicle;
    RaceRankingArray* positions;
    bool inRace;
    int rank = 0;
    int farVision;
    float itemProbModifier;
    int impediment;

   private:
    bool isPlayer() const { return controlType == DriverControlType::PLAYER; }
    void dampTurning();
    void readControls(float& accelerationLinear);
    void applyLand(float& accelerationLinear, const sf::Time& now);
    void driveOverZipper(const sf::Time& now);
    void updateVerticalMotion(float seconds);
    float topSpeed(float& accelerationLinear) const;
    void checkMapLands(sf::Vector2f& move);
    void hitBlock(const sf::Vector2f& point, const sf::Vector2f& move);
    void handleFall(sf::Vector2f& move, const sf::Time& now);
    void putBackAfterFall(const sf::Time& now);
    void handlePlayerFall(sf::Vector2f& move, const sf::Time& now);
    void clearFlagsAndStates();
    void sampleFollowedPath(const sf::Time& now);
    bool isStuck() const;
    void countLapLine(int diff);
    float paceControlProbability() const;
    float obstacleAvoidance(const sf::Vector2f& lookAhead) const;

    int stuckRelocations = 0;
    int falls = 0;
};

// The engine's pull for the current speed; also used on the start grid.
void simulateSpeedGraph(Driver* driver, float& accelerationLinear);
// Whether the kart turns hard, and this update's turning-speed increment.
bool incrisingAngularAceleration(Driver* driver, float& angularAcceleration);
// Braking while turning near top speed.
void reduceLinearSpeedWhileTurning(Driver* driver, float& accelerationLinear, float& speedTurn);
// The angle brought into [0, 2 pi).
float normalize(float angle);
