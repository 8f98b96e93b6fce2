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

#include "entities/driveranimator.h"
#include "entities/fallfade.h"
#include "entities/item.h"
#include "entities/kartcommand.h"
#include "entities/kartevent.h"
#include "entities/rescue.h"
#include "entities/vehicleproperties.h"
#include "entities/wallobject.h"
#include "map/map.h"
#include "race/racecontext.h"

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

// Timed states a kart can be in at once (the bits of KartState::state).
constexpr int KART_TIMED_STATES = 8;

// What of a kart a race changes, as plain values: a saved race copies it whole, so a field added
// here is saved, restored and compared with the rest (RaceSnapshot); a field of the kart that a
// race changes belongs here, or in KartInnerState, or nowhere.
struct KartState {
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
    std::array<sf::Time, KART_TIMED_STATES> stateEnd{};
    float posAngle = 0.0f;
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
    DriverControlType controlType = DriverControlType::DISABLED;
    // False for a kart that sits this race out (a time trial has the player alone): it is not
    // stepped, drawn, heard or collided with, and ranks behind every kart that takes part.
    bool takesPart = true;
    int rank = 0;
};

// The same for what only the kart itself reads.
struct KartInnerState {
    int stuckRelocations = 0;
    int falls = 0;
    FallFade fallFade;
    Rescue rescue;
    // The brake has squealed for the press of the brake key under way.
    bool brakeSquealed = false;
    // The player's hard turn skids (and is heard).
    bool skidding = false;
    // The drift key has hopped for its press under way.
    bool hopKeyDown = false;
    // How long the rescue key has been held towards a call, and whether it was let go since
    // the last call.
    sf::Time rescueKeyHeld;
    bool rescueKeyReleased = true;
    // The player called the official: the view fades out before he comes.
    bool rescueCalled = false;
};

// A kart as a saved race keeps it: its character, its place and height on the course, its state
// and its animation's, and how its pictures stood.
struct KartSnapshot {
    int character = 0;
    sf::Vector2f position;
    float height = 0.0f;
    KartState kart;
    KartInnerState inner;
    KartLookState look;
    DriverAnimator::Pose pose;
};

// One kart with its character: motion on the course, timed states, coins, held item, lap
// bookkeeping and the parameters of the computer steering. A kart is also a wall object, so karts
// bump into each other through solveCollision.
//
// A kart acts on what it is given alone: each fixed step the race hands it a command (the
// player's keys, or what the computer steering decided) and the race it is in (the clock, the
// players, the events it raises). It reads no keyboard, plays no sound and draws no HUD: what
// a player should hear or see it raises as an event, and the race screens do the rest.
class Driver : public WallObject, public KartState, private KartInnerState {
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
    static constexpr int NUM_STATES = KART_TIMED_STATES;
    // Coins the official takes for a rescue.
    static constexpr int RESCUE_COIN_LOSS = 2;
    // How long a player holds the rescue key to call the official.
    static const sf::Time RESCUE_CALL_HOLD;

    Driver(const char* spriteFile, const sf::Vector2f& initialPosition, float visualRadius,
           float hitboxRadius, float height, int mapWidth, int mapHeight, int id,
           float initialAngle, DriverControlType controlType, const VehicleProperties& vehicle,
           RaceRankingArray* positions, bool inRace, int farVision, float itemProbModifier,
           int impediment);

    // The race the kart takes part in (null: none; its clock then reads zero and its events go
    // nowhere). The race step sets it for its karts and clears it when it ends.
    RaceContext* race = nullptr;
    // The race clock.
    sf::Time now() const { return race ? race->now : sf::Time::Zero; }
    // Raises an event of this kart in its race.
    void raise(KartEvent::Type type, int value = 0) const;

    // One fixed step of the kart, in two parts with the command decided in between (the
    // computer steering looks at the kart as the first part leaves it). First every kart's
    // turn slows down unless the turn keys hold it, and timed states run out; the turn keys are
    // the player's own, for every kart, computer drivers included.
    void beginStep(const KartCommand& turnKeys);
    // Whether the kart takes a command in this step: not spinning, not stopped.
    bool takesControls() const;
    // The rest of the step: the command, the land, the physics, walls, falls, laps and path.
    // A kart that takes no controls ignores the command. turnKeys as for beginStep: a hop that
    // lands with a turn key held arms a drift.
    void drive(const KartCommand& command, const KartCommand& turnKeys, const sf::Time& deltaTime);
    // The one-shot actions of a player's command that belong to the kart: a hop on a press of
    // the drift key, one per press however long it is held.
    void hopOnPress(const KartCommand& command);
    // The command's part of the step: what it adds to or makes of the acceleration, and the
    // turn (nothing while the kart spins or stands stopped).
    void readControls(const KartCommand& command, float& accelerationLinear);
    // A player's rescue key in one step: held for RESCUE_CALL_HOLD while the kart can be
    // picked up, it calls the official, who lifts the kart back onto the road behind where it
    // left it, at the cost of a fall (the view fades out and in, the official lowers the kart,
    // two coins). The key is let go before it calls him again.
    void holdRescueKey(const KartCommand& command, const sf::Time& deltaTime);
    bool isRescueCalled() const { return rescueCalled; }
    // The official's part of a step while he rescues the kart.
    void advanceRescue(const sf::Time& deltaTime);
    // The fade of a fall, one step on.
    void advanceFallFade(const sf::Time& deltaTime);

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
    void addCoin(int amount);
    void pickUpPowerUp(PowerUps item);
    bool canUsePowerUp() const;

    // The player's kart takes its character's handling with the player's factor on top, as a
    // copy of its own (every player keeps theirs).
    void takePlayersHandling();
    bool hasPlayersHandling() const { return vehicle == &playersVehicle; }

    // Engine revving on the start grid, with the player's command.
    void updateSpeed(const sf::Time& deltaTime, const KartCommand& command);

    // The player's own kart for the race picture.
    void getDrawables(const sf::RenderTarget& target, float scale,
                      std::vector<std::pair<float, sf::Sprite*>>& drawables, bool withShadow);

    // Lap and direction bookkeeping from the position value under the kart.
    void updateGradientPosition();
    // Puts the kart back on the road a little behind where it left it, facing along the field.
    void relocateToNearestGoodPosition();
    // Puts the kart on the road where its path last ran on it, a second further back along the
    // path if that is road too, facing along the field, with the laps it had there.
    void relocateToRoadBehind();
    // The stretch of followedPath driven during a lap (counted from 1); both iterators are at the
    // end of the path for a lap that is not available. The lap in progress runs to the newest
    // sample.
    void getLapTrajectory(int lap, std::vector<sf::Vector2f>::const_iterator& begin,
                          std::vector<sf::Vector2f>::const_iterator& end) const;

    // Number of times the stuck test put this kart back (diagnostics of the headless race).
    int getStuckRelocations() const { return stuckRelocations; }
    // Number of falls off the course.
    int getFalls() const { return falls; }
    const FallFade& getFallFade() const { return fallFade; }
    const Rescue& getRescue() const { return rescue; }

    // The kart as it stands now, and back as it stood: state, animation, pictures. (What it is
    // built with, its character, handling and strength, is no part of it.)
    // The wall object's own save and restore stay callable beside these (a different state).
    using WallObject::save;
    using WallObject::restore;
    void save(KartSnapshot& snapshot) const;
    void restore(const KartSnapshot& snapshot);

    int id;
    DriverAnimator animator;
    // The kart's handling: its own copy of the set it was built with (the class sets are scaled
    // for each race being set up, and must not change the handling of a race under way), or the
    // player's.
    const VehicleProperties* vehicle;
    RaceRankingArray* positions;
    bool inRace;
    int farVision;
    float itemProbModifier;
    int impediment;

   private:
    bool isPlayer() const { return controlType == DriverControlType::PLAYER; }
    void dampTurning(const KartCommand& turnKeys);
    void accelerateAndBrake(const KartCommand& command, float& accelerationLinear);
    void turnBuiltUp(const KartCommand& command, float& accelerationLinear);
    void turnSteadily(const KartCommand& command, float& accelerationLinear);
    void setSkidding(bool on);
    void applyLand(float& accelerationLinear, const sf::Time& now);
    void driveOverZipper(const sf::Time& now);
    void updateVerticalMotion(float seconds, const KartCommand& turnKeys);
    float topSpeed(float& accelerationLinear) const;
    void checkMapLands(sf::Vector2f& move);
    void hitBlock(const sf::Vector2f& point, const sf::Vector2f& move);
    void handleFall(sf::Vector2f& move, const sf::Time& now);
    void putBackAfterFall(const sf::Time& now);
    void handlePlayerFall(sf::Vector2f& move, const sf::Time& now);
    void callOfficial(const sf::Time& now);
    void awaitOfficial(sf::Vector2f& move);
    // The view is black after a fall or a call: the kart is put back and the official lowers it.
    void putBackByOfficial(sf::Vector2f& move);
    void beginRescue();
    void endRescue();
    void clearFlagsAndStates();
    void sampleFollowedPath(const sf::Time& now);
    bool isStuck() const;
    void countLapLine(int diff);

    VehicleProperties ownVehicle;
    VehicleProperties playersVehicle;
};

// The engine's pull for the current speed; also used on the start grid.
void simulateSpeedGraph(const Driver& driver, float& accelerationLinear);
// Whether the kart turns hard, and this update's turning-speed increment. A hop that landed with
// a turn key held kicks the turn off in the direction of the turn keys of the command.
bool increasingAngularAcceleration(Driver& driver, const KartCommand& command, float& increment);
// Braking while turning near top speed.
void reduceLinearSpeedWhileTurning(const Driver& driver, float& accelerationLinear,
                                   float speedTurn);
// The angle brought into [0, 2 pi).
float normalize(float angle);
