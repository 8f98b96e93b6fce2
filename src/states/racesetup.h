#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "entities/driver.h"
#include "race/raceopening.h"
#include "race/racestep.h"
#include "race/raceworld.h"
#include "shared/definitions.h"

class Game;
class GhostKart;
class StateRaceEnd;
class StateRaceStart;

// How one race of a series is set up: the circuit and its music are loaded, the karts of the
// ranking stand on the grid in its order, and the three states of the race are pushed in
// reverse: the race end, the race, then the start sequence on top. Each pops itself when done,
// so the start runs first and the results come last. A time trial's race has the player alone:
// the other karts sit it out on the grid, the panels give nothing and the player holds
// mushrooms instead.
class RaceSetup {
   public:
    using DriverArray = std::array<std::shared_ptr<Driver>, 8>;

    // drivers in character order, positions the ranking (its order is the grid), players the
    // karts the players drive, player 1 first (one or two of the drivers). The guidance data of the circuit is loaded by the start sequence's thread.
    // Returns the start sequence, on top; null, with nothing pushed, when the circuit cannot be
    // loaded (Map::getLoadProblem says why): a race never runs on what another circuit left in
    // the course singleton. With `retry` the pause menu offers "retry" in each of the race's
    // screens, and a time trial's results offer the race again ("race the new ghost" when this
    // run became the ghost, else "race the ghost again"): `retry` takes the race's screens away
    // and has the same race set up again.
    static std::shared_ptr<StateRaceStart> pushRace(Game& game, const DriverArray& drivers,
                                                    RaceRankingArray& positions,
                                                    const std::vector<std::shared_ptr<Driver>>& players,
                                                    int circuit, CCOption ccOption,
                                                    RaceMode raceMode = RaceMode::VERSUS,
                                                    std::function<void()> retry = nullptr);

    static RaceOpening::Series seriesOf(RaceMode raceMode);

    // What every race's set-up does, alone or online: the circuit's pictures and tune (false,
    // with nothing else done, when the circuit cannot be loaded), the kart's place on the grid
    // in course pixels, the engines heard from the grid, and each player's place on the grid and
    // first lap shown on the HUD before the first step.
    static bool loadCircuit(int circuit);
    static sf::Vector2f gridPositionOf(const RaceRankingArray& positions, const Driver* kart);
    static void placeEngines(const DriverArray& drivers, const sf::Vector2f& listener,
                             int playerCharacter);
    static void showStartOnTheHud(const RaceRankingArray& positions,
                                  const std::vector<std::shared_ptr<Driver>>& players, int laps);

   private:
    // The ghost a time trial on the circuit races (null: none plays).
    static std::shared_ptr<GhostKart> ghostFor(int circuit, CCOption ccOption);
    static sf::Vector2f ghostGridOffset();
    static void leavePlayerAlone(const DriverArray& drivers, const std::shared_ptr<Driver>& player,
                                 RaceWorld& world);
};
