// One drawn race frame at window scales 3 and 8, on the first circuit with all eight karts a
// few seconds into the race:
// - BM_RaceFrameOwnWork: the game's own processor work for a frame, without the graphics
//   driver: the course view and sky cut-outs computed into their pixel buffers, every sprite
//   placed and depth-sorted, every minimap icon turned (goal: under 4 ms at scale 8);
// - BM_TwoPlayerRaceFrameOwnWork: the same for a two-player race, whose split screen computes
//   two course views, two skies and two sets of sprites and no minimap (goal: within 1.5 times
//   the one-player frame at the same scale);
// - BM_RaceFrameDrawn: the whole frame drawn by the race screen into a render texture of the
//   window's size, texture uploads and draw calls included (wall-clock time; it depends on the
//   graphics driver).
// Both need a display for the textures: run them under xvfb-run on a machine without one.
#include <benchmark/benchmark.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/game.h"
#include "entities/driver.h"
#include "firstrace.h"
#include "map/map.h"
#include "map/mode7.h"
#include "saved/settings.h"
#include "shared/definitions.h"
#include "states/race.h"
#include "states/racemanager.h"

namespace {

constexpr int WARM_UP_STEPS = 240;  // four seconds: the karts spread out along the course

// The first race of a versus series at 100 cc on the first circuit, on a game whose window has the given scale.
class RaceAtScale {
   public:
    explicit RaceAtScale(int scale, std::size_t players = 1) {
        game = std::make_unique<Game>(NATIVE_WIDTH, NATIVE_HEIGHT, 60);
        Settings::instance.resolutionMultiplier = scale;
        game->updateResolution();
        sf::Time clock;
        manager = series::pushFirstRace(*game, clock, VERSUS, CC_100, MAPLE_MEADOWS_1, players);
        race = game->getTopState();
        for (int k = 0; k < WARM_UP_STEPS; k++) race->fixedUpdate(FIXED_STEP);
        target.create(game->getWindow().getSize().x, game->getWindow().getSize().y);
        player = manager->getDrivers()[manager->getPlayerIndex()];
        for (const int index : manager->getPlayerIndices()) {
            cameras.push_back(manager->getDrivers()[index]);
        }
        drivers = manager->getDrivers();
    }

    std::unique_ptr<Game> game;
    std::shared_ptr<StateRaceManager> manager;
    std::shared_ptr<State> race;
    std::shared_ptr<Driver> player;
    // The karts the views follow: the players'.
    std::vector<std::shared_ptr<Driver>> cameras;
    std::array<std::shared_ptr<Driver>, 8> drivers;
    sf::RenderTexture target;
};

bool hasDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
}

// The work behind one view but its course: the sky seen from the camera kart, and every sprite
// standing on the course placed and sorted.
struct ViewWork {
    Mode7::Pixels view, skyBack, skyFront;
    Map::Drawables drawables;

    void run(RaceAtScale& setup, const std::shared_ptr<Driver>& camera, float scale) {
        const sf::Vector2u window = setup.game->getWindow().getSize();
        const Map& map = Map::instance;
        const Mode7::SkyCut cut = Mode7::skyCut(window, map.assetSkyBack.getSize(),
                                                map.assetSkyFront.getSize(), camera->posAngle);
        Mode7::copyArea(map.assetSkyBack, cut.back, skyBack);
        Mode7::copyArea(map.assetSkyFront, cut.front, skyFront);
        drawables.clear();
        const RaceWorld& world = dynamic_cast<StateRace&>(*setup.race).getWorld();
        Map::getWallDrawables(setup.target, camera, scale, world.getWallObjects(), drawables);
        Map::getItemDrawables(setup.target, camera, scale, world.getItems(), drawables);
        Map::getDriverDrawables(setup.target, camera, setup.drivers, scale, drawables);
        camera->getDrawables(setup.target, scale, drawables, true);
        std::sort(drawables.begin(), drawables.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(view.data());
    }
};

// The course views of all the views, rendered together as the race picture renders them (the
// split screen's two in one job of the renderer's threads).
void renderCourseViews(RaceAtScale& setup, std::vector<ViewWork>& views,
                       std::vector<Mode7::View>& requests) {
    const Map& map = Map::instance;
    requests.clear();
    for (std::size_t n = 0; n < views.size(); n++) {
        const Driver& camera = *setup.cameras[n];
        requests.push_back({Mode7::raceCamera(camera.position, camera.posAngle), &views[n].view});
    }
    Mode7::renderViews(map.assetCourse, map.assetEdges, requests.data(), requests.size(),
                       Mode7::raceViewSize(setup.game->getWindow().getSize()));
}

// One frame's own work with the players of the race: a view for each, and with one player the
// minimap's icons below it.
void raceFrameOwnWork(benchmark::State& state, std::size_t players) {
    if (!hasDisplay(state)) return;
    RaceAtScale setup(static_cast<int>(state.range(0)), players);
    const float scale = static_cast<float>(setup.game->getWindow().getSize().x) / 512.0f;
    std::vector<ViewWork> views(setup.cameras.size());
    std::vector<Mode7::View> requests;
    for (auto _ : state) {
        renderCourseViews(setup, views, requests);
        for (std::size_t n = 0; n < views.size(); n++) views[n].run(setup, setup.cameras[n], scale);
        if (players == 1) {
            for (const auto& driver : setup.drivers) {
                benchmark::DoNotOptimize(driver->animator.getMinimapSprite(driver->posAngle, scale));
                sf::Vector2f position = driver->position;
                benchmark::DoNotOptimize(Map::mapCoordinates(position));
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = static_cast<double>(views.front().drawables.size());
    state.counters["view_pixels"] = static_cast<double>(views.front().view.size());
}

void BM_RaceFrameOwnWork(benchmark::State& state) { raceFrameOwnWork(state, 1); }
BENCHMARK(BM_RaceFrameOwnWork)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoPlayerRaceFrameOwnWork(benchmark::State& state) { raceFrameOwnWork(state, 2); }
BENCHMARK(BM_TwoPlayerRaceFrameOwnWork)
    ->Arg(3)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void raceFrameDrawn(benchmark::State& state, std::size_t players) {
    if (!hasDisplay(state)) return;
    RaceAtScale setup(static_cast<int>(state.range(0)), players);
    for (auto _ : state) {
        setup.race->draw(setup.target);
        setup.target.display();
    }
}
void BM_RaceFrameDrawn(benchmark::State& state) { raceFrameDrawn(state, 1); }
BENCHMARK(BM_RaceFrameDrawn)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoPlayerRaceFrameDrawn(benchmark::State& state) { raceFrameDrawn(state, 2); }
BENCHMARK(BM_TwoPlayerRaceFrameDrawn)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
