// Replays: how large a minute of racing is on file, what recording costs a step, how long the
// playback's scout takes to get to lap 5 (every step before it run headless), and what a lap
// jump costs once it has been there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "player_stream.h"
#include "race/headlessrace.h"
#include "replay/replayfile.h"
#include "replay/replayplayer.h"
#include "replay/replayrecorder.h"
#include "replay/replaytimeline.h"

namespace {

const std::string CIRCUIT = "assets/circuit/grumak_castle_1";
constexpr int LAPS = 5;
constexpr int PLAYER_CHARACTER = 0;
constexpr int STEPS_PER_MINUTE = 3600;
constexpr double BYTES_PER_KB = 1024.0;

// The player's race recorded for as long as the stream lasts; the time the race steps and
// recordStep took are added to stepping and recording (seconds).
Replay recordPlayerRace(const std::vector<KartCommand>& stream, double& stepping,
                        double& recording) {
    using Clock = std::chrono::steady_clock;
    HeadlessRace race(CC_100, LAPS, 1, {PLAYER_CHARACTER});
    if (!race.load(CIRCUIT)) return Replay();
    ReplayRecorder recorder(race.getOpening());
    for (std::size_t k = 0; k < stream.size() && !race.allFinished(); k++) {
        const RaceStep::Input input = RaceStep::Input::forPlayer(stream[k]);
        const auto start = Clock::now();
        race.step(input);
        const auto stepped = Clock::now();
        recorder.recordStep(input, false, race.getDrivers());
        const auto recorded = Clock::now();
        stepping += std::chrono::duration<double>(stepped - start).count();
        recording += std::chrono::duration<double>(recorded - stepped).count();
    }
    return recorder.getReplay();
}

// The file's size per minute of racing, with a player's keys (goal: under 10 KB).
void BM_ReplaySizePerMinute(benchmark::State& state) {
    const std::vector<KartCommand> stream = playerstream::read();
    if (stream.empty()) {
        state.SkipWithError("no player stream: tests/fixtures/player_commands.txt");
        return;
    }
    double bytesPerMinute = 0.0;
    double stepping = 0.0, recording = 0.0;
    for (auto _ : state) {
        const Replay replay = recordPlayerRace(stream, stepping, recording);
        if (replay.runs.empty()) {
            state.SkipWithError("circuit missing: run from the build folder");
            return;
        }
        const double minutes = static_cast<double>(replay.totalSteps()) / STEPS_PER_MINUTE;
        bytesPerMinute = static_cast<double>(ReplayFile::encode(replay).size()) / minutes;
    }
    state.counters["KB_per_minute"] = bytesPerMinute / BYTES_PER_KB;
}
BENCHMARK(BM_ReplaySizePerMinute)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the recorder adds to each step (its run-length coding and, once a second, the
// checkpoint hash), next to the whole step's cost.
void BM_RecordingCostPerStep(benchmark::State& state) {
    const std::vector<KartCommand> stream = playerstream::read();
    std::uint64_t steps = 0;
    double stepping = 0.0, recording = 0.0;
    for (auto _ : state) {
        const Replay replay = recordPlayerRace(stream, stepping, recording);
        steps += replay.totalSteps();
    }
    if (steps == 0) {
        state.SkipWithError("nothing recorded");
        return;
    }
    constexpr double NS_PER_S = 1e9;
    state.counters["recording_ns_per_step"] = recording * NS_PER_S / static_cast<double>(steps);
    state.counters["race_step_ns"] = stepping * NS_PER_S / static_cast<double>(steps);
}
BENCHMARK(BM_RecordingCostPerStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A five-lap race of computer drivers, recorded.
Replay recordComputerRace(benchmark::State& state) {
    HeadlessRace recorded(CC_100, LAPS, 1);
    if (!recorded.load(CIRCUIT)) {
        state.SkipWithError("circuit missing: run from the build folder");
        return Replay();
    }
    ReplayRecorder recorder(recorded.getOpening());
    while (!recorded.allFinished()) {
        recorded.step();
        recorder.recordStep(RaceStep::Input(), false, recorded.getDrivers());
    }
    return recorder.getReplay();
}

// The scout of a replayed five-lap race getting from the green light to the leader's start of
// lap 5, every step run headless with its checkpoints and a mark kept each second: what a jump
// there waits at most when asked for at once.
void BM_ReplayScoutToLap5(benchmark::State& state) {
    const Replay replay = recordComputerRace(state);
    if (replay.runs.empty()) return;
    std::size_t markBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReplayPlayer player(replay);
        player.load();
        ReplayTimeline timeline(replay);
        timeline.start(player.getRace().getWorld().getSharedCircuit());
        state.ResumeTiming();
        while (!timeline.isScouted() && !timeline.lapStart(0, LAPS)) timeline.scout(1);
        markBytes = timeline.markBytes() / timeline.getMarkCount();
    }
    state.counters["bytes_per_mark"] = static_cast<double>(markBytes);
}
BENCHMARK(BM_ReplayScoutToLap5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A lap jump of the playback once the scout has been there, forwards (lap 2 to lap 5) and
// backwards in turn: a mark restored and the steps after it run (goal: under 5 ms).
void BM_ReplayLapJump(benchmark::State& state) {
    const Replay replay = recordComputerRace(state);
    if (replay.runs.empty()) return;
    ReplayPlayer playback(replay);
    playback.load();
    ReplayTimeline timeline(replay);
    timeline.start(playback.getRace().getWorld().getSharedCircuit());
    while (!timeline.scout(STEPS_PER_MINUTE)) {
    }
    const std::uint64_t starts[] = {*timeline.lapStart(0, 2), *timeline.lapStart(0, LAPS)};
    std::size_t next = 0;
    for (auto _ : state) {
        timeline.seek(playback, starts[next]);
        next = 1 - next;
        benchmark::DoNotOptimize(playback.getStepsRun());
    }
}
BENCHMARK(BM_ReplayLapJump)->Unit(benchmark::kMillisecond);

}  // namespace
