// Moving to another line of the title's circuit menu: the circuit loaded into the course
// singleton (pictures, land grid, floor objects painted in, minimap) and its preview rendered
// into a texture, for each circuit, at window scale 3 (the default) and 8. The menu renders a
// preview on the key press itself, so the goal is under 50 ms: no visible stall.
// Needs a display for the textures: run it under xvfb-run on a machine without one.
#include <benchmark/benchmark.h>

#include <SFML/Graphics/Texture.hpp>

#include <cstdlib>
#include <memory>

#include "app/game.h"
#include "map/map.h"
#include "saved/settings.h"
#include "shared/definitions.h"
#include "states/start.h"

namespace {

constexpr int NATIVE_WIDTH = 256, NATIVE_HEIGHT = 224, UPDATES_PER_SECOND = 60;

// One game for every run (one window), its window set to the scale asked for.
Game& gameAtScale(int scale) {
    static std::unique_ptr<Game> game;
    if (!game) game = std::make_unique<Game>(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
    if (Settings::instance.resolutionMultiplier != scale) {
        Settings::instance.resolutionMultiplier = scale;
        game->updateResolution();
    }
    return *game;
}

void BM_CircuitMenuMove(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    const auto circuit = static_cast<std::size_t>(state.range(0));
    const Game& game = gameAtScale(static_cast<int>(state.range(1)));
    const sf::Vector2u window = game.getWindow().getSize();
    sf::Texture preview;
    // The menu keeps its preview texture and the course view's buffers from one move to the
    // next: one untimed move first, so that a single slow run at a large scale does not report
    // the first allocation of those as the cost of every move.
    Map::loadCourse(CIRCUIT_ASSET_NAMES[circuit]);
    StateStart::renderPreview(window, preview);
    for (auto _ : state) {
        Map::loadCourse(CIRCUIT_ASSET_NAMES[circuit]);
        StateStart::renderPreview(window, preview);
    }
    if (Map::getCourse() != CIRCUIT_ASSET_NAMES[circuit] || preview.getSize().x == 0) {
        state.SkipWithError("circuit missing: run from the build folder");
        return;
    }
    state.SetLabel(CIRCUIT_DISPLAY_NAMES[circuit]);
}
BENCHMARK(BM_CircuitMenuMove)
    ->ArgNames({"circuit", "scale"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {3, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
