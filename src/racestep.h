#pragma once

#include <SFML/System/Time.hpp>

#include <array>
#include <memory>

#include "entities/driver.h"

// One fixed step of a race, shared by every screen that runs one (the race itself, the demo)
// and by the headless race: the clock, every driver, the computer drivers' item decisions, the
// course objects, the collision pass over the collision grid and the ranking, in that order.
class RaceStep {
   public:
    using DriverArray = std::array<std::shared_ptr<Driver>, 8>;

    // drivers in update order; positions is the shared ranking; player may be null (no human in
    // the race). With audio off nothing is sent to the engine sounds or the listener.
    RaceStep(const DriverArray& drivers, RaceRankingArray& positions,
             std::shared_ptr<Driver> player, bool withAudio);

    // What each kart did with items, by its index in the drivers array.
    struct KartTally {
        std::array<int, NUM_POWER_UPS> itemsUsed{};  // by PowerUps value
        int hitsTaken = 0;                           // spun out by an item or a starred kart
    };

    // Runs one step. Returns true when a floor object changed its look (the minimap must be
    // redrawn).
    bool run(const sf::Time& deltaTime);

    // The phases of a step, in the order run() calls them.
    void advanceClock(const sf::Time& deltaTime);
    void updateDrivers(const sf::Time& deltaTime);
    // Every computer driver holding an item is asked whether it uses it, 15 times a second
    // (the first step asks at once).
    void decideItems();
    void updateObjects(const sf::Time& deltaTime);
    void rebuildDynamicCells();
    void resolveCollisions();
    void rankDrivers();
    bool applyFloorChanges();

    // The player's item key: the held item is used forwards or backwards, if the kart can
    // drive.
    void usePlayerItem(bool front);
    // A new race: the next step asks the computer drivers at once, and the tallies restart.
    void restartItems();
    const KartTally& getTally(std::size_t index) const { return tallies[index]; }

    // Laps of a race; a kart has finished once its lap counter is above them.
    static constexpr int RACE_LAPS = 5;
    void setRaceLaps(int laps) { raceLaps = laps; }

   private:
    void resolveCollisionsOf(Driver& driver, KartTally& tally);
    void applyCollision(Driver& driver, KartTally& tally) const;
    void countItemUse(std::size_t index, PowerUps used);

    const DriverArray& drivers;
    RaceRankingArray& positions;
    std::shared_ptr<Driver> player;
    bool withAudio;
    sf::Time nextItemCheck;
    std::array<KartTally, 8> tallies{};
    int raceLaps = RACE_LAPS;
    // One record reused for every kart of a step.
    CollisionData collision;
};
