// The determinism check over whole races: every step saved, run ahead, restored and run again
// must come out the same, on every circuit at every class, with a player's commands and with two
// players; and the check must catch a value a snapshot forgets, naming where.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "player_stream.h"
#include "race/headlessrace.h"
#include "race/synccheck.h"
#include "race_record.h"
#include "shared/definitions.h"

namespace {

constexpr unsigned int SEED = 1;
// Every circuit at every class for one lap: the grid, the whole circuit's floor objects, items
// and falls, and the finish. The players' races below run on over several laps.
constexpr int CIRCUIT_LAPS = 1;
constexpr int LAPS = 2;
const sf::Time TIME_LIMIT = sf::seconds(300.0f);
constexpr int PLAYER = 0;
constexpr int SECOND_PLAYER = 4;
// Player 2 drives the same stream this many steps later.
constexpr std::size_t SECOND_PLAYER_DELAY = 240;

class EveryRace : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(EveryRace, RunsTheSameAfterEveryRestore) {
    const int circuit = std::get<0>(GetParam());
    HeadlessRace race(static_cast<CCOption>(std::get<1>(GetParam())), CIRCUIT_LAPS, SEED);
    ASSERT_TRUE(race.load(CIRCUIT_ASSET_NAMES[circuit]));
    SyncCheck check(race, nullptr);
    const std::optional<SyncCheck::Difference> difference = check.run(TIME_LIMIT);
    EXPECT_FALSE(difference) << SyncCheck::describe(*difference);
    EXPECT_TRUE(race.allFinished());
    EXPECT_GT(check.getStepsChecked(), 600u);
}

INSTANTIATE_TEST_SUITE_P(SyncCheck, EveryRace,
                         ::testing::Combine(::testing::Range(0, NUM_CIRCUITS),
                                            ::testing::Values(CC_50, CC_100, CC_150)),
                         racerecord::raceName);

KartCommand commandAt(const std::vector<KartCommand>& stream, std::uint64_t step) {
    return step < stream.size() ? stream[static_cast<std::size_t>(step)] : KartCommand();
}

TEST(SyncCheck, APlayersCommandsAndTwoPlayersRunTheSameAfterEveryRestore) {
    const std::vector<KartCommand> stream = playerstream::read();
    ASSERT_FALSE(stream.empty());
    // The first minute of the stream: its first hops, items and turns into the lava.
    const sf::Time streamTime = sf::seconds(60.0f);
    // The recorded player's race: falls into the lava, rescues, items and hops.
    HeadlessRace alone(CC_100, LAPS, SEED, {PLAYER});
    ASSERT_TRUE(alone.load(CIRCUIT_ASSET_NAMES[GRUMAK_CASTLE_1]));
    SyncCheck one(alone, [&stream](std::uint64_t step) {
        return RaceStep::Input::forPlayer(commandAt(stream, step));
    });
    const std::optional<SyncCheck::Difference> difference = one.run(streamTime);
    EXPECT_FALSE(difference) << SyncCheck::describe(*difference);

    HeadlessRace two(CC_150, LAPS, SEED, {PLAYER, SECOND_PLAYER});
    ASSERT_TRUE(two.load(CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1]));
    SyncCheck both(two, [&stream](std::uint64_t step) {
        const std::uint64_t later = step >= SECOND_PLAYER_DELAY ? step - SECOND_PLAYER_DELAY : 0;
        return RaceStep::Input::forPlayers(commandAt(stream, step), commandAt(stream, later));
    });
    const std::optional<SyncCheck::Difference> twoPlayers = both.run(streamTime);
    EXPECT_FALSE(twoPlayers) << SyncCheck::describe(*twoPlayers);
}

// A snapshot that forgot one value is played by putting that value back, after each restore, as
// the run ahead left it: the check must see it, and say which part of the race went wrong.
TEST(SyncCheck, ItCatchesAValueTheSnapshotForgetsAndNamesWhere) {
    const struct {
        const char* forgotten;
        SyncCheck::AfterRestore keep;
        const char* named;
    } cases[] = {
        {"a kart's path timer",
         [](RaceWorld& world, const RaceSnapshot& before) {
             world.getDrivers()[3]->lastFollowedPathUpdate =
                 before.karts[3].kart.lastFollowedPathUpdate;
         },
         "kart 3 ("},
        {"the karts' coins",
         [](RaceWorld& world, const RaceSnapshot& before) {
             for (std::size_t k = 0; k < world.getDrivers().size(); k++) {
                 world.getDrivers()[k]->coins = before.karts[k].kart.coins;
             }
         },
         "kart "},
        {"the race's generator",
         [](RaceWorld& world, const RaceSnapshot& before) {
             world.getRandom().seed(before.random);
         },
         "race random"},
    };
    for (const auto& c : cases) {
        HeadlessRace race(CC_150, LAPS, SEED);
        ASSERT_TRUE(race.load(CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1]));
        SyncCheck check(race, nullptr);
        check.setAfterRestore(c.keep);
        const std::optional<SyncCheck::Difference> difference = check.run(TIME_LIMIT);
        ASSERT_TRUE(difference) << c.forgotten;
        EXPECT_EQ(difference->where.rfind(c.named, 0), 0u) << c.forgotten << ": "
                                                             << SyncCheck::describe(*difference);
        EXPECT_GT(difference->step, check.getStepsChecked()) << c.forgotten;
        EXPECT_NE(SyncCheck::describe(*difference).find("step " + std::to_string(difference->step)),
                  std::string::npos);
    }
}

}  // namespace
