// Time to build the guidance field of each circuit from its land grid as a race sees it (floor
// objects written in), without the cache. Run from the folder where assets/ is (make bench does).
#include <benchmark/benchmark.h>

#include <string>

#include "ai/gradientdescent.h"
#include "map/circuit.h"
#include "map/map.h"
#include "shared/definitions.h"

namespace {

void BM_BuildGradient(benchmark::State& state) {
    const std::string& folder = CIRCUIT_ASSET_NAMES[static_cast<std::size_t>(state.range(0))];
    Map::loadCourse(folder);
    const Map::LandGrid lands = Map::getCircuit().getLands();
    const sf::FloatRect goal = Map::getCircuit().getGoal();
    AIGradientDescent field;
    for (auto _ : state) {
        field.buildGradient(lands, goal);
        benchmark::DoNotOptimize(field.maxPosition);
    }
    if (field.maxPosition <= 0) state.SkipWithError(("no lap in " + folder).c_str());
    state.SetLabel(folder.substr(folder.rfind('/') + 1));
}

BENCHMARK(BM_BuildGradient)->DenseRange(0, NUM_CIRCUITS - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
