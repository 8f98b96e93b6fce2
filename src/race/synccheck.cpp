#include "race/synccheck.h"

#include "race/laptimes.h"

SyncCheck::SyncCheck(HeadlessRace& race, Commands commands)
    : race(race), commands(std::move(commands)) {}

void SyncCheck::runSteps(std::uint64_t first, int count, RaceSnapshot* afterFirst) {
    for (int k = 0; k < count; k++) {
        race.step(commands ? commands(first + static_cast<std::uint64_t>(k)) : RaceStep::Input());
        if (k == 0 && afterFirst) race.getWorld().save(*afterFirst);
    }
}

std::optional<SyncCheck::Difference> SyncCheck::run(const sf::Time& limit) {
    RaceWorld& world = race.getWorld();
    std::uint64_t step = 0;
    world.save(saved);
    while (!race.allFinished() && race.now() < limit) {
        const int steps = 1 + static_cast<int>(step % MOST_STEPS_AHEAD);
        runSteps(step, steps, nullptr);
        world.save(ahead);
        world.restore(saved);
        if (afterRestore) afterRestore(world, ahead);
        runSteps(step, steps, &next);
        world.save(again);
        if (again.hash() != ahead.hash()) {
            return Difference{step + static_cast<std::uint64_t>(steps), again.now,
                              RaceSnapshot::firstDifference(ahead, again)};
        }
        // On from the step after the one saved, as it came out of the second run.
        world.restore(next);
        std::swap(saved, next);
        step++;
        stepsChecked++;
    }
    return std::nullopt;
}

std::string SyncCheck::describe(const Difference& difference) {
    return "step " + std::to_string(difference.step) + " (race time " +
           LapTimes::clockText(difference.raceTime) + "): " + difference.where;
}
