#pragma once

#include <SFML/System/Time.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "entities/driver.h"
#include "race/raceopening.h"
#include "race/racestep.h"
#include "race/raceworld.h"
#include "shared/definitions.h"

// What one kart did in a headless race.
struct HeadlessDriverResult {
    int id = 0;
    int gridPlace = 0;
    bool finished = false;
    sf::Time finishTime;
    std::vector<sf::Time> lapTimes;
    int stuckRelocations = 0;
    int falls = 0;
    bool leftCourse = false;
    std::array<int, NUM_POWER_UPS> itemsUsed{};  // by PowerUps value
    int hitsTaken = 0;
};

// A race on one circuit with no window, no sound and no display at all, stepped at the game's
// fixed rate through the same race step as the race screen (items included): eight computer
// drivers, or a player or two among them whose commands the caller hands to each step. The
// events of the steps are dropped; no picture is loaded beyond the floor objects' images. It
// owns its world and its karts, and shares nothing with any other race but the circuit.
class HeadlessRace {
   public:
    static const sf::Time STEP;

    // playerCharacters: the characters the players drive (none: eight computer drivers).
    HeadlessRace(CCOption ccOption, int lapsToRun, unsigned int seed,
                 std::vector<int> playerCharacters = {});
    // The race a replay opens with: its karts, grid, starts and generator state as given.
    explicit HeadlessRace(RaceOpening opening);
    ~HeadlessRace();
    HeadlessRace(const HeadlessRace&) = delete;
    HeadlessRace& operator=(const HeadlessRace&) = delete;

    // Loads the circuit of the folder and its guidance field and puts the karts on the grid.
    // False (with a message on the error stream) when the circuit cannot be raced.
    bool load(const std::string& circuitFolder);
    // Puts the karts on the grid of a circuit already loaded, its guidance field built (a
    // circuit any number of races may share).
    void start(std::shared_ptr<const Circuit> circuit);

    // One fixed step, with the players' commands; its events appended to `events` when given
    // (an online race's screen hears them), else dropped.
    void step(const RaceStep::Input& input = RaceStep::Input(),
              std::vector<KartEvent>* events = nullptr);
    // A step that moves no time forward, as the race screen runs one when the pause opens.
    void stepZeroTime(const RaceStep::Input& input);
    // Steps until every kart has finished or the race clock reaches the limit, with no
    // commands for players. Returns whether every kart finished.
    bool runUntilFinished(const sf::Time& limit);
    // The race as it stood before its first step, ready to be run again (its circuit is the
    // folder's name given to load(); empty after start() alone).
    const RaceOpening& getOpening() const { return opening; }
    // Whether a step since the last call changed the course's floor (a coin taken, a panel
    // used): a screen that draws the race then redraws its minimap.
    bool takeFloorChanged();
    // The race clock.
    sf::Time now() const { return world->getContext().now; }

    bool allFinished() const;
    const std::vector<HeadlessDriverResult>& getResults() const { return results; }
    // Character indices in the order the karts crossed the finish.
    const std::vector<int>& getFinishingOrder() const { return finishingOrder; }
    // The most items and effects the course held at once during the race.
    std::size_t getPeakItemCount() const { return peakItemCount; }
    const RaceRankingArray& getRanking() const { return positions; }
    const RaceStep::DriverArray& getDrivers() const { return drivers; }
    RaceWorld& getWorld() { return *world; }
    const RaceWorld& getWorld() const { return *world; }

    // The bookkeeping step() does after the race step, for a caller that runs the step's
    // phases one by one.
    void recordProgressForBenchmark() { recordProgress(); }

    // The results so far, which the race keeps beside its world: a race put back to an earlier
    // step (an online client's rollback) puts them back with the world.
    struct Progress {
        std::vector<HeadlessDriverResult> results;
        std::vector<int> finishingOrder;
        std::size_t peakItemCount = 0;
    };
    // Into `into`, reusing its room.
    void saveProgress(Progress& into) const {
        into.results = results;
        into.finishingOrder = finishingOrder;
        into.peakItemCount = peakItemCount;
    }
    void restoreProgress(const Progress& progress) {
        results = progress.results;
        finishingOrder = progress.finishingOrder;
        peakItemCount = progress.peakItemCount;
    }

   private:
    void createDrivers(GameRandom::Generator& draws);
    void createDriversOfOpening();
    void describeOpening();
    void placeOnGrid();
    void recordProgress();

    CCOption ccOption;
    int lapsToRun;
    unsigned int seed;
    std::vector<int> playerCharacters;
    // Given: the race is built from it; else drawn from the seed and described in it.
    bool fromOpening = false;
    RaceOpening opening;
    RaceStep::DriverArray drivers;
    RaceRankingArray positions{};
    std::unique_ptr<RaceWorld> world;
    std::vector<HeadlessDriverResult> results;
    std::vector<int> finishingOrder;
    std::size_t peakItemCount = 0;
    bool floorChanged = false;
};
