// Online races of eight players (bots: the computer steering drives every human kart, so that
// their commands change as often as a hard-driving player's), a server and its clients in one
// process on the network simulator at 50, 150 and 300 ms round trip (jitter a fifth of it),
// 5 % loss, one lap of Maple Meadows 1 at 100 cc. One race per run; the figures are the race's:
//   up_KBps, down_KBps: what a client sends and receives a second of racing, the transport's
//     and UDP/IP's headers counted (goals: under 5 and under 15);
//   server_KBps: what the server sends to all of them;
//   rollbacks_per_s: a client's rollbacks a second; depth_median, depth_p99, depth_worst: how
//     many steps they ran again;
//   worst_rollback_ms: the longest rollback of any client (goal: under 0.5 ms);
//   races_per_core: how many such races one core hosts at the game's real rate (the server's
//     own updates only: its steps, the messages, the fingerprints).
// Run from the build folder (the circuits are read from assets/).
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

#include "online_world_rig.h"

namespace {

constexpr int PLAYERS = 8;
constexpr double BYTES_PER_KB = 1000.0;
constexpr std::uint32_t JITTER_SHARE = 5;  // jitter = round trip / 5

void BM_OnlineRace(benchmark::State& state) {
    static const auto factory = std::make_shared<Net::WorldFactory>();
    OnlineRig::Race race;
    race.players = PLAYERS;
    race.roundTripMs = static_cast<std::uint32_t>(state.range(0));
    race.jitterMs = race.roundTripMs / JITTER_SHARE;
    OnlineRig::Figures figures;
    for (auto _ : state) {
        figures = OnlineRig::run(race, factory);
        if (!figures.finished || !figures.faults.empty()) {
            std::cerr << race.describe() << ": " << figures.faults << std::endl;
            state.SkipWithError("the race did not end as the server's");
            return;
        }
        race.seed++;
    }
    const double seconds = figures.raceSeconds();
    const double clients = static_cast<double>(figures.clients);
    state.counters["up_KBps"] = static_cast<double>(figures.bytesUp) / clients / seconds / BYTES_PER_KB;
    state.counters["down_KBps"] =
        static_cast<double>(figures.bytesDown) / clients / seconds / BYTES_PER_KB;
    state.counters["server_KBps"] =
        static_cast<double>(figures.serverBytesSent) / seconds / BYTES_PER_KB;
    state.counters["rollbacks_per_s"] = static_cast<double>(figures.rollbacks) / clients / seconds;
    state.counters["depth_median"] = OnlineRig::depthAt(figures.depths, 0.5);
    state.counters["depth_p99"] = OnlineRig::depthAt(figures.depths, 0.99);
    state.counters["depth_worst"] = OnlineRig::depthAt(figures.depths, 1.0);
    state.counters["worst_rollback_ms"] = static_cast<double>(figures.longestRollbackNs) / 1e6;
    state.counters["races_per_core"] = seconds / figures.serverSeconds;
}
BENCHMARK(BM_OnlineRace)
    ->Arg(50)
    ->Arg(150)
    ->Arg(300)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
