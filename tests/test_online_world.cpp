// Online races of the game's own race on its circuits, server and bots in one process on the
// network simulator: every client ends with the server's results to the step and its lines to
// the character, none of its commands replaced, no repair needed.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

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

}  // namespace
