/*
 * Runs a race of eight computer-driven karts in fixed time steps and collects lap times, finishing
 * order and mishaps for each. load() reads the course and calls start(), which seeds the
 * generator, builds the drivers and puts them on the grid; step() then advances the race and
 * records what changed. The clock, engine class and course are static state of other classes, so
 * only one race can run at a time.
 */
#include "headlessrace.h"

#include <fstream>
#include <iostream>

#include "ai/gradientdescent.h"
#include "entities/collisionhashmap.h"
#include "input/input.h"
#include "map/coin.h"
#include "map/map.h"
#include "map/oilslick.h"
#include "map/questionpanel.h"
#include "map/ramphorizontal.h"
#include "map/rampvertical.h"
#include "map/zipper.h"
#include "states/race.h"

const sf::Time HeadlessRace::STEP = sf::seconds(1.0f / 60.0f);

namespace {
constexpr float PI = 3.14159265358979323846f;
constexpr float START_ANGLE = -PI / 2.0f;
constexpr float KART_VISUAL_RADIUS = 1.0f;
constexpr float KART_HITBOX_RADIUS = 1.5f;
// Grid places come from the map in pixels, while drivers use fractions of the course: pixel 512
// becomes 0.5, and recordProgress() takes 0 to 1 as the course.
constexpr float PIXELS_TO_NORMALISED = 1.0f / 1024.0f;

// Per engine class and strength slot, as a series hands them out.
constexpr int IMPEDIMENTS[3][8] = {{128, 128, 96, 96, 96, 64, 64, 48},
                                   {96, 64, 64, 48, 48, 48, 32, 32},
                                   {64, 64, 64, 48, 48, 32, 32, 16}};
constexpr int ITEM_PROB_MODS[3][8] = {
    {7, 7, 6, 6, 6, 6, 2, 1}, {4, 4, 4, 4, 3, 2, 2, 1}, {2, 1, 1, 1, 1, 1, 1, 1}};
constexpr int FAR_VISIONS[3][8] = {
    {0, 0, 0, 0, -1, 1, 1, 1}, {0, 0, 1, 1, -1, -2, 2, 2}, {1, 1, 1, -1, -1, -2, 2, 2}};

// The four sets repeat through the eight characters: 0 and 4 are balanced, 1 and 5 accelerate
// well, and so on.
const VehicleProperties& vehicleOf(int character) {
    static const std::array<VehicleProperties*, 4> SETS = {
        &VehicleProperties::BALANCED, &VehicleProperties::ACCELERATION, &VehicleProperties::HEAVY,
        &VehicleProperties::HANDLING};
    return *SETS[character % SETS.size()];
}

// Fisher-Yates on the game's generator, so a seed replays the same race.
template <typename T>
void shuffle(T& values) {
    // Needs at least one value, as size() - 1 is unsigned and would wrap on an empty container.
    // With eight values k runs from 7 to 1, and the partner is drawn from 0 to k, so a value may
    // stay in place.
    for (std::size_t k = values.size() - 1; k > 0; k--) {
        std::swap(values[k], values[rand15() % (k + 1)]);
    }
}

bool courseFilesExist(const std::string& folder) {
    for (const char* file : {"/base.png", "/sky_back.png", "/sky_front.png", "/edge.png",
                             "/objects.txt", "/base.txt"}) {
        if (!std::ifstream(folder + file)) return false;
    }
    return true;
}
}  // namespace

HeadlessRace::HeadlessRace(CCOption ccOption, int lapsToRun, unsigned int seed)
    : ccOption(ccOption),
      lapsToRun(lapsToRun),
      seed(seed),
      raceStep(drivers, positions, nullptr, false) {
    raceStep.setRaceLaps(lapsToRun);
}

void HeadlessRace::loadFloorObjectAssets() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    const std::string misc = "assets/objects/floor/misc.png";
    Zipper::loadAssets(misc, sf::IntRect(0, 0, 16, 16));
    QuestionPanel::loadAssets("assets/objects/floor/question_panel.png", sf::IntRect(0, 0, 16, 16),
                              sf::IntRect(0, 16, 16, 16));
    OilSlick::loadAssets(misc, sf::IntRect(0, 16, 16, 16));
    Coin::loadAssets(misc, sf::IntRect(0, 32, 8, 8));
    RampHorizontal::loadAssets(misc, sf::IntRect(0, 40, 8, 8));
    RampVertical::loadAssets(misc, sf::IntRect(32, 40, 8, 8));
}

// The files are checked before anything is loaded, so a false result leaves the current course and
// race as they were. start() comes last because the grid places are read from the loaded map.
bool HeadlessRace::load(const std::string& circuitFolder) {
    if (!courseFilesExist(circuitFolder)) {
        std::cerr << "ERROR: Can't find files for '" << circuitFolder << "'" << std::endl;
        return false;
    }
    loadFloorObjectAssets();
    Map::loadCourse(circuitFolder);
    Map::loadAI();
    start();
    return true;
}

void HeadlessRace::start() {
    // A headless race has no keyboard: nothing is ever held (and no display is asked).
    Input::useTestKeyboard(Input::TestKeyboard{{}, false});
    // Must come before createDrivers(), whose two shuffles draw from this generator.
    srand15(seed);
    VehicleProperties::setScaleFactor(CC_SPEED_SCALE_FACTORS[ccOption],
                                      CC_PLAYER_CHARACTER_MULTIPLIERS[ccOption]);
    StateRace::ccOption = ccOption;
    StateRace::currentTime = sf::Time::Zero;
    Driver::realPlayer = nullptr;
    CollisionHashMap::resetDynamic();
    createDrivers();
    placeOnGrid();
}

void HeadlessRace::createDrivers() {
    std::array<int, 8> slots = {0, 1, 2, 3, 4, 5, 6, 7};
    shuffle(slots);
    for (int i = 0; i < 8; i++) {
        // The shuffled slot picks one column for all three tables, so a character's strength
        // changes with the seed. In row 0, slot 7 gives far vision 1, item modifier 1 and
        // impediment 48.
        const int slot = slots[i];
        drivers[i] = std::make_shared<Driver>(
            DRIVER_ASSET_NAMES[i].c_str(), sf::Vector2f(0.0f, 0.0f), KART_VISUAL_RADIUS,
            KART_HITBOX_RADIUS, 0.0f, Map::COURSE_SIZE, Map::COURSE_SIZE, i, START_ANGLE,
            DriverControlType::AI_GRADIENT, vehicleOf(i), &positions, true,
            FAR_VISIONS[ccOption][slot], static_cast<float>(ITEM_PROB_MODS[ccOption][slot]),
            IMPEDIMENTS[ccOption][slot]);
        // These pointers do not own the drivers. All eight are rewritten here, so none is left
        // pointing at a driver from an earlier start().
        positions[i] = drivers[i].get();
    }
    shuffle(positions);
}

void HeadlessRace::placeOnGrid() {
    results.assign(8, HeadlessDriverResult());
    finishingOrder.clear();
    for (int place = 1; place <= 8; place++) {
        Driver& driver = *positions[place - 1];
        driver.setPositionAndReset(Map::getPlayerInitialPosition(place) * PIXELS_TO_NORMALISED,
                                   START_ANGLE);
        // Results are indexed by driver id, not by place: if kart 5 stands first,
        // results[5].gridPlace is 1.
        results[driver.id].id = driver.id;
        results[driver.id].gridPlace = place;
    }
}

void HeadlessRace::step() {
    raceStep.run(STEP);
    recordProgress();
}

void HeadlessRace::recordProgress() {
    const sf::Time now = StateRace::currentTime;
    // In ranking order, so that karts finishing in the same step are listed as ranked.
    for (Driver* driver : positions) {
        HeadlessDriverResult& result = results[driver->id];
        const sf::Vector2f p = driver->position;
        if (p.x < 0.0f || p.x > 1.0f || p.y < 0.0f || p.y > 1.0f) result.leftCourse = true;
        result.stuckRelocations = driver->getStuckRelocations();
        result.falls = driver->getFalls();
        if (result.finished) continue;
        // Lap k is complete when the kart first starts lap k + 1.
        const int lapsDone = std::min(driver->maxLapSoFar - 1, lapsToRun);
        // The size is cast to int because lapsDone is -1 when maxLapSoFar is 0; an unsigned
        // comparison would turn that into a huge count.
        while (static_cast<int>(result.lapTimes.size()) < lapsDone) {
            sf::Time previous = sf::Time::Zero;
            for (const sf::Time& lap : result.lapTimes) previous += lap;
            // The laps so far add up to the moment the last one ended. With 30 s and 28 s recorded
            // and the clock at 90 s, the new lap took 32 s.
            result.lapTimes.push_back(now - previous);
        }
        // A race of 5 laps ends when the kart starts lap 6. The finished flag then freezes its lap
        // times and keeps it from entering finishingOrder twice.
        if (driver->laps > lapsToRun) {
            result.finished = true;
            result.finishTime = now;
            finishingOrder.push_back(driver->id);
        }
    }
}

bool HeadlessRace::allFinished() const {
    return static_cast<int>(finishingOrder.size()) == static_cast<int>(drivers.size());
}

// The limit is tested before a step, so the step that reaches it is still recorded in full and a
// kart finishing in it counts.
bool HeadlessRace::runUntilFinished(const sf::Time& limit) {
    while (!allFinished() && StateRace::currentTime < limit) step();
    return allFinished();
}
