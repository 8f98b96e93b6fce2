// A race with a player, fed a fixed stream of the player's commands recorded once and kept in
// tests/fixtures/: the same commands must give the same race, bit for bit (falls into the lava,
// the official's rescues, items and hops included).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "player_stream.h"
#include "race/headlessrace.h"
#include "race_record.h"

namespace {

const std::string FIXTURES = std::string(RALLORA_SOURCE_DIR) + "/tests/fixtures/";
const std::string CIRCUIT = "assets/circuit/grumak_castle_1";
const std::string RECORD_NAME = "grumak_castle_1 1";
constexpr CCOption CC = CC_100;
constexpr unsigned int SEED = 1;
constexpr int LAPS = 5;
constexpr int PLAYER_CHARACTER = 0;
const sf::Time TIME_LIMIT = sf::seconds(300.0f);

TEST(PlayerCommands, AFixedStreamOfCommandsGivesTheRecordedRace) {
    const std::vector<KartCommand> stream = playerstream::read();
    ASSERT_FALSE(stream.empty());
    HeadlessRace race(CC, LAPS, SEED, {PLAYER_CHARACTER});
    ASSERT_TRUE(race.load(CIRCUIT));
    for (std::size_t k = 0; !race.allFinished() && race.now() < TIME_LIMIT; k++) {
        race.step(RaceStep::Input::forPlayer(k < stream.size() ? stream[k] : KartCommand()));
    }
    const std::string actual = racerecord::describe(RECORD_NAME, race);
    const std::string expected = racerecord::recorded(FIXTURES + "player_race.txt", RECORD_NAME);
    if (actual != expected) std::ofstream("player_race_actual.txt") << actual;
    EXPECT_EQ(actual, expected);
}

}  // namespace
