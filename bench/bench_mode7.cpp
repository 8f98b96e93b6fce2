// Cost of the course view per drawn frame, against two yardsticks for the same number of
// pixels: filling the buffer with one colour (the least any renderer must spend) and the plain
// per-pixel formula with setPixel. `make bench` prints each benchmark, then a summary of ns per
// pixel and the two ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "map/mode7.h"
#include "map/workerpool.h"

namespace {

constexpr unsigned NATIVE_WIDTH = 256;
constexpr unsigned NATIVE_HEIGHT = 224;
constexpr unsigned COURSE_SIZE = 1024;
constexpr unsigned TILE_SIZE = 16;
constexpr float LAP_RADIUS = 0.3f;
constexpr float LAP_STEP = 0.01f;  // radians of the lap per frame
constexpr int RACE_SCALES[] = {1, 3, 4, 8};
constexpr int MINIMAP_SCALE = 3;
constexpr int CORE_SCALE = 8;

sf::Vector2u windowSize(int scale) { return {NATIVE_WIDTH * scale, NATIVE_HEIGHT * scale}; }

// A busy course picture: the renderer's speed depends on where it reads, not on the colours,
// but a pattern keeps anything from being folded away.
const sf::Image& course() {
    static const sf::Image image = [] {
        sf::Image picture;
        picture.create(COURSE_SIZE, COURSE_SIZE);
        for (unsigned y = 0; y < COURSE_SIZE; y++)
            for (unsigned x = 0; x < COURSE_SIZE; x++)
                picture.setPixel(x, y, sf::Color(x * 3, y * 5, (x ^ y) & 0xff, 255));
        return picture;
    }();
    return image;
}

const sf::Image& edges() {
    static const sf::Image image = [] {
        sf::Image picture;
        picture.create(TILE_SIZE, TILE_SIZE);
        for (unsigned y = 0; y < TILE_SIZE; y++)
            for (unsigned x = 0; x < TILE_SIZE; x++)
                picture.setPixel(x, y, sf::Color(40, 90 + 8 * ((x + y) % 2), 200, 255));
        return picture;
    }();
    return image;
}

// A kart lapping a circle round the middle of the course, one step per frame.
Mode7::Camera lapCamera(float& lap) {
    lap += LAP_STEP;
    const sf::Vector2f position(0.5f + LAP_RADIUS * std::cos(lap), 0.5f + LAP_RADIUS * std::sin(lap));
    return Mode7::raceCamera(position, lap + HALF_PI);
}

// Seconds per iteration and pixel count of every benchmark run here, for the summary.
struct Timing {
    double secondsPerIteration = 0.0;
    double pixels = 0.0;
};

std::map<std::string, Timing>& timings() {
    static std::map<std::string, Timing> table;
    return table;
}

// Runs body once per iteration, timing the whole loop, and records the result under `name`.
template <typename Body>
void timedLoop(benchmark::State& state, const std::string& name, std::size_t pixels, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0) {
        timings()[name] = {elapsed.count() / static_cast<double>(state.iterations()), static_cast<double>(pixels)};
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
    state.counters["pixels"] = static_cast<double>(pixels);
}

void raceView(benchmark::State& state, const std::string& name, int scale, Mode7::Core core, unsigned threads) {
    course();
    edges();
    const sf::Vector2u size = Mode7::raceViewSize(windowSize(scale));
    Mode7::Pixels pixels;
    float lap = 0.0f;
    timedLoop(state, name, static_cast<std::size_t>(size.x) * size.y, [&] {
        Mode7::render(course(), edges(), lapCamera(lap), size, pixels, core, threads);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void minimap(benchmark::State& state, const std::string& name, int scale) {
    course();
    const sf::Vector2u size = Mode7::minimapSize(windowSize(scale));
    Mode7::Pixels pixels;
    timedLoop(state, name, static_cast<std::size_t>(size.x) * size.y, [&] {
        Mode7::render(course(), edges(), Mode7::minimapCamera(), size, pixels);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void fillBaseline(benchmark::State& state, const std::string& name, sf::Vector2u size) {
    Mode7::Pixels pixels(static_cast<std::size_t>(size.x) * size.y);
    std::uint32_t colour = 0;
    timedLoop(state, name, pixels.size(), [&] {
        std::fill(pixels.begin(), pixels.end(), ++colour);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void literalBaseline(benchmark::State& state, const std::string& name, sf::Vector2u size) {
    course();
    edges();
    float lap = 0.0f;
    timedLoop(state, name, static_cast<std::size_t>(size.x) * size.y, [&] {
        const sf::Image image = Mode7::renderReference(course(), edges(), lapCamera(lap), size);
        benchmark::DoNotOptimize(image.getPixelsPtr());
    });
}

// One line of the summary: a renderer benchmark and its two yardsticks of the same size.
struct Comparison {
    std::string label;
    std::string fast, fill, literal;
};

std::vector<Comparison>& comparisons() {
    static std::vector<Comparison> list;
    return list;
}

void registerCase(const std::string& label, const std::string& fastName, sf::Vector2u size,
                  const std::function<void(benchmark::State&, const std::string&)>& fast) {
    const std::string dims = std::to_string(size.x) + "x" + std::to_string(size.y);
    const std::string fillName = "Fill/" + dims;
    const std::string literalName = "LiteralSetPixel/" + dims;
    benchmark::RegisterBenchmark(fastName.c_str(), [fast, fastName](benchmark::State& s) { fast(s, fastName); })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(fillName.c_str(), [size, fillName](benchmark::State& s) { fillBaseline(s, fillName, size); })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(literalName.c_str(),
                                 [size, literalName](benchmark::State& s) { literalBaseline(s, literalName, size); })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    comparisons().push_back({label, fastName, fillName, literalName});
}

int registerAll() {
    timings();  // built now, before the summary below, so that it outlives the summary
    for (const int scale : RACE_SCALES) {
        const sf::Vector2u size = Mode7::raceViewSize(windowSize(scale));
        registerCase("race view, scale " + std::to_string(scale), "RaceView/scale:" + std::to_string(scale), size,
                     [scale](benchmark::State& s, const std::string& name) {
                         raceView(s, name, scale, Mode7::Core::AUTOMATIC, 0);
                     });
    }
    const sf::Vector2u mapSize = Mode7::minimapSize(windowSize(MINIMAP_SCALE));
    registerCase("minimap, scale " + std::to_string(MINIMAP_SCALE), "Minimap/scale:" + std::to_string(MINIMAP_SCALE),
                 mapSize, [](benchmark::State& s, const std::string& name) { minimap(s, name, MINIMAP_SCALE); });
    // How the pieces add up at the largest scale: each core alone on one thread.
    benchmark::RegisterBenchmark("RaceView/scale:8/scalar/1thread", [](benchmark::State& s) {
        raceView(s, "scalar", CORE_SCALE, Mode7::Core::SCALAR, 1);
    })->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RaceView/scale:8/vector/1thread", [](benchmark::State& s) {
        raceView(s, "vector", CORE_SCALE, Mode7::Core::VECTOR, 1);
    })->UseRealTime()->Unit(benchmark::kMicrosecond);
    return 0;
}

const int registered = registerAll();

double nsPerPixel(const Timing& timing) { return timing.secondsPerIteration * 1e9 / timing.pixels; }

// Printed when the program ends, after every benchmark has run (or been filtered out).
struct Summary {
    ~Summary() {
        const auto& table = timings();
        bool header = false;
        for (const Comparison& c : comparisons()) {
            if (!table.count(c.fast) || !table.count(c.fill) || !table.count(c.literal)) continue;
            if (!header) {
                std::printf("\nvector core: %s; threads sharing a picture: %u\n",
                            Mode7::vectorCoreAvailable() ? "AVX2" : "not available (scalar)",
                            WorkerPool::shared().threadCount());
                std::printf("%-20s %9s %10s %10s %10s %14s %18s\n", "ns per pixel", "pixels", "renderer", "fill",
                            "setPixel", "renderer/fill", "setPixel/renderer");
                header = true;
            }
            const double fast = nsPerPixel(table.at(c.fast)), fill = nsPerPixel(table.at(c.fill)),
                         literal = nsPerPixel(table.at(c.literal));
            std::printf("%-20s %9.0f %10.3f %10.3f %10.3f %14.2f %18.1f\n", c.label.c_str(), table.at(c.fast).pixels,
                        fast, fill, literal, fast / fill, literal / fast);
        }
        for (const char* core : {"scalar", "vector"}) {
            if (table.count(core)) {
                std::printf("scale 8, %s core on one thread: %.3f ns per pixel\n", core, nsPerPixel(table.at(core)));
            }
        }
        if (header) {
            std::printf("goal at scale 8: within 2x of the fill time and at least 15x faster than setPixel\n");
        }
    }
};

}  // namespace

// Defined after the tables it reads, so destroyed before them.
static Summary summary;
