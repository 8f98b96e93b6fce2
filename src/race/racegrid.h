#pragma once

#include <array>
#include <memory>

#include "entities/driver.h"
#include "map/circuit.h"
#include "shared/definitions.h"

// The eight karts of a race: how each character is built for an engine class and a strength
// slot, and how the ranking stands them on the start grid.
class RaceGrid {
   public:
    static constexpr int NUM_KARTS = 8;
    static constexpr int NUM_CC = 3;
    using SlotTable = std::array<std::array<int, NUM_KARTS>, NUM_CC>;

    // Per engine class and strength slot.
    static const SlotTable IMPEDIMENTS;
    static const SlotTable ITEM_PROB_MODS;
    static const SlotTable FAR_VISIONS;
    // The handling set of each character.
    static const std::array<const VehicleProperties*, NUM_KARTS> DRIVER_PROPERTIES;

    // How a character's handling compares with the others', as the driver selection shows it:
    // from 1 (the least of any character) to HANDLING_STEPS (the most), in top speed,
    // acceleration, weight and turning.
    static constexpr int HANDLING_STEPS = 5;
    struct Handling {
        int speed = 0, acceleration = 0, weight = 0, turning = 0;
    };
    static Handling handlingOf(int character);

    static constexpr float START_ANGLE = -1.5707964f;  // facing up the course
    static constexpr float VISUAL_RADIUS = 1.0f;
    static constexpr float HITBOX_RADIUS = 1.5f;

    // A kart of a character, in the strength slot given, ranked through `positions`.
    static std::shared_ptr<Driver> makeDriver(int character, int slot, CCOption ccOption,
                                              RaceRankingArray* positions);
    // A kart of a character with the computer steering's parameters given outright (the demo's
    // karts are all alike).
    static std::shared_ptr<Driver> makeKart(int character, int farVision, float itemProbModifier,
                                            int impediment, RaceRankingArray* positions);
    // Each kart of the ranking to its grid place on the circuit (index 0 to place 1), facing up,
    // reset.
    static void placeOnGrid(const Circuit& circuit, RaceRankingArray& positions);

    // The invisible kart the start sequence and the race end look through. It is no part of the
    // race; `ranking` is an array of its own, all empty, that must outlive it.
    static std::shared_ptr<Driver> makeCamera(const sf::Vector2f& position,
                                              const VehicleProperties& vehicle,
                                              RaceRankingArray* ranking);
    static constexpr const char* CAMERA_SHEET = "assets/drivers/invisible.png";
};
