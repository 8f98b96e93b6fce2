// Cost of the course view per drawn frame, against two yardsticks for the same number of
// pixels: filling the buffer with one colour (the least any renderer must spend) and the plain
// per-pixel formula with setPixel. `make bench` prints each benchmark, then a summary of ns per
// pixel and the two ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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
    return Mode7::raceCamera(position, lap + Mode7::PI * 0.5f);
}

void setPixelCounters(benchmark::State& state, std::size_t pixels) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
    state.counters["pixels"] = static_cast<double>(pixels);
}

void raceView(benchmark::State& state, int scale, Mode7::Core core, unsigned threads) {
    course();
    edges();
    const sf::Vector2u size = Mode7::raceViewSize(windowSize(scale));
    Mode7::Pixels pixels;
    float lap = 0.0f;
    for (auto _ : state) {
        Mode7::render(course(), edges(), lapCamera(lap), size, pixels, core, threads);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, pixels.size());
}

void minimap(benchmark::State& state, int scale) {
    course();
    const sf::Vector2u size = Mode7::minimapSize(windowSize(scale));
    Mode7::Pixels pixels;
    for (auto _ : state) {
        Mode7::render(course(), edges(), Mode7::minimapCamera(), size, pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, pixels.size());
}

void fillBaseline(benchmark::State& state, sf::Vector2u size) {
    Mode7::Pixels pixels(static_cast<std::size_t>(size.x) * size.y);
    std::uint32_t colour = 0;
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), ++colour);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, pixels.size());
}

void literalBaseline(benchmark::State& state, sf::Vector2u size) {
    course();
    edges();
    float lap = 0.0f;
    for (auto _ : state) {
        const sf::Image image = Mode7::renderReference(course(), edges(), lapCamera(lap), size);
        benchmark::DoNotOptimize(image.getPixelsPtr());
    }
    setPixelCounters(state, static_cast<std::size_t>(size.x) * size.y);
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
                  const std::function<void(benchmark::State&)>& fast) {
    const std::string dims = std::to_string(size.x) + "x" + std::to_string(size.y);
    const std::string fillName = "Fill/" + dims;
    const std::string literalName = "LiteralSetPixel/" + dims;
    benchmark::RegisterBenchmark(fastName.c_str(), fast)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(fillName.c_str(), [size](benchmark::State& s) { fillBaseline(s, size); })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(literalName.c_str(), [size](benchmark::State& s) { literalBaseline(s, size); })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    comparisons().push_back({label, fastName, fillName, literalName});
}

void registerAll() {
    for (const int scale : RACE_SCALES) {
        const sf::Vector2u size = Mode7::raceViewSize(windowSize(scale));
        registerCase("race view, scale " + std::to_string(scale), "RaceView/scale:" + std::to_string(scale),
                     size, [scale](benchmark::State& s) { raceView(s, scale, Mode7::Core::AUTOMATIC, 0); });
    }
    const sf::Vector2u mapSize = Mode7::minimapSize(windowSize(MINIMAP_SCALE));
    registerCase("minimap, scale " + std::to_string(MINIMAP_SCALE), "Minimap/scale:" + std::to_string(MINIMAP_SCALE),
                 mapSize, [](benchmark::State& s) { minimap(s, MINIMAP_SCALE); });
    // How the pieces add up at the largest scale: each core alone on one thread.
    benchmark::RegisterBenchmark("RaceView/scale:8/scalar/1thread",
                                 [](benchmark::State& s) { raceView(s, CORE_SCALE, Mode7::Core::SCALAR, 1); })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RaceView/scale:8/vector/1thread",
                                 [](benchmark::State& s) { raceView(s, CORE_SCALE, Mode7::Core::VECTOR, 1); })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

// Prints every run as usual and remembers the seconds per iteration of each, for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
   public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const std::string& name = run.run_name.function_name;
                seconds[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
                const auto counter = run.counters.find("pixels");
                if (counter != run.counters.end()) pixels[name] = counter->second.value;
            }
        }
    }

    void printSummary() const {
        std::printf("\nvector core: %s; threads sharing a picture: %u\n",
                    Mode7::vectorCoreAvailable() ? "AVX2" : "not available (scalar)", WorkerPool::shared().threadCount());
        std::printf("%-22s %10s %12s %10s %12s %14s %16s\n", "case", "pixels", "ns/pixel", "fill", "setPixel",
                    "x fill time", "x faster than");
        std::printf("%-22s %10s %12s %10s %12s %14s %16s\n", "", "", "", "ns/pixel", "ns/pixel", "", "setPixel");
        for (const Comparison& c : comparisons()) {
            if (!has(c.fast) || !has(c.fill) || !has(c.literal)) continue;
            const double count = pixels.at(c.fast);
            const double fast = nsPerPixel(c.fast, count), fill = nsPerPixel(c.fill, count),
                         literal = nsPerPixel(c.literal, count);
            std::printf("%-22s %10.0f %12.3f %10.3f %12.3f %14.2f %16.1f\n", c.label.c_str(), count, fast, fill,
                        literal, fast / fill, literal / fast);
        }
        std::printf("goal at scale 8: within 2x of the fill time and at least 15x faster than setPixel\n");
    }

   private:
    bool has(const std::string& name) const { return seconds.count(name) && pixels.count(name); }
    double nsPerPixel(const std::string& name, double count) const { return seconds.at(name) * 1e9 / count; }

    std::map<std::string, double> seconds;
    std::map<std::string, double> pixels;
};

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
