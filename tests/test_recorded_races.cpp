// Races recorded once and kept in tests/fixtures/: the same seed must give the same race, bit
// for bit, on every circuit at every engine class. Any change to driving, items or the race
// step that alters a result shows here.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include "race/headlessrace.h"
#include "race_record.h"
#include "shared/definitions.h"

namespace {

// The headless race tool's own seed and lap count.
constexpr unsigned int SEED = 1;
constexpr int LAPS = 5;
const sf::Time TIME_LIMIT = sf::seconds(600.0f);
const std::string RECORDING =
    std::string(RALLORA_SOURCE_DIR) + "/tests/fixtures/headless_races.txt";

class RecordedRace : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RecordedRace, GivesTheRecordedResultsBitForBit) {
    const int circuit = std::get<0>(GetParam());
    const int cc = std::get<1>(GetParam());
    const std::string name = racerecord::circuitName(circuit) + ' ' + std::to_string(cc);

    HeadlessRace race(static_cast<CCOption>(cc), LAPS, SEED);
    ASSERT_TRUE(race.load(CIRCUIT_ASSET_NAMES[circuit]));
    race.runUntilFinished(TIME_LIMIT);
    const std::string actual = racerecord::describe(name, race);
    const std::string expected = racerecord::recorded(RECORDING, name);
    if (actual != expected) {
        // The race as it ran now, to compare with the recording (or to record it anew when a
        // change of results is intended).
        const std::string file =
            "recorded_race_" + racerecord::circuitName(circuit) + "_" + std::to_string(cc) + ".txt";
        std::ofstream(file) << actual;
    }
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(AllCircuits, RecordedRace,
                         ::testing::Combine(::testing::Range(0, NUM_CIRCUITS),
                                            ::testing::Values(CC_50, CC_100, CC_150)),
                         racerecord::raceName);

}  // namespace
