// Every circuit is raceable: eight computer karts finish five laps at every engine class, using
// items on the way, and the course never fills up with items.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "entities/item.h"
#include "input/input.h"
#include "map/map.h"
#include "race/headlessrace.h"

namespace {

constexpr int RACE_LAPS = 5;
// The longest a five-lap race at 100 cc is meant to last; other engine classes scale with
// their speed.
constexpr float EXPECTED_RACE_SECONDS_100CC = 150.0f;
constexpr int MAX_STUCK_RELOCATIONS = 2;
constexpr unsigned int SEED = 20261215;
// Bananas lie until touched and every coin gained or lost is a short effect; far more than this
// at once would mean items that never leave.
constexpr std::size_t MAX_ITEMS_ON_COURSE = 40;

class CircuitRace : public ::testing::TestWithParam<std::tuple<int, int>> {
   protected:
    void TearDown() override { Input::useRealKeyboard(); }
};

TEST_P(CircuitRace, EightComputerKartsFinishFiveLaps) {
    const int circuit = std::get<0>(GetParam());
    const CCOption cc = static_cast<CCOption>(std::get<1>(GetParam()));
    const float expected =
        EXPECTED_RACE_SECONDS_100CC * CC_SPEED_SCALE_FACTORS[CC_100] / CC_SPEED_SCALE_FACTORS[cc];

    HeadlessRace race(cc, RACE_LAPS, SEED);
    ASSERT_TRUE(race.load(CIRCUIT_ASSET_NAMES[circuit])) << CIRCUIT_ASSET_NAMES[circuit];
    const bool finished = race.runUntilFinished(sf::seconds(2.0f * expected));

    for (const HeadlessDriverResult& result : race.getResults()) {
        SCOPED_TRACE(DRIVER_DISPLAY_NAMES[result.id]);
        EXPECT_TRUE(result.finished) << "laps done " << result.lapTimes.size();
        EXPECT_LE(result.stuckRelocations, MAX_STUCK_RELOCATIONS);
        EXPECT_FALSE(result.leftCourse);
    }
    int itemsUsed = 0, hits = 0;
    for (const HeadlessDriverResult& result : race.getResults()) {
        for (const int count : result.itemsUsed) itemsUsed += count;
        hits += result.hitsTaken;
    }
    EXPECT_GT(itemsUsed, 0);
    EXPECT_GT(hits, 0);
    EXPECT_LE(race.getPeakItemCount(), MAX_ITEMS_ON_COURSE);
    // Whatever is still on the course lies on it: items that left it or broke are gone.
    for (const auto& item : race.getWorld().getItems()) {
        EXPECT_FALSE(item->used) << item->name();
        EXPECT_TRUE(item->position.x >= 0.0f && item->position.x <= 1.0f &&
                    item->position.y >= 0.0f && item->position.y <= 1.0f)
            << item->name();
    }
    ASSERT_TRUE(finished);
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(race.getRanking()[k]->id, race.getFinishingOrder()[k]) << "place " << k + 1;
    }
}

std::string raceName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    const std::string folder = CIRCUIT_ASSET_NAMES[std::get<0>(info.param)];
    return folder.substr(folder.rfind('/') + 1) + "_" + CC_OPTION_TEXTS[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(AllCircuits, CircuitRace,
                         ::testing::Combine(::testing::Range(0, NUM_CIRCUITS),
                                            ::testing::Values(CC_50, CC_100, CC_150)),
                         raceName);

}  // namespace
