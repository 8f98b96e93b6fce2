// The start-up, from launch to the first drawn frame (goal: under 1.5 s of loading beyond the
// splash's own two seconds):
// - BM_StartupLoading: StateInitLoad::init(), everything loaded before the first frame: the
//   logo, the chime, every shared picture of the load list and every sound;
// - BM_LaunchToFirstFrame: what the program does from its start to the first frame on screen:
//   the game built (settings, window, loading) and its first frame run and displayed.
// Both wall-clock time; they need a display for the textures: run them under xvfb-run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "game.h"
#include "states/initload.h"

namespace {

constexpr int NATIVE_WIDTH = 256, NATIVE_HEIGHT = 224, UPDATES_PER_SECOND = 60;

bool hasDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
}

void BM_StartupLoading(benchmark::State& state) {
    if (!hasDisplay(state)) return;
    Game game(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
    for (auto _ : state) {
        StateInitLoad loading(game);
        loading.init();
        benchmark::DoNotOptimize(loading);
    }
}
BENCHMARK(BM_StartupLoading)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LaunchToFirstFrame(benchmark::State& state) {
    if (!hasDisplay(state)) return;
    std::unique_ptr<Game> game;
    for (auto _ : state) {
        state.PauseTiming();  // closing the last window is not part of the start
        game.reset();
        state.ResumeTiming();
        game = std::make_unique<Game>(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
        game->runFrame(sf::milliseconds(1));
    }
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
