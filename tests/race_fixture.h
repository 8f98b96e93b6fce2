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
#include "map/floorobject.h"
#include "map/map.h"
#include "race/racecontext.h"
#include "race/racestep.h"

namespace racefixture {

// The race the kart tests' karts take part in: its clock, engine class and players.
inline RaceContext testRace;

constexpr int N = 128;
// The ring: road between OUTER_LO..OUTER_HI, wall inside INNER_LO..INNER_HI.
constexpr int OUTER_LO = 20, OUTER_HI = 107, INNER_LO = 40, INNER_HI = 87;
constexpr int LINE_ROW = 64;
constexpr float CELL = 1.0f / 128.0f;

// Centre of a land cell, as a normalised position.
inline sf::Vector2f cellCentre(int row, int column) {
    return sf::Vector2f((column + 0.5f) * CELL, (row + 0.5f) * CELL);
}

inline void fillLand(MapLand land) {
    for (auto& row : Map::instance.mapLands) row.fill(land);
}

inline void setLand(int rowFrom, int rowTo, int columnFrom, int columnTo, MapLand land) {
    for (int r = rowFrom; r <= rowTo; r++) {
        for (int c = columnFrom; c <= columnTo; c++) Map::instance.mapLands[r][c] = land;
    }
}

// Walls everywhere except the ring of road; the finish line across the left side.
inline void buildRing() {
    fillLand(MapLand::BLOCK);
    setLand(OUTER_LO, OUTER_HI, OUTER_LO, OUTER_HI, MapLand::TRACK);
    setLand(INNER_LO, INNER_HI, INNER_LO, INNER_HI, MapLand::BLOCK);
    Map::instance.goal = sf::FloatRect(OUTER_LO * CELL, LINE_ROW * CELL,
                                       (INNER_LO - OUTER_LO) * CELL, CELL);
    // The start area sits just below the line on the left side: the grid stands on the road.
    Map::instance.startArea = sf::FloatRect(24.0f * 8.0f / 1024.0f, (LINE_ROW + 1) * CELL,
                                            12.0f * 8.0f / 1024.0f, CELL);
    Map::instance.aiFarVision = 4;
    Map::instance.landMaterials = {0, 0, 0};
    AIGradientDescent::buildGradient(Map::instance.mapLands, Map::instance.goal);
}

// Fresh course state for a test: no objects, empty collision grid, a race at 100 cc with its
// clock at zero and nobody playing.
inline void resetCourse() {
    Map::instance.floorObjects.clear();
    Map::instance.specialFloorObjects.clear();
    Map::instance.wallObjects.clear();
    Map::instance.itemObjects.clear();
    FloorObject::resetChanges();
    CollisionHashMap::reset();
    testRace = RaceContext();
    testRace.ccOption = CCOption::CC_100;
    VehicleProperties::setScaleFactor(CC_SPEED_SCALE_FACTORS[CC_100],
                                      CC_PLAYER_CHARACTER_MULTIPLIERS[CC_100]);
}

inline std::shared_ptr<Driver> makeKart(DriverControlType control, const sf::Vector2f& position,
                                        float angle, RaceRankingArray* positions = nullptr,
                                        int impediment = 64, int id = 0) {
    auto kart = std::make_shared<Driver>(
        "assets/drivers/fennick.png", sf::Vector2f(0.0f, 0.0f), 1.0f, 1.5f, 0.0f, 1024, 1024, id,
        angle, control, VehicleProperties::BALANCED, positions, true, 0, 1.0f, impediment);
    kart->race = &testRace;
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
    RaceStep::stepKart(kart, testRace, command, command, STEP);
}

// Advances the race clock and the kart by one fixed step.
inline void step(Driver& kart, const KartCommand& command = KartCommand()) {
    testRace.now += STEP;
    moveKart(kart, command);
}

// The race clock of the kart tests.
inline sf::Time& now() { return testRace.now; }

}  // namespace racefixture
