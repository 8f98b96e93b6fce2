// The start-up, from launch to the first drawn frame (goal: under 1.5 s of loading beyond the
// splash's own two seconds):
// - BM_StartupLoading: StateInitLoad::init(), everything loaded before the first frame: the
//   logo, the chime, every shared picture of the load list and every sound;
// - BM_LaunchToFirstFrame: what the program does from its start to the first frame on screen:
//   the game built (settings, window, loading) and its first frame run and displayed;
// - BM_LaunchToFirstTitleFrame: from the start to the title's first frame on screen, the frames
//   run on the real clock as the game's loop runs them: the splash, then the title's own setup
//   (its music, the parade karts, the demo circuit). The counter beyond_splash_s is that time
//   less the splash's two seconds: the loading the player waits for on top of the splash.
// All wall-clock time; they need a display for the textures: run them under xvfb-run.
#include <benchmark/benchmark.h>

#include <SFML/System/Clock.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/game.h"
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

bool titleOnTop(const Game& game) {
    const std::shared_ptr<State> top = game.getTopState();
    return top && top->string() == "Start";
}

void BM_LaunchToFirstTitleFrame(benchmark::State& state) {
    if (!hasDisplay(state)) return;
    using WallClock = std::chrono::steady_clock;
    std::unique_ptr<Game> game;
    double beyondSplash = 0.0;
    for (auto _ : state) {
        state.PauseTiming();  // nor is closing the last window and its title's loading thread
        game.reset();
        state.ResumeTiming();
        const WallClock::time_point launch = WallClock::now();
        game = std::make_unique<Game>(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
        // As Game::run: its clock starts once the game is built.
        const sf::Clock clock;
        while (!titleOnTop(*game)) game->runFrame(clock.getElapsedTime());
        game->runFrame(clock.getElapsedTime());  // the title's first frame
        const std::chrono::duration<double> total = WallClock::now() - launch;
        beyondSplash += total.count() - StateInitLoad::END_TIME.asSeconds();
    }
    state.counters["beyond_splash_s"] =
        benchmark::Counter(beyondSplash, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LaunchToFirstTitleFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
