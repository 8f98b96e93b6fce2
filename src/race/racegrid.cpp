/*
 * Builds the karts of a race and stands them on the grid. A character picks the handling set,
 * while engine class and strength slot together pick the computer steering's parameters from three
 * tables. Karts are made at the origin with their controls disabled, so a caller must then choose
 * a control type and, once the ranking is filled, call placeOnGrid.
 */
#include "race/racegrid.h"

#include <algorithm>
#include <cmath>

#include "map/map.h"

// Rows follow the CCOption value and columns the strength slot. Along a row the numbers fall or
// stay level, as they do in ITEM_PROB_MODS.
const RaceGrid::SlotTable RaceGrid::IMPEDIMENTS = {{{128, 128, 96, 96, 96, 64, 64, 48},
                                                    {96, 64, 64, 48, 48, 48, 32, 32},
                                                    {64, 64, 64, 48, 48, 32, 32, 16}}};
const RaceGrid::SlotTable RaceGrid::ITEM_PROB_MODS = {
    {{7, 7, 6, 6, 6, 6, 2, 1}, {4, 4, 4, 4, 3, 2, 2, 1}, {2, 1, 1, 1, 1, 1, 1, 1}}};
const RaceGrid::SlotTable RaceGrid::FAR_VISIONS = {
    {{0, 0, 0, 0, -1, 1, 1, 1}, {0, 0, 1, 1, -1, -2, 2, 2}, {1, 1, 1, -1, -1, -2, 2, 2}}};
// Indexed by character, and shared: characters 0 and 4 both point to BALANCED. Being pointers, the
// entries show any later change to the sets themselves.
const std::array<const VehicleProperties*, RaceGrid::NUM_KARTS> RaceGrid::DRIVER_PROPERTIES = {
    &VehicleProperties::BALANCED, &VehicleProperties::ACCELERATION, &VehicleProperties::HEAVY,
    &VehicleProperties::HANDLING, &VehicleProperties::BALANCED, &VehicleProperties::ACCELERATION,
    &VehicleProperties::HEAVY,    &VehicleProperties::HANDLING};

std::shared_ptr<Driver> RaceGrid::makeDriver(int character, int slot, CCOption ccOption,
                                             RaceRankingArray* positions) {
    // Neither index is checked here: the slot must be 0 to 7 and ccOption one of the three rows.
    return makeKart(character, FAR_VISIONS[ccOption][slot],
                    static_cast<float>(ITEM_PROB_MODS[ccOption][slot]),
                    IMPEDIMENTS[ccOption][slot], positions);
}

std::shared_ptr<Driver> RaceGrid::makeKart(int character, int farVision, float itemProbModifier,
                                           int impediment, RaceRankingArray* positions) {
    return std::make_shared<Driver>(
        DRIVER_ASSET_NAMES[character].c_str(), sf::Vector2f(0.0f, 0.0f), VISUAL_RADIUS,
        HITBOX_RADIUS, 0.0f, Map::COURSE_SIZE, Map::COURSE_SIZE, character, START_ANGLE,
        DriverControlType::DISABLED, *DRIVER_PROPERTIES[character], positions, true, farVision,
        itemProbModifier, impediment);
}

RaceGrid::Handling RaceGrid::handlingOf(int character) {
    const VehicleProperties& own = *DRIVER_PROPERTIES[static_cast<std::size_t>(character)];
    // Where the value stands between the least and the most of every character's, in steps.
    const auto rate = [](float value, float VehicleProperties::*field) {
        // Starting both bounds at the character's own value keeps it between them, so the share
        // below stays within 0 to 1.
        float least = value, most = value;
        for (const VehicleProperties* set : DRIVER_PROPERTIES) {
            least = std::min(least, set->*field);
            most = std::max(most, set->*field);
        }
        // When every character has the same value there is no range to divide by, and the middle
        // step, 3 of 5, is given.
        if (most <= least) return (HANDLING_STEPS + 1) / 2;
        const float share = (value - least) / (most - least);
        // A share of 0.3 gives 1.2 of the 4 steps above the lowest, rounded to 1, so the rating is
        // 2.
        return 1 + static_cast<int>(std::lround(share * static_cast<float>(HANDLING_STEPS - 1)));
    };
    Handling handling;
    handling.speed = rate(own.maxNormalLinearSpeed, &VehicleProperties::maxNormalLinearSpeed);
    handling.acceleration = rate(own.motorAcceleration, &VehicleProperties::motorAcceleration);
    handling.weight = rate(own.weight, &VehicleProperties::weight);
    handling.turning = rate(own.turningAcceleration, &VehicleProperties::turningAcceleration);
    return handling;
}

void RaceGrid::placeOnGrid(const Circuit& circuit, RaceRankingArray& positions) {
    for (int place = 1; place <= NUM_KARTS; place++) {
        // Places count from 1 but the ranking from 0. Every entry must already point to a kart,
        // and the circuit's pixel position is scaled to course units.
        positions[place - 1]->setPositionAndReset(
            circuit.getGridPosition(place) * Map::PIXELS_TO_NORMALISED, START_ANGLE);
    }
}

std::shared_ptr<Driver> RaceGrid::makeCamera(const sf::Vector2f& position,
                                             const VehicleProperties& vehicle,
                                             RaceRankingArray* ranking) {
    // Sized for the land grid rather than the course picture; nothing collides with it.
    constexpr int CAMERA_MAP_SIZE = Map::LAND_GRID_SIZE;
    constexpr int CAMERA_CHARACTER = 1;
    // Handling comes from the caller's vehicle, not from the character's entry in
    // DRIVER_PROPERTIES.
    return std::make_shared<Driver>(CAMERA_SHEET, position, VISUAL_RADIUS, HITBOX_RADIUS, 0.0f,
                                    CAMERA_MAP_SIZE, CAMERA_MAP_SIZE, CAMERA_CHARACTER,
                                    START_ANGLE, DriverControlType::DISABLED, vehicle, ranking,
                                    false, 0, 1.0f, 0);
}
