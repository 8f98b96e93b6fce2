// A race with a player, fed a fixed stream of the player's keys recorded once and kept in
// tests/fixtures/: the same keys must give the same race, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "entities/cloudmarshal.h"
#include "entities/collisionhashmap.h"
#include "gui/gui.h"
#include "gui/hudsounds.h"
#include "headlessrace.h"
#include "input/input.h"
#include "laptimes.h"
#include "map/map.h"
#include "race_record.h"
#include "racegrid.h"
#include "racestep.h"
#include "states/initload.h"
#include "states/race.h"

namespace {

const std::string FIXTURES = std::string(RALLORA_SOURCE_DIR) + "/tests/fixtures/";
const std::string CIRCUIT = "assets/circuit/grumak_castle_1";
constexpr CCOption CC = CC_100;
constexpr unsigned int SEED = 1;
constexpr int LAPS = 5;
constexpr int PLAYER_CHARACTER = 0;
const sf::Time TIME_LIMIT = sf::seconds(300.0f);
const sf::Time STEP = sf::seconds(1.0f / 60.0f);
const sf::Vector2u DEFAULT_WINDOW(768, 672);

// The player's keys in one step: held, and pressed in this step.
struct Keys {
    std::string held;
    std::string pressed;
};

const std::string LETTERS = "abdlrfk";
const Key ACTIONS[] = {Key::ACCELERATE, Key::BRAKE,      Key::DRIFT,   Key::TURN_LEFT,
                       Key::TURN_RIGHT, Key::ITEM_FRONT, Key::ITEM_BACK};

bool has(const std::string& letters, char c) { return letters.find(c) != std::string::npos; }

// "<steps> <held> <pressed>" a line, '-' for none.
std::vector<Keys> readStream(const std::string& file) {
    std::vector<Keys> steps;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int count = 0;
        Keys keys;
        fields >> count >> keys.held >> keys.pressed;
        if (keys.held == "-") keys.held.clear();
        if (keys.pressed == "-") keys.pressed.clear();
        for (int k = 0; k < count; k++) steps.push_back(keys);
    }
    return steps;
}

class Silence : public HudSounds {
   public:
    void play(SFX, bool) override {}
    void stop(SFX) override {}
};

// The headless race with the player's kart driven by keys, its official and its HUD.
class KeyedRace {
   public:
    KeyedRace() { HudSounds::use(&silence); }
    ~KeyedRace() {
        Map::instance.itemObjects.clear();
        HudSounds::use(nullptr);
        Input::useRealKeyboard();
        Driver::realPlayer = nullptr;
    }

    void start() {
        HeadlessRace::loadFloorObjectAssets();
        Map::loadCourse(CIRCUIT);
        Map::loadAI();
        Input::useTestKeyboard(Input::TestKeyboard{{}, true});
        srand15(SEED);
        VehicleProperties::setScaleFactor(CC_SPEED_SCALE_FACTORS[CC], CC_PLAYER_CHARACTER_MULTIPLIERS[CC]);
        StateRace::ccOption = CC;
        StateRace::currentTime = sf::Time::Zero;
        CollisionHashMap::resetDynamic();
        Map::instance.itemObjects.clear();
        Cloudmarshal::reset();
        Cloudmarshal::setWindowSize(DEFAULT_WINDOW);
        Gui::reset(true);
        std::array<int, RaceGrid::NUM_KARTS> slots = {0, 1, 2, 3, 4, 5, 6, 7};
        shuffle(slots);
        for (int i = 0; i < RaceGrid::NUM_KARTS; i++) {
            drivers[i] = RaceGrid::makeDriver(i, slots[i], CC, &positions);
            drivers[i]->controlType = DriverControlType::AI_GRADIENT;
            positions[i] = drivers[i].get();
        }
        shuffle(positions);
        player = drivers[PLAYER_CHARACTER];
        player->vehicle = &player->vehicle->makePlayer();
        player->controlType = DriverControlType::PLAYER;
        Driver::realPlayer = player;
        raceStep.emplace(drivers, positions, player, false);
        RaceGrid::placeOnGrid(positions);
        results.assign(RaceGrid::NUM_KARTS, HeadlessDriverResult());
        for (int place = 1; place <= RaceGrid::NUM_KARTS; place++) {
            results[positions[place - 1]->id].id = positions[place - 1]->id;
            results[positions[place - 1]->id].gridPlace = place;
        }
    }

    // The keys as the race screen hands them on: held keys read by the step, presses handled
    // as events before it.
    void step(const Keys& keys) {
        Input::TestKeyboard keyboard{{}, true};
        for (std::size_t k = 0; k < LETTERS.size(); k++) {
            if (has(keys.held, LETTERS[k])) keyboard.heldKeys.insert(Input::get(ACTIONS[k]));
        }
        Input::useTestKeyboard(keyboard);
        if (!has(keys.held, 'd')) driftKeyDown = false;
        if (has(keys.pressed, 'f')) raceStep->usePlayerItem(true);
        if (has(keys.pressed, 'k')) raceStep->usePlayerItem(false);
        if (has(keys.pressed, 'd') && player->canDrive() && !driftKeyDown) {
            driftKeyDown = true;
            player->shortJump();
        }
        raceStep->run(STEP);
        Cloudmarshal::update(STEP);
        Gui::update(STEP);
        recordProgress();
    }

    bool allFinished() const { return finishingOrder.size() == drivers.size(); }

    std::string describe(const std::string& name) const {
        return racerecord::describe(name, results, finishingOrder, drivers);
    }

    RaceStep::DriverArray drivers;
    std::shared_ptr<Driver> player;

   private:
    template <typename T>
    static void shuffle(T& values) {
        for (std::size_t k = values.size() - 1; k > 0; k--) {
            std::swap(values[k], values[rand15() % (k + 1)]);
        }
    }

    void recordProgress() {
        const sf::Time now = StateRace::currentTime;
        for (std::size_t i = 0; i < drivers.size(); i++) {
            results[drivers[i]->id].itemsUsed = raceStep->getTally(i).itemsUsed;
            results[drivers[i]->id].hitsTaken = raceStep->getTally(i).hitsTaken;
        }
        for (Driver* driver : positions) {
            HeadlessDriverResult& result = results[driver->id];
            result.stuckRelocations = driver->getStuckRelocations();
            result.falls = driver->getFalls();
            if (result.finished) continue;
            LapTimes::addCompletedLaps(result.lapTimes, std::min(driver->maxLapSoFar - 1, LAPS), now);
            if (driver->laps > LAPS) {
                result.finished = true;
                result.finishTime = now;
                finishingOrder.push_back(driver->id);
            }
        }
    }

    RaceRankingArray positions{};
    std::optional<RaceStep> raceStep;
    std::vector<HeadlessDriverResult> results;
    std::vector<int> finishingOrder;
    bool driftKeyDown = false;
    Silence silence;
};

TEST(PlayerCommands, AFixedStreamOfKeysGivesTheRecordedRace) {
    const std::vector<Keys> stream = readStream(FIXTURES + "player_commands.txt");
    ASSERT_FALSE(stream.empty());
    KeyedRace race;
    race.start();
    for (std::size_t k = 0; !race.allFinished() && StateRace::currentTime < TIME_LIMIT; k++) {
        race.step(k < stream.size() ? stream[k] : Keys());
    }
    const std::string actual = race.describe("grumak_castle_1 1");
    const std::string expected = racerecord::recorded(FIXTURES + "player_race.txt", "grumak_castle_1 1");
    if (actual != expected) std::ofstream("player_race_actual.txt") << actual;
    EXPECT_EQ(actual, expected);
}

}  // namespace
