// A race as a value: what a snapshot of an eight-kart race with items takes (in memory and as
// bytes), what saving it and bringing it back cost, what its bytes cost to write and read, what a rollback of eight steps costs (the restore and the eight steps
// run again), and how many eight-kart races one core steps at the game's real rate.
#include <benchmark/benchmark.h>

#include <string>

#include "race/headlessrace.h"
#include "race/racesnapshot.h"

namespace {

const std::string CIRCUIT = "assets/circuit/maple_meadows_1";
constexpr int LAPS = 5;
// Half a race in at 150 cc: the karts have laps of path behind them, items are on the course.
constexpr int STEPS_IN = 3000;
constexpr int ROLLBACK_STEPS = 8;
constexpr double STEPS_PER_SECOND = 60.0;

// Half a race in, and a snapshot taken there; `ready` false (the benchmark skipped) without
// the circuit.
struct HalfWay {
    explicit HalfWay(benchmark::State& state) {
        ready = race.load(CIRCUIT);
        if (!ready) {
            state.SkipWithError("circuit missing: run from the build folder");
            return;
        }
        for (int k = 0; k < STEPS_IN; k++) race.step();
        race.getWorld().save(snapshot);
    }
    HeadlessRace race{CC_150, LAPS, 1};
    RaceSnapshot snapshot;
    bool ready = false;
};

void BM_SnapshotSaveAndRestore(benchmark::State& state) {
    HalfWay halfWay(state);
    if (!halfWay.ready) return;
    RaceWorld& world = halfWay.race.getWorld();
    for (auto _ : state) {
        world.save(halfWay.snapshot);
        world.restore(halfWay.snapshot);
        benchmark::ClobberMemory();
    }
    state.counters["snapshot_bytes"] = static_cast<double>(halfWay.snapshot.byteSize());
    state.counters["encoded_bytes"] = static_cast<double>(halfWay.snapshot.encode().size());
    state.counters["items"] = static_cast<double>(world.getItems().size());
}
BENCHMARK(BM_SnapshotSaveAndRestore)->Unit(benchmark::kMicrosecond);

// The fingerprint of the whole race (a save and every value folded in).
void BM_WorldHash(benchmark::State& state) {
    HalfWay halfWay(state);
    if (!halfWay.ready) return;
    for (auto _ : state) benchmark::DoNotOptimize(halfWay.race.getWorld().hash());
}
BENCHMARK(BM_WorldHash)->Unit(benchmark::kMicrosecond);

// The snapshot as bytes for the wire and back, as a client is repaired with one.
void BM_SnapshotEncodeAndDecode(benchmark::State& state) {
    HalfWay halfWay(state);
    if (!halfWay.ready) return;
    RaceSnapshot decoded;
    for (auto _ : state) {
        const std::string bytes = halfWay.snapshot.encode();
        benchmark::DoNotOptimize(RaceSnapshot::decode(bytes, decoded));
    }
}
BENCHMARK(BM_SnapshotEncodeAndDecode)->Unit(benchmark::kMicrosecond);

// A late command: back eight steps, and the eight run again.
void BM_RollbackOfEightSteps(benchmark::State& state) {
    HalfWay halfWay(state);
    if (!halfWay.ready) return;
    for (auto _ : state) {
        halfWay.race.getWorld().restore(halfWay.snapshot);
        for (int k = 0; k < ROLLBACK_STEPS; k++) halfWay.race.step();
    }
}
BENCHMARK(BM_RollbackOfEightSteps)->Unit(benchmark::kMicrosecond);

// Steps of an eight-kart race one core runs in a second, as races kept at 60 steps a second.
void BM_RacesPerCoreAtRealTime(benchmark::State& state) {
    HalfWay halfWay(state);
    if (!halfWay.ready) return;
    HeadlessRace& race = halfWay.race;
    int steps = 0;
    for (auto _ : state) {
        if (race.allFinished() || steps >= STEPS_IN) {
            state.PauseTiming();
            race.getWorld().restore(halfWay.snapshot);
            steps = 0;
            state.ResumeTiming();
        }
        race.step();
        steps++;
    }
    state.counters["races_at_real_time"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / STEPS_PER_SECOND, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RacesPerCoreAtRealTime)->MeasureProcessCPUTime();

}  // namespace
