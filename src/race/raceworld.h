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
#include "shared/definitions.h"
#include "shared/gamerandom.h"

// What each kart did with items, by its index in the drivers array.
struct KartTally {
    std::array<int, NUM_POWER_UPS> itemsUsed{};  // by PowerUps value
    int hitsTaken = 0;                           // spun out by an item or a starred kart
};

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
    // The kart's index in the drivers array, or -1 when it is none of this race's.
    int indexOf(const Driver* kart) const;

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

    // What the step keeps between steps.
    sf::Time nextItemCheck;
    std::array<KartTally, 8> tallies{};
    // By player number: the mushrooms still to come once the one held is used.
    std::array<int, RaceContext::MAX_PLAYERS> spareMushrooms{};

   private:
    std::shared_ptr<const Circuit> circuit;
    DriverArray drivers;
    RaceRankingArray& ranking;
    RaceContext context;
    std::array<int, 8> playerNumbers{};
    std::uint64_t steps = 0;
    GameRandom::Generator random;

    Map::LandGrid lands;
    std::vector<std::shared_ptr<FloorObject>> floorObjects;
    // The coins and panels among them, which karts interact with.
    std::vector<FloorObject*> specialFloorObjects;
    FloorObject::Changes floorChanges;
    std::vector<std::shared_ptr<WallObject>> wallObjects;
    std::vector<std::shared_ptr<Item>> items;
    CollisionHashMap cells;
    bool wallCellsCleared = false;
};
