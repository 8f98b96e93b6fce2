// Time to build the guidance field of each circuit from its land grid (no cache involved).
// Run from the folder where assets/ is (make bench does).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "ai/gradientdescent.h"
#include "definitions.h"

namespace {

struct CircuitGrid {
    Map::LandGrid lands{};
    sf::FloatRect goal;
    bool loaded = false;
};

CircuitGrid readCircuit(const std::string& folder) {
    CircuitGrid circuit;
    std::ifstream grid(folder + "/base.txt");
    for (auto& row : circuit.lands) {
        for (MapLand& land : row) {
            char cell = '0';
            if (!(grid >> cell)) return circuit;
            land = static_cast<MapLand>(cell - '0');
        }
    }
    std::ifstream objects(folder + "/objects.txt");
    int materials[3];
    objects >> materials[0] >> materials[1] >> materials[2] >> circuit.goal.left >> circuit.goal.top >>
        circuit.goal.width >> circuit.goal.height;
    circuit.goal.left /= 1024.0f;
    circuit.goal.top /= 1024.0f;
    circuit.goal.width /= 1024.0f;
    circuit.goal.height /= 1024.0f;
    circuit.loaded = static_cast<bool>(objects);
    return circuit;
}

void BM_BuildGradient(benchmark::State& state) {
    const std::string& folder = CIRCUIT_ASSET_NAMES[static_cast<std::size_t>(state.range(0))];
    const CircuitGrid circuit = readCircuit(folder);
    if (!circuit.loaded) {
        state.SkipWithError(("cannot read " + folder).c_str());
        return;
    }
    for (auto _ : state) {
        AIGradientDescent::buildGradient(circuit.lands, circuit.goal);
        benchmark::DoNotOptimize(AIGradientDescent::MAX_POSITION_MATRIX);
    }
    state.SetLabel(folder.substr(folder.rfind('/') + 1));
}

BENCHMARK(BM_BuildGradient)->DenseRange(0, NUM_CIRCUITS - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
