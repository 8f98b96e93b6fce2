// Replays: how large a minute of racing is on file, what recording costs a step, and how long
// a jump ahead to the start of lap 5 takes (every step before it simulated headless).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "player_stream.h"
#include "race/headlessrace.h"
#include "replay/replayfile.h"
#include "replay/replayplayer.h"
#include "replay/replayrecorder.h"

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

// Jumping to the start of lap 5 of a replayed five-lap race: every step from the green light
// until the leader crosses the line for the fifth time, run headless with its checkpoints.
void BM_ReplayJumpToLap5(benchmark::State& state) {
    HeadlessRace recorded(CC_100, LAPS, 1);
    if (!recorded.load(CIRCUIT)) {
        state.SkipWithError("circuit missing: run from the build folder");
        return;
    }
    ReplayRecorder recorder(recorded.getOpening());
    while (!recorded.allFinished()) {
        recorded.step();
        recorder.recordStep(RaceStep::Input(), false, recorded.getDrivers());
    }
    const Replay replay = recorder.getReplay();
    for (auto _ : state) {
        state.PauseTiming();
        ReplayPlayer player(replay);
        player.load();
        state.ResumeTiming();
        while (player.getRace().getRanking()[0]->maxLapSoFar < LAPS &&
               player.step() == ReplayPlayer::Status::PLAYING) {
        }
        benchmark::DoNotOptimize(player.getStepsRun());
    }
}
BENCHMARK(BM_ReplayJumpToLap5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
