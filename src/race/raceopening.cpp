/*
 * Records a race's settings, karts and grid as plain values, with indices in place of pointers, so
 * that the race can be built again without the original drivers.
 */
#include "race/raceopening.h"

#include <algorithm>

#include "entities/driver.h"
#include "race/racecontext.h"

// Speeds and turns are copied as they stand at the call, so it belongs after the grid is set and
// before the first step.
RaceOpening RaceOpening::describe(const std::array<std::shared_ptr<Driver>, 8>& drivers,
                                  const std::array<Driver*, 8>& grid, const RaceContext& context,
                                  std::uint32_t randomState) {
    RaceOpening opening;
    opening.ccOption = context.ccOption;
    opening.laps = context.laps;
    opening.randomState = randomState;
    for (const auto& driver : drivers) {
        Kart kart;
        kart.character = driver->id;
        kart.farVision = driver->farVision;
        kart.itemProbModifier = driver->itemProbModifier;
        kart.impediment = driver->impediment;
        kart.playersHandling = driver->hasPlayersHandling();
        kart.takesPart = driver->takesPart;
        kart.startSpeed = driver->speedForward;
        kart.startTurn = driver->speedTurn;
        // The place in the context's list becomes the player number: the second player gets 1.
        const auto player = std::find(context.players.begin(), context.players.end(), driver.get());
        if (player != context.players.end()) {
            kart.player = static_cast<int>(player - context.players.begin());
            kart.computerSteered = driver->controlType != DriverControlType::PLAYER;
        }
        opening.karts.push_back(kart);
    }
    for (const Driver* place : grid) {
        for (std::size_t i = 0; i < drivers.size(); i++) {
            // If the third driver stands first, the grid begins with 2. A pointer matching no
            // driver adds no entry.
            if (drivers[i].get() == place) opening.grid.push_back(static_cast<int>(i));
        }
    }
    return opening;
}

int RaceOpening::playerCount() const {
    int count = 0;
    // Counts players' karts even when the computer steers them.
    for (const Kart& kart : karts) count += kart.player != COMPUTER ? 1 : 0;
    return count;
}

int RaceOpening::firstPlayerKart() const {
    for (std::size_t i = 0; i < karts.size(); i++) {
        if (karts[i].player == 0) return static_cast<int>(i);
    }
    // With no player 0 the result is -1, which must not be used as an index.
    return -1;
}
