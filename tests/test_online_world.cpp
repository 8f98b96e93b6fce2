// Online races of the game's own race on its circuits, server and bots in one process on the
// network simulator: every client ends with the server's results to the step and its lines to
// the character, none of its commands replaced, no repair needed. And what the race's model
// tells a screen: the events of each step once, the floor when it changed.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/raceclient.h"
#include "net/raceserver.h"
#include "net/simnetwork.h"
#include "net/worldmodel.h"

namespace {

using namespace Net;
constexpr std::uint16_t PORT = 3;
constexpr std::uint64_t FINGERPRINT = 11;
constexpr std::uint64_t TICK_US = 1000;
constexpr std::uint64_t LIMIT_US = 400ull * 1000000;

struct WorldRig {
    WorldRig(std::uint64_t seed, int players, LobbySettings race) : network(seed) {
        ServerOptions options;
        options.players = players;
        // Two seconds: no start lights to show here.
        options.countdownSteps = 120;
        options.race = race;
        server =
            std::make_unique<RaceServer>(options, network.listen(PORT), factory, FINGERPRINT, log);
        const SimNetwork::Conditions link = SimNetwork::symmetric(150, 30, 0.05);
        for (int k = 0; k < players; k++) {
            RaceClient::Options client;
            client.names = {"bot" + std::to_string(k)};
            client.bot = true;
            client.assetFingerprint = FINGERPRINT;
            clients.push_back(
                std::make_unique<RaceClient>(client, network.connect(PORT, link, link), factory));
        }
    }
    bool run() {
        for (std::uint64_t t = 0; t < LIMIT_US; t += TICK_US) {
            network.advance(TICK_US);
            server->update(network.now());
            bool all = true;
            for (const auto& client : clients) {
                client->update(network.now());
                all = all && client->state() == RaceClient::State::FINISHED;
            }
            if (all) return true;
        }
        return false;
    }
    SimNetwork network;
    std::shared_ptr<WorldFactory> factory = std::make_shared<WorldFactory>();
    std::ostringstream log;
    std::unique_ptr<RaceServer> server;
    std::vector<std::unique_ptr<RaceClient>> clients;
};

TEST(OnlineWorldRace, BotsAt150MsAnd5PercentLossEndWithTheServersRace) {
    WorldRig rig(5, 3, LobbySettings{0, 1, 1});
    ASSERT_TRUE(rig.run()) << rig.log.str();
    ASSERT_EQ(rig.server->ends().size(), 1u);
    for (const auto& client : rig.clients) {
        EXPECT_EQ(client->ownResults(), rig.server->ends().front());
        EXPECT_EQ(client->resultLines(), rig.server->results().front());
        EXPECT_EQ(client->stats().ownReplaced, 0u);
        EXPECT_EQ(client->stats().resyncs, 0u);
        EXPECT_GT(client->stats().rollbacks, 0u);
    }
    EXPECT_EQ(rig.server->stats().resyncs, 0u);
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
