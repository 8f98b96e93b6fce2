#pragma once

#include <SFML/System/Time.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "race/headlessrace.h"
#include "race/racesnapshot.h"
#include "race/racestep.h"

// The determinism check: a whole race in which, at every step, the race is saved, run ahead 1 to
// 8 steps with the commands it will be given, restored, and run over the same steps again; the
// fingerprints at the end of both runs must be the same. A step that reads a value the snapshot
// does not bring back, or that depends on anything outside the race (a static, an address, the
// time), shows at once: the first difference is reported with the step and the part of the race
// it lies in (which kart, item or floor object, which field).
//
// Each step is thus run nine times on average (twice in each of the runs ahead that cover it),
// and the race fingerprinted twice: a race of a few laps takes a few seconds.
class SyncCheck {
   public:
    // The players' commands of each step, by its number from 0 (the race's first step).
    using Commands = std::function<RaceStep::Input(std::uint64_t step)>;
    // Called on the race just after each restore, before it runs again, with the race as it
    // stood before the restore (a test puts a value back as it was there, to show the check
    // catches a snapshot that forgets it).
    using AfterRestore = std::function<void(RaceWorld& world, const RaceSnapshot& beforeRestore)>;

    struct Difference {
        // The step after which the two runs differed, counted from the race's start.
        std::uint64_t step = 0;
        sf::Time raceTime;
        // "kart 3 (tumbo) stateEnd".
        std::string where;
    };

    static constexpr int MOST_STEPS_AHEAD = 8;

    // race: loaded and on the grid, not stepped yet.
    SyncCheck(HeadlessRace& race, Commands commands);
    void setAfterRestore(AfterRestore hook) { afterRestore = std::move(hook); }

    // Runs the race until every kart has finished or its clock reaches the limit. The first
    // difference, if any (the check stops there).
    std::optional<Difference> run(const sf::Time& limit);

    // "step 1234 (race time 0'20"56): kart 3 (tumbo) stateEnd".
    static std::string describe(const Difference& difference);

    std::uint64_t getStepsChecked() const { return stepsChecked; }

   private:
    // Keeps the race after the first step in `next` when asked.
    void runSteps(std::uint64_t first, int count, bool keepFirst);

    HeadlessRace& race;
    Commands commands;
    AfterRestore afterRestore;
    std::uint64_t stepsChecked = 0;
    // Kept from step to step so that the check allocates nothing once under way.
    RaceSnapshot saved, next, ahead, again;
    HeadlessRace::Progress savedProgress, nextProgress;
};
