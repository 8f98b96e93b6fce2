// Online races of the game's own race on its circuits, server and bots in one process on the
// network simulator: every client ends with the server's results to the step and its lines to
// the character, none of its commands replaced, no repair needed. And what the race's model
// tells a screen: the events of each step once, the floor when it changed.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/worldmodel.h"
#include "online_world_rig.h"

namespace {

using namespace Net;

// A sample of the races `make online-soak` runs two hundred of (one lap each here): a few
// circuits, two to eight players, the computer drivers filling the field, 150 ms +/- 30 ms
// round trip and 5 % loss.
TEST(OnlineWorldRace, BotsAt150MsAnd5PercentLossEndWithTheServersRace) {
    const auto factory = std::make_shared<WorldFactory>();
    const struct {
        int circuit, players, cc;
    } races[] = {{0, 3, 1}, {19, 8, 2}, {12, 2, 0}};
    for (const auto& sample : races) {
        OnlineRig::Race race;
        race.circuit = sample.circuit;
        race.players = sample.players;
        race.cc = sample.cc;
        race.seed = 5 + static_cast<std::uint64_t>(sample.circuit);
        SCOPED_TRACE(race.describe());
        const OnlineRig::Figures figures = OnlineRig::run(race, factory);
        EXPECT_TRUE(figures.finished);
        EXPECT_EQ(figures.faults, "");
        EXPECT_EQ(figures.clients, race.players);
        EXPECT_GT(figures.rollbacks, 0u);
    }
}

// A player whose connection is gone: within a second the computer drives its kart on every
// machine; once the server has found it gone, a game started again with its token takes the
// kart back, with the race as it stands, and every machine ends with the server's race.
TEST(OnlineWorldRace, AnAwayPlayersKartIsDrivenByTheComputerUntilItsTokenTakesItBack) {
    OnlineRig::Race race;
    race.players = 3;
    race.seed = 41;
    OnlineRig::Rig rig(race, std::make_shared<WorldFactory>());
    RaceClient& stays = *rig.clients[0];
    RaceClient& leaves = *rig.clients[1];
    constexpr std::uint64_t LIMIT_US = 200ull * 1000000;
    ASSERT_TRUE(rig.runUntil([&] { return stays.step() > 600; }, LIMIT_US)) << rig.log.str();
    const std::uint8_t kart = leaves.ownKarts().front();
    const std::uint64_t token = leaves.rejoinToken();
    ASSERT_FALSE(stays.computerDrives(kart));
    rig.network.sever(*rig.links[1]);
    const std::uint32_t severed = stays.step();
    ASSERT_TRUE(rig.runUntil([&] { return stays.step() > severed + 60; }, LIMIT_US));
    EXPECT_TRUE(stays.computerDrives(kart)) << "a second after the player went";
    EXPECT_GT(rig.server->stats().computerSteps, 0u);
    ASSERT_TRUE(rig.runUntil([&] { return leaves.state() == RaceClient::State::LOST; }, LIMIT_US));
    RaceClient& back = rig.join("", token);
    ASSERT_TRUE(rig.runUntil(
        [&] { return back.state() == RaceClient::State::RACING && !stays.computerDrives(kart); },
        LIMIT_US))
        << rig.log.str();
    EXPECT_EQ(back.ownKarts(), std::vector<std::uint8_t>{kart});
    ASSERT_TRUE(rig.runUntil(
        [&] {
            return stays.state() == RaceClient::State::FINISHED &&
                   rig.clients[2]->state() == RaceClient::State::FINISHED &&
                   back.state() == RaceClient::State::FINISHED;
        },
        LIMIT_US))
        << rig.log.str();
    EXPECT_NE(rig.log.str().find("server: back: bot1"), std::string::npos) << rig.log.str();
    ASSERT_EQ(rig.server->ends().size(), 1u);
    for (const RaceClient* client : {&stays, rig.clients[2].get(), &back}) {
        EXPECT_EQ(client->ownResults(), rig.server->ends().front());
        EXPECT_EQ(client->resultLines(), rig.server->results().front());
        EXPECT_EQ(client->stats().resyncs, 0u);
    }
    EXPECT_EQ(stays.stats().ownReplaced, 0u);
}

// What a client coming into a race under way, or one being repaired, is sent: the race's bytes
// put a model freshly made from the same start where the race stands, and the two race on alike.
TEST(OnlineWorldModel, ItsBytesPutAFreshModelWhereTheRaceStands) {
    WorldFactory factory;
    const RaceStart start = factory.open(LobbySettings{0, 1, 1}, {0, 4});
    std::string problem;
    const std::unique_ptr<RaceModel> running = factory.create(start, problem);
    const std::unique_ptr<RaceModel> fresh = factory.create(start, problem);
    ASSERT_TRUE(running && fresh) << problem;
    const std::vector<ConfirmedCommand> humans{{KartCommand(), true}, {KartCommand(), true}};
    for (int s = 0; s < 900; s++) running->step(humans);
    ASSERT_TRUE(fresh->decode(running->encode()));
    EXPECT_EQ(fresh->steps(), running->steps());
    EXPECT_EQ(fresh->hash(), running->hash());
    for (int s = 0; s < 300; s++) {
        running->step(humans);
        fresh->step(humans);
    }
    EXPECT_EQ(fresh->hash(), running->hash());
    EXPECT_EQ(fresh->resultLines(), running->resultLines());
    // Bytes cut short are refused, the model left as it was.
    const std::string bytes = running->encode();
    EXPECT_FALSE(fresh->decode(bytes.substr(0, bytes.size() - 1)));
    EXPECT_EQ(fresh->hash(), running->hash());
}

// The events of a step are told once, when it first runs: a rollback that runs steps again
// tells nothing more, and the steps after it are told as a race run straight would tell them.
// The floor is told whenever it differs from what was last shown, a rollback's too.
TEST(OnlineWorldModel, EventsComeOnceAndTheFloorIsToldWhenARollbackChangesIt) {
    WorldFactory factory;
    const RaceStart start = factory.open(LobbySettings{0, 1, 1}, {3});
    std::string problem;
    const std::unique_ptr<RaceModel> made = factory.create(start, problem);
    const std::unique_ptr<RaceModel> straightMade = factory.create(start, problem);
    ASSERT_TRUE(made && straightMade) << problem;
    auto& model = dynamic_cast<WorldModel&>(*made);
    auto& straight = dynamic_cast<WorldModel&>(*straightMade);
    KartCommand forward;
    forward.hold(KartCommand::ACCELERATE);
    const std::vector<ConfirmedCommand> humans{{forward, false}};
    const auto run = [&](WorldModel& m) {
        m.step(humans);
        m.keep();
    };
    // On until a kart takes something from the floor.
    std::uint32_t changed = 0;
    std::size_t events = 0;
    for (std::uint32_t s = 1; s <= 3000 && changed == 0; s++) {
        run(model);
        events += model.takeEvents().size();
        if (model.takeFloorChanged()) changed = s;
    }
    ASSERT_NE(changed, 0u) << "nobody took a coin or a panel";
    EXPECT_GT(events, 0u);
    EXPECT_FALSE(model.takeFloorChanged()) << "told once";
    // Back to before it: the floor shown is no longer the race's.
    ASSERT_TRUE(model.restoreKept(changed - 10));
    EXPECT_TRUE(model.takeFloorChanged());
    EXPECT_FALSE(model.takeFloorChanged());
    for (std::uint32_t s = changed - 9; s <= changed; s++) run(model);
    EXPECT_TRUE(model.takeEvents().empty()) << "steps run again tell nothing";
    EXPECT_TRUE(model.takeFloorChanged());
    // The steps after: the same events as the same race run straight.
    for (std::uint32_t s = 1; s <= changed; s++) run(straight);
    straight.takeEvents();
    for (int s = 0; s < 600; s++) {
        run(model);
        run(straight);
    }
    const std::vector<KartEvent> told = model.takeEvents(), expected = straight.takeEvents();
    ASSERT_EQ(told.size(), expected.size());
    EXPECT_FALSE(told.empty());
    for (std::size_t k = 0; k < told.size(); k++) {
        EXPECT_EQ(told[k].type, expected[k].type);
        EXPECT_EQ(told[k].value, expected[k].value);
        EXPECT_EQ(model.world().indexOf(told[k].kart), straight.world().indexOf(expected[k].kart));
    }
}

}  // namespace
