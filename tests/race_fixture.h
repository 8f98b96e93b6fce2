#pragma once

// A small course built in memory for the kart tests: a rectangular ring of road inside walls,
// with its finish line on the left side (crossed moving up), and helpers to make karts on it.

#include <SFML/System/Vector2.hpp>

#include <array>
#include <memory>

#include "ai/gradientdescent.h"
#include "entities/collisionhashmap.h"
#include "entities/driver.h"
#include "entities/kartcommand.h"
#include "entities/vehicleproperties.h"
#include "map/circuit.h"
#include "map/floorobject.h"
#include "map/map.h"
#include "race/racecontext.h"
#include "race/racestep.h"
#include "race/raceworld.h"

namespace racefixture {

constexpr int N = 128;
// The ring: road between OUTER_LO..OUTER_HI, wall inside INNER_LO..INNER_HI.
constexpr int OUTER_LO = 20, OUTER_HI = 107, INNER_LO = 40, INNER_HI = 87;
constexpr int LINE_ROW = 64;
constexpr float CELL = 1.0f / 128.0f;

// The course of the kart tests as they draw it (its land grid cell by cell, its line, start area
// and far vision), the circuit made of it, and the race the tests' karts take part in: a world on
// that circuit with no kart of its own, which every kart the fixture makes points at.
inline Map::LandGrid courseLands{};
inline CourseObjects courseObjects;
inline std::shared_ptr<Circuit> testCircuit;
inline RaceRankingArray testRanking{};
inline std::unique_ptr<RaceWorld> testWorld;
inline std::vector<std::weak_ptr<Driver>> testKarts;

// The race of the kart tests: its clock, engine class, players and events.
inline RaceContext& testRace() { return testWorld->getContext(); }

// A fresh world on the circuit as drawn, with the karts made so far taking part in it.
// A world on the circuit with the course as drawn and the karts given racing in it, the tests'
// other karts taking part too.
inline void openRace(const RaceWorld::DriverArray& drivers, RaceRankingArray& ranking,
                     CCOption ccOption = CCOption::CC_100) {
    testWorld.reset();
    testWorld = std::make_unique<RaceWorld>(testCircuit, drivers, ranking,
                                            std::vector<std::shared_ptr<Driver>>{}, ccOption);
    for (int r = 0; r < N; r++) {
        for (int c = 0; c < N; c++) testWorld->setLand(r, c, courseLands[r][c]);
    }
    for (const auto& kept : testKarts) {
        if (const std::shared_ptr<Driver> kart = kept.lock()) {
            kart->world = testWorld.get();
            kart->race = &testWorld->getContext();
        }
    }
}

// A fresh world on the circuit as drawn, with the karts made so far taking part in it.
inline void openWorld(CCOption ccOption = CCOption::CC_100) {
    if (!testCircuit) testCircuit = std::make_shared<Circuit>();
    openRace(RaceWorld::DriverArray{}, testRanking, ccOption);
}

// The circuit made anew of the course as drawn (its guidance field built), and a world on it.
inline void openCourse() {
    testCircuit = std::make_shared<Circuit>("", courseLands, courseObjects);
    testCircuit->buildGuidance();
    openWorld();
}

// The guidance field built anew from the land the race has now.
inline void rebuildGuidance() { testCircuit->buildGuidance(testWorld->getLands()); }

// Centre of a land cell, as a normalised position.
inline sf::Vector2f cellCentre(int row, int column) {
    return sf::Vector2f((column + 0.5f) * CELL, (row + 0.5f) * CELL);
}

inline void setLand(int rowFrom, int rowTo, int columnFrom, int columnTo, MapLand land) {
    for (int r = rowFrom; r <= rowTo; r++) {
        for (int c = columnFrom; c <= columnTo; c++) {
            courseLands[r][c] = land;
            if (testWorld) testWorld->setLand(r, c, land);
        }
    }
}

inline void fillLand(MapLand land) { setLand(0, N - 1, 0, N - 1, land); }

// Walls everywhere except the ring of road; the finish line across the left side.
inline void buildRing() {
    for (auto& row : courseLands) row.fill(MapLand::BLOCK);
    for (int r = OUTER_LO; r <= OUTER_HI; r++) {
        for (int c = OUTER_LO; c <= OUTER_HI; c++) courseLands[r][c] = MapLand::TRACK;
    }
    for (int r = INNER_LO; r <= INNER_HI; r++) {
        for (int c = INNER_LO; c <= INNER_HI; c++) courseLands[r][c] = MapLand::BLOCK;
    }
    courseObjects = CourseObjects();
    courseObjects.goal = sf::FloatRect(OUTER_LO * CELL, LINE_ROW * CELL,
                                       (INNER_LO - OUTER_LO) * CELL, CELL);
    // The start area sits just below the line on the left side: the grid stands on the road.
    courseObjects.startArea = sf::FloatRect(24.0f * 8.0f / 1024.0f, (LINE_ROW + 1) * CELL,
                                            12.0f * 8.0f / 1024.0f, CELL);
    courseObjects.aiFarVision = 4;
    courseObjects.landMaterials = {0, 0, 0};
    openCourse();
}

// The course's land materials (the third, what a fall goes into: 4 water, 5 lava).
inline void setLandMaterials(const std::array<int, 3>& materials) {
    courseObjects.landMaterials = materials;
    courseLands = testWorld ? testWorld->getLands() : courseLands;
    openCourse();
}

// Fresh course state for a test: no objects, empty collision grid, a race at 100 cc with its
// clock at zero and nobody playing.
inline void resetCourse() {
    testKarts.clear();
    openWorld(CCOption::CC_100);
    VehicleProperties::setScaleFactor(CC_SPEED_SCALE_FACTORS[CC_100],
                                      CC_PLAYER_CHARACTER_MULTIPLIERS[CC_100]);
}

inline std::shared_ptr<Driver> makeKart(DriverControlType control, const sf::Vector2f& position,
                                        float angle, RaceRankingArray* positions = nullptr,
                                        int impediment = 64, int id = 0) {
    auto kart = std::make_shared<Driver>(
        "assets/drivers/fennick.png", sf::Vector2f(0.0f, 0.0f), 1.0f, 1.5f, 0.0f, 1024, 1024, id,
        angle, control, VehicleProperties::BALANCED, positions, true, 0, 1.0f, impediment);
    if (!testWorld) openWorld();
    kart->world = testWorld.get();
    kart->race = &testWorld->getContext();
    testKarts.push_back(kart);
    kart->setPositionAndReset(position, angle);
    return kart;
}

const sf::Time STEP = FIXED_STEP;

// A command holding the actions given.
inline KartCommand holding(std::initializer_list<KartCommand::Action> actions) {
    KartCommand command;
    for (const KartCommand::Action action : actions) command.hold(action);
    return command;
}

// The kart's part of a fixed step, the race clock left where it is (for several karts in one
// step). A player's kart gets the command, and the command's turn keys damp the turn of any
// kart, as the race hands the player's keys on.
inline void moveKart(Driver& kart, const KartCommand& command = KartCommand()) {
    RaceStep::stepKart(kart, testRace(), command, command, STEP);
}

// Advances the race clock and the kart by one fixed step.
inline void step(Driver& kart, const KartCommand& command = KartCommand()) {
    testRace().now += STEP;
    moveKart(kart, command);
}

// The race clock of the kart tests.
inline sf::Time& now() { return testRace().now; }

}  // namespace racefixture
