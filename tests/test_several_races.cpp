// Races share nothing but their circuit: three of them, two on one circuit (the same circuit
// object) and one on another, at other classes, one with a player's commands, stepped in turn one
// step each, finish exactly as each does when it runs alone.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "map/circuit.h"
#include "map/floorobjectpictures.h"
#include "player_stream.h"
#include "race/headlessrace.h"
#include "race_record.h"

namespace {

constexpr int LAPS = 2;
const sf::Time TIME_LIMIT = sf::seconds(300.0f);
// The player of the recorded commands, on their circuit, class and seed.
constexpr int PLAYER = 0;

// One race of the three: how it is made, and its players' commands at each step.
struct RacePlan {
    const char* name;
    int circuit;
    CCOption cc;
    unsigned int seed;
    std::vector<int> players;
};

struct Circuits {
    Circuits() {
        FloorObjectPictures::load();
        for (int k = 0; k < NUM_CIRCUITS; k++) {
            loaded[k] = Circuit::load(CIRCUIT_ASSET_NAMES[k]);
            if (loaded[k]) loaded[k]->loadGuidance();
        }
    }
    std::array<std::shared_ptr<Circuit>, NUM_CIRCUITS> loaded;
};

std::unique_ptr<HeadlessRace> startRace(const RacePlan& plan, const Circuits& circuits) {
    auto race = std::make_unique<HeadlessRace>(plan.cc, LAPS, plan.seed, plan.players);
    race->start(circuits.loaded[plan.circuit]);
    return race;
}

RaceStep::Input inputOf(const RacePlan& plan, const std::vector<KartCommand>& stream,
                        std::size_t step) {
    if (plan.players.empty()) return RaceStep::Input();
    return RaceStep::Input::forPlayer(step < stream.size() ? stream[step] : KartCommand());
}

bool running(const HeadlessRace& race) { return !race.allFinished() && race.now() < TIME_LIMIT; }

TEST(SeveralRaces, ThreeRacesSteppedInTurnFinishEachAsItDoesAlone) {
    const Circuits circuits;
    const std::vector<RacePlan> plans = {
        {"maple_meadows_1 50cc", MAPLE_MEADOWS_1, CC_50, 1, {}},
        {"maple_meadows_1 150cc", MAPLE_MEADOWS_1, CC_150, 7, {}},
        {"grumak_castle_1 100cc", GRUMAK_CASTLE_1, CC_100, 1, {PLAYER}},
    };
    for (const RacePlan& plan : plans) ASSERT_TRUE(circuits.loaded[plan.circuit]) << plan.name;
    const std::vector<KartCommand> stream = playerstream::read();

    // Each alone: its results and its fingerprint at the end.
    std::vector<std::string> alone;
    std::vector<std::uint64_t> aloneHash;
    for (const RacePlan& plan : plans) {
        const std::unique_ptr<HeadlessRace> race = startRace(plan, circuits);
        for (std::size_t k = 0; running(*race); k++) race->step(inputOf(plan, stream, k));
        alone.push_back(racerecord::describe(plan.name, *race));
        aloneHash.push_back(race->getWorld().hash());
    }

    // All three made first (each set-up at its own class), then stepped in turn.
    std::vector<std::unique_ptr<HeadlessRace>> races;
    for (const RacePlan& plan : plans) races.push_back(startRace(plan, circuits));
    for (std::size_t k = 0;; k++) {
        bool any = false;
        for (std::size_t r = 0; r < races.size(); r++) {
            if (!running(*races[r])) continue;
            races[r]->step(inputOf(plans[r], stream, k));
            any = true;
        }
        if (!any) break;
    }
    for (std::size_t r = 0; r < races.size(); r++) {
        EXPECT_FALSE(races[r]->getFinishingOrder().empty()) << plans[r].name;
        EXPECT_EQ(racerecord::describe(plans[r].name, *races[r]), alone[r]) << plans[r].name;
        EXPECT_EQ(races[r]->getWorld().hash(), aloneHash[r]) << plans[r].name;
    }
}

}  // namespace
