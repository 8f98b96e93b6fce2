#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/definitions.h"

class Driver;
struct RaceContext;

// Everything a race needs to be run again from its first step exactly as it once ran: the
// circuit, the class, the laps, how every kart was built, where it stood on the grid, how it
// left the grid, and the game generator's state at the first step. The race step is a function
// of this, the players' commands and the course, so the opening and the commands are a whole
// race.
//
// The start lights are not run again: their draws for the computer drivers' starts and the
// revving of the player's engine are kept as what they gave each kart (its speed and turn
// leaving the grid, or a spin), so the start sequence may change without changing a replay.
struct RaceOpening {
    // The kind of series the race was part of (shown with a replay, not used by the step).
    enum class Series : std::uint8_t { GRAND_PRIX = 0, VERSUS = 1, TIME_TRIAL = 2, HEADLESS = 3 };
    static constexpr int NUM_SERIES = 4;
    static constexpr int COMPUTER = -1;

    // One kart, in the order of the race's drivers array.
    struct Kart {
        int character = 0;
        // The computer steering's strength.
        int farVision = 0;
        float itemProbModifier = 1.0f;
        int impediment = 1;
        // The player's handling set (a player's kart, or one that once was in the series).
        bool playersHandling = false;
        // The player number driving it, or COMPUTER.
        int player = COMPUTER;
        // How it left the grid at the green light.
        float startSpeed = 0.0f;
        float startTurn = 0.0f;
        bool spunAtStart = false;
        // False: it sits the race out on its grid place (a time trial's other karts).
        bool takesPart = true;
        // A player's kart the computer steering drives (a test's, or a ghost's maker).
        bool computerSteered = false;
    };

    std::string circuit;  // the circuit's folder name under assets/circuit
    CCOption ccOption = CCOption::CC_50;
    Series series = Series::HEADLESS;
    int laps = RACE_LAPS;
    std::uint32_t randomState = 1;
    std::vector<Kart> karts;
    // Indices into karts, by grid place (place 1 first).
    std::vector<int> grid;

    // The race as it stands before its first step: each kart as built, whether it takes part,
    // its speed and turn now (how it left the grid), the ranking as the grid, the players of the
    // context, and the race generator's state now. The circuit, the series and which karts spun
    // at the start are the caller's to fill in.
    static RaceOpening describe(const std::array<std::shared_ptr<Driver>, 8>& drivers,
                                const std::array<Driver*, 8>& grid, const RaceContext& context,
                                std::uint32_t randomState);

    // How many karts are driven by players.
    int playerCount() const;
    // The kart player 1 drives, or -1.
    int firstPlayerKart() const;
};
