#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "entities/collisionhashmap.h"
#include "entities/driver.h"
#include "entities/item.h"
#include "map/circuit.h"
#include "map/floorobject.h"
#include "map/map.h"
#include "race/racecontext.h"
#include "race/racesnapshot.h"
#include "shared/definitions.h"
#include "shared/gamerandom.h"

static_assert(std::tuple_size<decltype(KartTally::itemsUsed)>::value == NUM_POWER_UPS,
              "a tally counts every power-up");

// One race, whole: every piece of state a race changes, on a circuit it only reads. The karts
// (shared with whoever runs the series, which also owns the ranking), the race context (clock,
// class, laps, players, the events of the step), the items and effects on the course, the
// floor objects' states and the land grid they rewrite, the course's moving wall objects, the
// collision cells, the race's own random generator, the step counter and what the step keeps
// between steps (the next item check, the tallies, a time trial's spare mushrooms).
//
// The step (RaceStep) is a function of a world and the players' commands; the screens and the
// headless race own a world and hand it to the step; the screens draw from it. Nothing of a race
// lives anywhere else, so any number of races, on one circuit or several, run side by side.
//
// While the world lives, its karts, items and objects point at it (WallObject::world) and at its
// context (Driver::race); it clears the karts' pointers when it ends.
class RaceWorld {
   public:
    using DriverArray = std::array<std::shared_ptr<Driver>, 8>;
    static constexpr int NOT_A_PLAYER = -1;

    // drivers in update order (an empty place holds no kart: a test's world of a few karts);
    // ranking the shared ranking; players the karts the players drive, player 1 first (none:
    // nobody plays). The karts take part in this race from now until it ends (their clock is
    // its clock). The race's generator starts from `randomState`.
    RaceWorld(std::shared_ptr<const Circuit> circuit, const DriverArray& drivers,
              RaceRankingArray& ranking, const std::vector<std::shared_ptr<Driver>>& players,
              CCOption ccOption, int laps = RACE_LAPS,
              std::uint32_t randomState = GameRandom::getState());
    ~RaceWorld();
    RaceWorld(const RaceWorld&) = delete;
    RaceWorld& operator=(const RaceWorld&) = delete;

    const Circuit& getCircuit() const { return *circuit; }
    const std::shared_ptr<const Circuit>& getSharedCircuit() const { return circuit; }
    const AIGradientDescent& getGuidance() const { return circuit->getGuidance(); }

    RaceContext& getContext() { return context; }
    const RaceContext& getContext() const { return context; }
    const DriverArray& getDrivers() const { return drivers; }
    RaceRankingArray& getRanking() { return ranking; }
    const RaceRankingArray& getRanking() const { return ranking; }
    // By kart index: the kart's player number, or NOT_A_PLAYER.
    int playerNumberOf(std::size_t index) const { return playerNumbers[index]; }
    // The kart's index in the drivers array, or -1 when it is none of this race's; the kart of
    // an index (null for one out of range, or an empty place).
    int indexOf(const Driver* kart) const;
    Driver* kartAt(int index) const;

    // The whole race now, into a snapshot (one used before is filled again without allocating
    // once its lists are large enough), and back: every kart, item, floor and wall object, the
    // clock, the generator and the collision cells as they were, items added or removed since
    // included; pending events are dropped. Between steps only.
    void save(RaceSnapshot& snapshot) const;
    RaceSnapshot save() const;
    // False, the race left as it was, for a snapshot of another race (other karts, another
    // circuit's objects) or one whose values no race holds (bytes from elsewhere).
    bool restore(const RaceSnapshot& snapshot);
    bool fits(const RaceSnapshot& snapshot) const;
    // The race's fingerprint: RaceSnapshot::hash() of the race now.
    std::uint64_t hash() const;

    // The events raised since they were last taken, handed over.
    std::vector<KartEvent> takeEvents();
    // Forgets them (nobody listens).
    void dropEvents() { context.events.clear(); }

    // Steps whose clock has advanced (by zero included) since the race was set up.
    std::uint64_t getStepCount() const { return steps; }
    void countStep() { steps++; }

    // The race's own generator: every draw the race makes comes from it.
    GameRandom::Generator& getRandom() { return random; }
    const GameRandom::Generator& getRandom() const { return random; }
    int nextRandom() { return random.next(); }

    // The land under a normalised position, as the floor objects have rewritten it (see
    // Map::landOf and Map::landOrVoidOf).
    MapLand getLand(const sf::Vector2f& position) const { return Map::landOf(lands, position); }
    MapLand getLandOrVoid(const sf::Vector2f& position) const {
        return Map::landOrVoidOf(lands, position);
    }
    const Map::LandGrid& getLands() const { return lands; }
    // One cell rewritten, as a floor object rewrites the cells it covers (tests draw their
    // courses so).
    void setLand(int row, int column, MapLand land) { lands[row][column] = land; }

    // Floor objects, in the circuit's order.
    const std::vector<std::shared_ptr<FloorObject>>& getFloorObjects() const { return floorObjects; }
    // Coins and panels under the kart react to it.
    void collideWithSpecialFloorObject(Driver& kart);
    void reactivateQuestionPanels();
    // Every question panel used up, as in a race without items from the panels.
    void deactivateQuestionPanels();
    // Writes the land of the floor objects changed since the last call; false when none was.
    bool applyFloorChanges() { return floorChanges.applyTo(lands); }

    // Wall objects (pipes and stompblocks), in the circuit's order.
    const std::vector<std::shared_ptr<WallObject>>& getWallObjects() const { return wallObjects; }
    // One more wall object standing on the course, after the circuit's (tests place their own).
    void addWallObject(const std::shared_ptr<WallObject>& object);
    // Items and effects on the course, in the order they were put there.
    const std::vector<std::shared_ptr<Item>>& getItems() const { return items; }
    void addItem(const std::shared_ptr<Item>& item);
    // Factories of the short-lived effects on the course.
    void addEffectBreak(Item* item);
    void addEffectCoin(const Driver* driver, int count, bool gained);
    void addEffectSparkles(const sf::Vector2f& position);
    void addEffectDrown(const sf::Vector2f& position);
    // Moving objects: wall objects and items advance; finished items leave the course.
    void updateObjects(const sf::Time& deltaTime);

    CollisionHashMap& getCells() { return cells; }
    const CollisionHashMap& getCells() const { return cells; }
    // The dynamic cells anew: the items on the course, then the karts taking part.
    void rebuildDynamicCells();
    // Empties every cell, the wall objects' too: behind the results nothing collides and the
    // computer steering sees no obstacle. Until the cells are rebuilt: the dynamic ones by the
    // next step that collides, the static ones never in this race.
    void clearCells();
    bool areWallCellsCleared() const { return wallCellsCleared; }

    // With nobody playing, the kart of that index starts a new lap as a player would: the item
    // panels refill (refillPanelsOnNewLap, after each step, does it).
    void letRefillPanels(int kart);
    void refillPanelsOnNewLap();

    // What the step keeps between steps.
    sf::Time nextItemCheck;
    std::array<KartTally, 8> tallies{};
    // By player number: the mushrooms still to come once the one held is used.
    std::array<int, RaceContext::MAX_PLAYERS> spareMushrooms{};
    // The kart standing in for the player, by index (-1: none), and the laps it had started when
    // the panels last refilled for it.
    int panelRefiller = -1;
    int refillerLaps = 0;

   private:
    void findSpecialCells();
    bool fitsKarts(const RaceSnapshot& snapshot) const;
    bool fitsCourse(const RaceSnapshot& snapshot) const;
    void saveCells(RaceSnapshot& snapshot) const;
    void restoreCells(const RaceSnapshot& snapshot);
    void restoreItems(const RaceSnapshot& snapshot);
    // A dynamic cell's entry as a snapshot names it, and back.
    std::uint16_t entryOf(const WallObject* object) const;
    WallObject* objectOf(std::uint16_t entry) const;

    std::shared_ptr<const Circuit> circuit;
    DriverArray drivers;
    RaceRankingArray& ranking;
    RaceContext context;
    std::array<int, 8> playerNumbers{};
    std::uint64_t steps = 0;
    GameRandom::Generator random;

    Map::LandGrid lands;
    std::vector<std::shared_ptr<FloorObject>> floorObjects;
    // The coins and panels among them, which karts interact with, and the cells they cover in
    // any state (row * 128 + column): all the land a race changes.
    std::vector<FloorObject*> specialFloorObjects;
    std::vector<int> specialCells;
    FloorObject::Changes floorChanges;
    std::vector<std::shared_ptr<WallObject>> wallObjects;
    std::vector<std::shared_ptr<Item>> items;
    CollisionHashMap cells;
    bool wallCellsCleared = false;
    // What hash() saves the race into, kept so that fingerprints allocate nothing.
    mutable RaceSnapshot hashed;
};
