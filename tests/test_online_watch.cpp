// Watching an online race of the game's own race, and keeping one as a replay: a viewer that
// comes in while the race runs is put where the server is by a snapshot, then follows the
// confirmations to the same end; a player's race is recorded from the steps its machine ran,
// and the recording plays back to the race the server ran.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/raceclient.h"
#include "net/raceserver.h"
#include "net/simnetwork.h"
#include "net/worldmodel.h"
#include "online/onlinereplay.h"
#include "replay/checkpointhash.h"
#include "replay/racerecording.h"
#include "replay/replayplayer.h"

namespace {

using namespace Net;
constexpr std::uint16_t PORT = 3;
constexpr std::uint64_t FINGERPRINT = 11;
constexpr std::uint64_t TICK_US = 1000;
constexpr std::uint64_t LIMIT_US = 300ull * 1000000;
constexpr std::uint16_t COUNTDOWN_STEPS = 120;
constexpr std::uint32_t WATCH_FROM_STEP = 400;

TEST(OnlineWatch, AViewerComingInMidRaceAndAPlayersReplayEndWithTheServersRace) {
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

    // A player's race, kept as a replay, plays back to the server's race; the viewer's was not
    // run here from its start and cannot be kept.
    const std::uint32_t lastStep = server.ends().front().lastStep;
    const auto& player = *clients.front();
    const auto* model = dynamic_cast<const WorldModel*>(player.race());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->steps(), lastStep);
    RaceRecording recording;
    std::string why;
    ASSERT_TRUE(OnlineReplay::record(*model, lastStep, recording, why)) << why;
    const Replay& replay = recording.getRecorder()->getReplay();
    EXPECT_EQ(replay.totalSteps(), lastStep);
    EXPECT_EQ(replay.finalHash, CheckpointHash::of(model->getRace().getDrivers()));
    ReplayPlayer playback(replay);
    playback.start(model->world().getSharedCircuit());
    while (playback.step() == ReplayPlayer::Status::PLAYING) {
    }
    EXPECT_EQ(playback.getStatus(), ReplayPlayer::Status::FINISHED)
        << ReplayPlayer::describe(playback.getDivergence());
    RaceRecording none;
    EXPECT_FALSE(
        OnlineReplay::record(*dynamic_cast<const WorldModel*>(viewer.race()), lastStep, none, why));
}

}  // namespace
