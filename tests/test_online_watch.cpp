// Watching an online race of the game's own race: a viewer that comes in while the race runs
// is put where the server is by a snapshot, then follows the confirmations to the same end.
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
constexpr std::uint64_t LIMIT_US = 300ull * 1000000;
constexpr std::uint16_t COUNTDOWN_STEPS = 120;
constexpr std::uint32_t WATCH_FROM_STEP = 400;

TEST(OnlineWatch, AViewerComingInMidRaceEndsWithTheServersRace) {
    SimNetwork network(7);
    const auto factory = std::make_shared<WorldFactory>();
    std::ostringstream log;
    ServerOptions options;
    options.players = 2;
    options.countdownSteps = COUNTDOWN_STEPS;
    options.race = LobbySettings{0, 2, 1};
    RaceServer server(options, network.listen(PORT), factory, FINGERPRINT, log);
    const SimNetwork::Conditions link = SimNetwork::symmetric(80, 10, 0.02);
    std::vector<std::unique_ptr<RaceClient>> clients;
    for (int k = 0; k < 2; k++) {
        RaceClient::Options bot;
        bot.names = {"bot" + std::to_string(k)};
        bot.bot = true;
        bot.assetFingerprint = FINGERPRINT;
        clients.push_back(std::make_unique<RaceClient>(bot, network.connect(PORT, link, link), factory));
    }
    bool watching = false;
    bool over = false;
    for (std::uint64_t t = 0; t < LIMIT_US && !over; t += TICK_US) {
        network.advance(TICK_US);
        server.update(network.now());
        over = true;
        for (const auto& client : clients) {
            client->update(network.now());
            over = over && (client->state() == RaceClient::State::FINISHED);
            ASSERT_NE(client->state(), RaceClient::State::LOST) << client->problem() << log.str();
        }
        if (!watching && server.step() >= WATCH_FROM_STEP) {
            RaceClient::Options viewer;
            viewer.assetFingerprint = FINGERPRINT;
            clients.push_back(
                std::make_unique<RaceClient>(viewer, network.connect(PORT, link, link), factory));
            watching = true;
        }
    }
    ASSERT_TRUE(over) << log.str();
    ASSERT_TRUE(watching);
    const RaceClient& viewer = *clients.back();
    EXPECT_TRUE(viewer.ownKarts().empty());
    EXPECT_EQ(viewer.ownResults(), server.ends().front());
    EXPECT_EQ(viewer.resultLines(), server.results().front());
    EXPECT_GT(viewer.stats().fingerprintsSent, 0u) << "the viewer's race is checked as it goes";
    EXPECT_EQ(server.stats().resyncs, 0u) << "and never differed from the server's";
}

}  // namespace
