/*
 * Compares two runs over the same steps from one saved state, using the snapshot's hash and, if
 * they differ, its first difference. The world and the race's progress are saved and restored as a
 * pair throughout.
 */
#include "race/synccheck.h"

#include "race/laptimes.h"

SyncCheck::SyncCheck(HeadlessRace& race, Commands commands)
    : race(race), commands(std::move(commands)) {}

void SyncCheck::runSteps(std::uint64_t first, int count, bool keepFirst) {
    for (int k = 0; k < count; k++) {
        // The same step number is asked for in several runs, so the commands must give the same
        // answer each time.
        race.step(commands ? commands(first + static_cast<std::uint64_t>(k)) : RaceStep::Input());
        if (k == 0 && keepFirst) {
            race.getWorld().save(next);
            race.saveProgress(nextProgress);
        }
    }
}

std::optional<SyncCheck::Difference> SyncCheck::run(const sf::Time& limit) {
    RaceWorld& world = race.getWorld();
    std::uint64_t step = 0;
    world.save(saved);
    race.saveProgress(savedProgress);
    while (!race.allFinished() && race.now() < limit) {
        // The length cycles with the step: step 0 runs 1 ahead, step 7 runs 8, and step 8 runs 1
        // again.
        const int steps = 1 + static_cast<int>(step % MOST_STEPS_AHEAD);
        runSteps(step, steps, false);
        world.save(ahead);
        world.restore(saved);
        race.restoreProgress(savedProgress);
        if (afterRestore) afterRestore(world, ahead);
        runSteps(step, steps, true);
        world.save(again);
        if (again.hash() != ahead.hash()) {
            return Difference{step + static_cast<std::uint64_t>(steps), again.now,
                              RaceSnapshot::firstDifference(ahead, again)};
        }
        // On from the step after the one saved, as it came out of the second run.
        world.restore(next);
        race.restoreProgress(nextProgress);
        // Swapping makes the kept state the new starting point without copying it; the old one
        // becomes scratch space.
        std::swap(saved, next);
        std::swap(savedProgress, nextProgress);
        step++;
        stepsChecked++;
    }
    return std::nullopt;
}

std::string SyncCheck::describe(const Difference& difference) {
    return "step " + std::to_string(difference.step) + " (race time " +
           LapTimes::clockText(difference.raceTime) + "): " + difference.where;
}
