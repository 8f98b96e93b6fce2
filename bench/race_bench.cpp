// How fast a full eight-kart race simulates, and where a step spends its time.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>

#include "race/headlessrace.h"

namespace {

// Relative to the working directory, which is why a failed load tells the user to run from the
// build folder.
const std::string CIRCUIT = "assets/circuit/maple_meadows_1";
constexpr int RACE_LAPS = 5;
// Simulated time, not wall-clock time: it ends the phase loop below even if a kart never finishes.
const sf::Time RACE_LIMIT = sf::seconds(600.0f);

// A whole five-lap race of eight computer karts, items included; the counter reports simulated seconds per
// second of processor time, i.e. how many times faster than real time the race runs.
void BM_FullRace(benchmark::State& state) {
    double simulatedSeconds = 0.0;
    for (auto _ : state) {
        // Building the race and loading its circuit stay outside the timing, so only the
        // simulation is measured.
        state.PauseTiming();
        HeadlessRace race(CC_100, RACE_LAPS, 1);
        if (!race.load(CIRCUIT)) {
            state.SkipWithError("circuit missing: run from the build folder");
            return;
        }
        state.ResumeTiming();
        race.runUntilFinished(RACE_LIMIT);
        simulatedSeconds += race.now().asSeconds();
    }
    // The sum covers all iterations and kIsRate divides it by the measured time: 300 simulated
    // seconds in 0.5 s of processor time read 600.
    state.counters["times_real_time"] =
        benchmark::Counter(simulatedSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRace)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The share of a step each phase takes, measured over a whole race.
void BM_StepPhases(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::array<double, 7> phase{};
    for (auto _ : state) {
        // Nothing pauses the timing here, so the benchmark's own time includes loading, while the
        // shares count only what lies between the marks.
        HeadlessRace race(CC_100, RACE_LAPS, 1);
        if (!race.load(CIRCUIT)) {
            state.SkipWithError("circuit missing: run from the build folder");
            return;
        }
        RaceWorld& world = race.getWorld();
        const RaceStep::Input nobodyPlays;
        while (!race.allFinished() && race.now() < RACE_LIMIT) {
            auto t0 = Clock::now();
            // Advancing the clock is counted in the drivers' share.
            RaceStep::advanceClock(world, HeadlessRace::STEP);
            RaceStep::updateDrivers(world, HeadlessRace::STEP, nobodyPlays);
            auto t1 = Clock::now();
            RaceStep::decideItems(world);
            auto t2 = Clock::now();
            RaceStep::updateObjects(world, HeadlessRace::STEP);
            auto t3 = Clock::now();
            RaceStep::rebuildDynamicCells(world);
            auto t4 = Clock::now();
            RaceStep::resolveCollisions(world);
            auto t5 = Clock::now();
            RaceStep::rankDrivers(world);
            auto t6 = Clock::now();
            // The last share, floor_%, also covers rescues, fall fades and dropping the step's
            // events.
            RaceStep::applyFloorChanges(world);
            RaceStep::advanceRescues(world, HeadlessRace::STEP);
            RaceStep::advanceFallFades(world, HeadlessRace::STEP);
            world.dropEvents();
            auto t7 = Clock::now();
            // Runs after the last mark, so its cost falls in no phase.
            race.recordProgressForBenchmark();
            // Eight marks bound seven phases, in the order of the names below: phase[1] adds t2 -
            // t1, the item decisions.
            const std::array<Clock::time_point, 8> marks = {t0, t1, t2, t3, t4, t5, t6, t7};
            for (std::size_t i = 0; i < phase.size(); i++) {
                phase[i] += std::chrono::duration<double>(marks[i + 1] - marks[i]).count();
            }
        }
    }
    double total = 0.0;
    for (double p : phase) total += p;
    const char* names[] = {"drivers_%",    "items_%",   "objects_%", "grid_%",
                           "collisions_%", "ranking_%", "floor_%"};
    // Shares are of the phases' sum, so they add up to 100: 2 s out of 8 s gives 25.
    for (std::size_t i = 0; i < phase.size(); i++) state.counters[names[i]] = 100.0 * phase[i] / total;
}
BENCHMARK(BM_StepPhases)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace


