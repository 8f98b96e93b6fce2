// Whole online races on the in-process network: a server and its clients in one process on a
// simulated clock, the race a small one of the tests' own (net_toyrace.h) so that the timing,
// the rollbacks and the repairs are shown over many conditions in little time. Every client must
// end with the server's results exactly, never correct its own kart unless the server replaced
// one of its late commands, and need no repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "installlayout.h"
#include "net/messagecodec.h"
#include "net/raceclient.h"
#include "net/raceserver.h"
#include "net/simnetwork.h"
#include "net_toyrace.h"

namespace {

using namespace Net;

constexpr std::uint16_t PORT = 7;
constexpr std::uint64_t FINGERPRINT = 99;
constexpr std::uint64_t TICK_US = 1000;
// Far longer than any of these races takes.
constexpr std::uint64_t LIMIT_US = 600ull * 1000000;

struct Rig {
    explicit Rig(std::uint64_t seed, int players, int laps = 2, int rounds = 1) : network(seed) {
        ServerOptions options;
        options.players = players;
        // Two seconds: no start lights to show here.
        options.countdownSteps = 120;
        options.rounds = rounds;
        options.race.laps = static_cast<std::uint8_t>(laps);
        factory = std::make_shared<toyrace::ToyFactory>();
        server =
            std::make_unique<RaceServer>(options, network.listen(PORT), factory, FINGERPRINT, log);
    }
    RaceClient& join(const SimNetwork::Conditions& link, std::vector<std::string> names,
                     bool bot = true, std::uint64_t token = 0) {
        return join(link, link, std::move(names), bot, token);
    }
    RaceClient& join(const SimNetwork::Conditions& up, const SimNetwork::Conditions& down,
                     std::vector<std::string> names, bool bot, std::uint64_t token) {
        RaceClient::Options options;
        options.names = std::move(names);
        options.bot = bot;
        options.rejoinToken = token;
        options.assetFingerprint = FINGERPRINT;
        std::unique_ptr<Transport> transport = network.connect(PORT, up, down);
        links.push_back(transport.get());
        clients.push_back(std::make_unique<RaceClient>(options, std::move(transport), factory));
        return *clients.back();
    }
    // Runs the clock until `done` or the limit; each client updates every millisecond.
    bool runUntil(const std::function<bool()>& done, std::uint64_t limit = LIMIT_US) {
        for (std::uint64_t t = 0; t < limit; t += TICK_US) {
            network.advance(TICK_US);
            serverRunning = server->update(network.now()) && serverRunning;
            for (const auto& client : clients) client->update(network.now());
            if (done()) return true;
        }
        return false;
    }
    bool allFinished() const {
        for (const auto& client : clients) {
            if (client->state() != RaceClient::State::FINISHED) return false;
        }
        return !clients.empty();
    }

    SimNetwork network;
    std::shared_ptr<toyrace::ToyFactory> factory;
    std::ostringstream log;
    std::unique_ptr<RaceServer> server;
    std::vector<std::unique_ptr<RaceClient>> clients;
    // Each client's transport, to cut it off.
    std::vector<const Transport*> links;
    bool serverRunning = true;
};

void expectTheServersRace(const Rig& rig) {
    ASSERT_EQ(rig.server->ends().size(), 1u) << rig.log.str();
    for (const auto& client : rig.clients) {
        EXPECT_EQ(client->state(), RaceClient::State::FINISHED) << client->problem();
        EXPECT_EQ(client->serverResults(), rig.server->ends().front());
        EXPECT_EQ(client->ownResults(), rig.server->ends().front());
        EXPECT_EQ(client->stats().resyncs, 0u);
        EXPECT_EQ(client->stats().ownReplaced, 0u);
    }
    EXPECT_EQ(rig.server->stats().resyncs, 0u) << rig.log.str();
}

TEST(OnlineRace, ClientsAtAnyPingEndWithTheServersRaceBitForBit) {
    const struct {
        std::uint32_t roundTripMs, jitterMs;
        double loss;
    } links[] = {{0, 0, 0.0}, {50, 10, 0.02}, {150, 30, 0.05}, {300, 60, 0.05}};
    for (const auto& link : links) {
        SCOPED_TRACE(std::to_string(link.roundTripMs) + " ms");
        Rig rig(link.roundTripMs + 1, 3);
        const SimNetwork::Conditions c =
            SimNetwork::symmetric(link.roundTripMs, link.jitterMs, link.loss);
        for (int k = 0; k < 3; k++) rig.join(c, {"bot" + std::to_string(k)});
        ASSERT_TRUE(rig.runUntil([&] { return rig.allFinished(); })) << rig.log.str();
        expectTheServersRace(rig);
        // Each client ran ahead of its confirmations and so was corrected by them; its own kart,
        // driven by its own commands, never was.
        for (const auto& client : rig.clients) {
            if (link.roundTripMs > 0) {
                EXPECT_GT(client->stats().rollbacks, 0u);
            }
        }
        EXPECT_TRUE(rig.runUntil([&] { return !rig.serverRunning; }, 10000000)) << rig.log.str();
        EXPECT_EQ(rig.server->stats().replacedSteps, 0u);
    }
}

// Many races of two to eight players at 150 ms +/- 30 ms and 5 % loss: not one command late.
TEST(OnlineRace, ManyRacesAtTheIssuesConditionsNeedNoRepairAndReplaceNoCommand) {
    constexpr int RACES = 40;
    for (int race = 0; race < RACES; race++) {
        const int players = 2 + race % 7;
        SCOPED_TRACE("race " + std::to_string(race) + ", " + std::to_string(players) + " players");
        Rig rig(1000 + static_cast<std::uint64_t>(race), players, 1);
        const SimNetwork::Conditions c = SimNetwork::symmetric(150, 30, 0.05);
        for (int k = 0; k < players; k++) rig.join(c, {"p" + std::to_string(k)});
        ASSERT_TRUE(rig.runUntil([&] { return rig.allFinished(); })) << rig.log.str();
        expectTheServersRace(rig);
        EXPECT_EQ(rig.server->stats().replacedSteps, 0u);
    }
}

// The server sends each step's decisions in a few packets only, trusting the ones on their way;
// a client that lost all of them (here a third of what comes down is lost, so that happens
// every few seconds) is sent them again once they are overdue, and races on to the end.
TEST(OnlineRace, AClientWhoLostEveryCopyOfAStepIsSentItAgain) {
    Rig rig(31, 2, 1);
    const SimNetwork::Conditions good = SimNetwork::symmetric(150, 30, 0.05);
    const SimNetwork::Conditions lossy = SimNetwork::symmetric(150, 30, 0.35);
    rig.join(good, {"steady"});
    rig.join(good, lossy, {"lossy"}, true, 0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.allFinished(); })) << rig.log.str();
    expectTheServersRace(rig);
    const auto deepest = [](const RaceClient& client) {
        const std::vector<std::uint32_t>& depths = client.stats().rollbackDepths;
        return depths.empty() ? 0u : *std::max_element(depths.begin(), depths.end());
    };
    // Only what was lost went again, a round trip and more later (nine steps at 150 ms): the
    // lossy client's deepest rollback shows the wait, where copies in every packet would not.
    constexpr std::uint32_t ROUND_TRIP_STEPS = 9;
    EXPECT_GT(deepest(*rig.clients[1]), deepest(*rig.clients[0]) + ROUND_TRIP_STEPS);
}

TEST(OnlineRace, TwoPlayersOnOneMachineJoinAsTwoAndAWatcherSeesTheSameRace) {
    Rig rig(3, 3);
    const SimNetwork::Conditions c = SimNetwork::symmetric(100, 20, 0.03);
    RaceClient& pair = rig.join(c, {"ada", "bo"});
    rig.join(c, {"cy"});
    RaceClient& watcher = rig.join(c, {});
    ASSERT_TRUE(rig.runUntil([&] { return rig.allFinished(); })) << rig.log.str();
    EXPECT_EQ(pair.ownKarts().size(), 2u);
    EXPECT_TRUE(watcher.ownKarts().empty());
    expectTheServersRace(rig);
}

TEST(OnlineRace, TheSamePlayersRaceAgainRoundAfterRound) {
    Rig rig(21, 2, 1, 2);
    const SimNetwork::Conditions c = SimNetwork::symmetric(120, 20, 0.05);
    rig.join(c, {"ada"});
    rig.join(c, {"bo"});
    ASSERT_TRUE(rig.runUntil([&] { return !rig.serverRunning; })) << rig.log.str();
    ASSERT_EQ(rig.server->ends().size(), 2u);
    // The server's goodbye is on its way.
    ASSERT_TRUE(rig.runUntil(
        [&] { return rig.clients[0]->closing() && rig.clients[1]->closing(); }, 2000000));
    for (const auto& client : rig.clients) {
        EXPECT_EQ(client->state(), RaceClient::State::FINISHED) << client->problem();
        EXPECT_EQ(client->ownResults(), rig.server->ends().back());
        EXPECT_EQ(client->closing(), ClosingReason::RACE_OVER);
    }
    // No number of rounds: race after race until it is stopped.
    Rig forever(22, 1, 1, 0);
    forever.join(c, {"cy"});
    ASSERT_TRUE(forever.runUntil([&] { return forever.server->ends().size() == 3; }))
        << forever.log.str();
    EXPECT_TRUE(forever.serverRunning);
}

// Both ways back: a new client with the token (a game started again), and the same client
// reconnecting, which keeps its race's model (the screen keeps drawing the same world).
TEST(OnlineRace, AVanishedPlayersKartDrivesOnAndItsTokenTakesItBack) {
    for (const bool sameClient : {false, true}) {
        SCOPED_TRACE(sameClient ? "reconnected" : "a new client");
        Rig rig(5, 2, 3);
        const SimNetwork::Conditions c = SimNetwork::symmetric(80, 10, 0.02);
        RaceClient& stays = rig.join(c, {"stays"});
        RaceClient& leaves = rig.join(c, {"leaves"});
        ASSERT_TRUE(rig.runUntil([&] { return stays.step() > 600; })) << rig.log.str();
        const std::uint64_t token = leaves.rejoinToken();
        ASSERT_NE(token, 0u);
        const std::uint8_t kart = leaves.ownKarts().front();
        EXPECT_FALSE(stays.computerDrives(kart));
        rig.network.sever(*rig.links[1]);
        // Gone for five seconds: the server notices, the computer drives its kart.
        ASSERT_TRUE(rig.runUntil([&] { return stays.step() > 900; }));
        EXPECT_GT(rig.server->stats().computerSteps, 0u);
        EXPECT_TRUE(stays.computerDrives(kart));
        ASSERT_TRUE(rig.runUntil([&] { return leaves.state() == RaceClient::State::LOST; }));
        EXPECT_EQ(leaves.problem(), "the connection to the server was lost");
        EXPECT_FALSE(leaves.closing().has_value());
        EXPECT_NE(rig.log.str().find("server: left: leaves"), std::string::npos) << rig.log.str();
        // Back with its token, on a new connection: the race as it stands, then its own kart
        // again.
        const RaceModel* model = leaves.race();
        RaceClient* back = &leaves;
        if (sameClient) {
            leaves.reconnect(rig.network.connect(PORT, c, c));
        } else {
            back = &rig.join(c, {}, true, token);
        }
        ASSERT_TRUE(rig.runUntil([&] {
            return stays.state() == RaceClient::State::FINISHED &&
                   back->state() == RaceClient::State::FINISHED;
        })) << rig.log.str();
        EXPECT_NE(rig.log.str().find("server: back: leaves"), std::string::npos) << rig.log.str();
        EXPECT_EQ(back->ownKarts(), std::vector<std::uint8_t>{kart});
        EXPECT_FALSE(stays.computerDrives(kart));
        if (sameClient) {
            EXPECT_EQ(leaves.race(), model);
        }
        for (const RaceClient* client : {&stays, back}) {
            EXPECT_EQ(client->ownResults(), rig.server->ends().front());
            EXPECT_EQ(client->stats().resyncs, 0u);
        }
        EXPECT_EQ(stays.stats().ownReplaced, 0u);
    }
}

// A game started again at once comes back before the server has found its old connection
// gone: the token takes the seat from it, and the old connection is told why it ends.
TEST(OnlineRace, ATokenTakesItsSeatFromAConnectionNotYetGone) {
    Rig rig(6, 2, 2);
    const SimNetwork::Conditions c = SimNetwork::symmetric(60, 10, 0.0);
    rig.join(c, {"host"});
    rig.join(c, {"other"});
    ASSERT_TRUE(rig.runUntil([&] { return rig.clients[0]->step() > 200; })) << rig.log.str();
    // The one who hosts (the first greeted) comes back.
    RaceClient& host = rig.clients[0]->isHost() ? *rig.clients[0] : *rig.clients[1];
    ASSERT_TRUE(host.isHost());
    RaceClient& again = rig.join(c, {}, true, host.rejoinToken());
    ASSERT_TRUE(rig.runUntil([&] {
        return host.state() == RaceClient::State::LOST &&
               again.state() == RaceClient::State::RACING;
    })) << rig.log.str();
    EXPECT_EQ(host.closing(), ClosingReason::REPLACED);
    EXPECT_EQ(host.problem(), "this player has joined again from another connection");
    EXPECT_TRUE(rig.server->getLobby().isHost(again.clientId())) << "the host still hosts";
    EXPECT_NE(rig.log.str().find("has joined again on another connection"), std::string::npos)
        << rig.log.str();
    ASSERT_TRUE(rig.runUntil([&] { return again.state() == RaceClient::State::FINISHED; }))
        << rig.log.str();
    EXPECT_EQ(again.ownKarts(), host.ownKarts());
    EXPECT_EQ(again.ownResults(), rig.server->ends().front());
}

TEST(OnlineRace, AClientWhoseRaceDiffersIsRepairedFromTheServersSnapshot) {
    Rig rig(9, 2);
    const SimNetwork::Conditions c = SimNetwork::symmetric(60, 10, 0.0);
    RaceClient& damaged = rig.join(c, {"ada"});
    rig.join(c, {"bo"});
    ASSERT_TRUE(rig.runUntil([&] { return damaged.step() > 100; }));
    // The client's own race goes wrong for a few steps.
    toyrace::ToyRace* own = nullptr;
    for (toyrace::ToyRace* race : rig.factory->made) {
        if (race == damaged.race()) own = race;
    }
    ASSERT_NE(own, nullptr);
    own->skew(200, 210);
    ASSERT_TRUE(rig.runUntil([&] { return rig.allFinished(); })) << rig.log.str();
    EXPECT_EQ(damaged.stats().resyncs, 1u);
    EXPECT_EQ(rig.server->stats().resyncs, 1u);
    EXPECT_NE(rig.log.str().find("server: resynced ada: its race differed at step"),
              std::string::npos)
        << rig.log.str();
    for (const auto& client : rig.clients) {
        EXPECT_EQ(client->ownResults(), rig.server->ends().front());
    }
}

TEST(OnlineRace, APeerClaimingItsRaceDiffersGetsOneSnapshotEveryFiveSeconds) {
    Rig rig(19, 1, 3);
    const SimNetwork::Conditions c = SimNetwork::symmetric(40, 0, 0.0);
    RaceClient& player = rig.join(c, {"ada"});
    // A watcher of its own that claims, again and again, that every kept step differs.
    std::unique_ptr<Transport> liar = rig.network.connect(PORT, c, c);
    Hello hello;
    hello.gameVersion = InstallLayout::VERSION;
    hello.assetFingerprint = FINGERPRINT;
    liar->send(1, Channel::RELIABLE, MessageCodec::encode(hello));
    std::vector<TransportEvent> events;
    int snapshots = 0;
    ASSERT_TRUE(rig.runUntil([&] {
        events.clear();
        liar->service(events, 0);
        for (const TransportEvent& e : events) {
            if (e.kind == TransportEvent::Kind::RECEIVED &&
                e.data[0] == static_cast<char>(MessageType::SNAPSHOT)) {
                snapshots++;
            }
        }
        // Twenty times a second, well below the flood rate.
        const std::uint32_t step = rig.server->step() / 60 * 60;
        if (step > 0 && rig.network.now() % 50000 == 0) {
            liar->send(1, Channel::UNRELIABLE, MessageCodec::encode(Fingerprint{step, 1}));
        }
        return player.step() > 60 * 11;
    })) << rig.log.str();
    // Eleven seconds of race, two hundred claims: a snapshot at the first, then one every five
    // seconds at most.
    EXPECT_GE(snapshots, 2);
    EXPECT_LE(snapshots, 3);
    EXPECT_EQ(rig.server->stats().resyncs, static_cast<std::uint64_t>(snapshots));
    EXPECT_EQ(rig.log.str().find("server: cut off"), std::string::npos) << rig.log.str();
}

TEST(OnlineRace, ClientsOfAnotherBuildAreRefusedWithTheReason) {
    Rig rig(11, 2);
    const SimNetwork::Conditions c = SimNetwork::symmetric(40, 0, 0.0);
    RaceClient::Options other;
    other.names = {"old"};
    other.assetFingerprint = FINGERPRINT;
    other.gameVersion = "0.9.0";
    rig.clients.push_back(
        std::make_unique<RaceClient>(other, rig.network.connect(PORT, c, c), rig.factory));
    RaceClient& oldGame = *rig.clients.back();
    other.gameVersion.clear();
    other.assetFingerprint = FINGERPRINT + 1;
    rig.clients.push_back(
        std::make_unique<RaceClient>(other, rig.network.connect(PORT, c, c), rig.factory));
    RaceClient& otherCircuits = *rig.clients.back();
    ASSERT_TRUE(rig.runUntil(
        [&] {
            return oldGame.state() == RaceClient::State::REFUSED &&
                   otherCircuits.state() == RaceClient::State::REFUSED;
        },
        2000000));
    EXPECT_EQ(oldGame.problem(), std::string("the server runs another version of the game (") +
                                     InstallLayout::VERSION + ", this one 0.9.0)");
    EXPECT_EQ(otherCircuits.problem(), "the server's circuits or karts differ from this game's");
    EXPECT_EQ(oldGame.refusal(), RefusalReason::GAME_VERSION);
    EXPECT_EQ(otherCircuits.refusal(), RefusalReason::ASSETS);
    EXPECT_NE(rig.log.str().find("server: refused client 1: the server runs another version"),
              std::string::npos)
        << rig.log.str();
    // And a server with every seat taken.
    for (int k = 0; k < MAX_HUMAN_KARTS; k++) rig.join(c, {"p" + std::to_string(k)}, false);
    RaceClient& late = rig.join(c, {"late"}, false);
    ASSERT_TRUE(rig.runUntil([&] { return late.state() == RaceClient::State::REFUSED; }, 2000000));
    EXPECT_EQ(late.problem(), "the server has no seat left");
}

TEST(OnlineRace, AStoppedServerSendsItsClientsBackWithOneLine) {
    Rig rig(13, 2);
    const SimNetwork::Conditions c = SimNetwork::symmetric(100, 10, 0.05);
    RaceClient& a = rig.join(c, {"ada"});
    RaceClient& b = rig.join(c, {"bo"});
    ASSERT_TRUE(rig.runUntil([&] { return a.step() > 200; }));
    rig.server->stop();
    ASSERT_TRUE(rig.runUntil(
        [&] {
            return a.state() == RaceClient::State::LOST && b.state() == RaceClient::State::LOST;
        },
        5000000));
    EXPECT_EQ(a.problem(), "the server has stopped");
    EXPECT_EQ(a.closing(), ClosingReason::SERVER_STOPPED);
    EXPECT_FALSE(a.refusal().has_value());
    EXPECT_FALSE(rig.server->update(rig.network.now()));
}

TEST(OnlineRace, AFloodingPeerIsCutOffAndTheRaceGoesOn) {
    Rig rig(17, 1);
    const SimNetwork::Conditions c = SimNetwork::symmetric(40, 0, 0.0);
    RaceClient& player = rig.join(c, {"ada"});
    // A connection that never greets is dropped.
    std::unique_ptr<Transport> mute = rig.network.connect(PORT, c, c);
    // A watcher that greets properly, then sends twenty messages a millisecond.
    std::unique_ptr<Transport> flood = rig.network.connect(PORT, c, c);
    Hello hello;
    hello.gameVersion = InstallLayout::VERSION;
    hello.assetFingerprint = FINGERPRINT;
    flood->send(1, Channel::RELIABLE, MessageCodec::encode(hello));
    std::vector<TransportEvent> events;
    ASSERT_TRUE(rig.runUntil(
        [&] {
            events.clear();
            flood->service(events, 0);
            for (int k = 0; k < 20; k++)
                flood->send(1, Channel::UNRELIABLE, MessageCodec::encode(Ack{0}));
            return rig.log.str().find(
                       "server: cut off client 3: it sent more than the server takes") !=
                   std::string::npos;
        },
        5000000))
        << rig.log.str();
    ASSERT_TRUE(rig.runUntil([&] { return rig.allFinished(); })) << rig.log.str();
    EXPECT_EQ(player.ownResults(), rig.server->ends().front());
    EXPECT_EQ(rig.server->stats().packets.flooding, 1u);
    EXPECT_NE(rig.log.str().find("server: dropped client 2: it never said who it is"),
              std::string::npos)
        << rig.log.str();
}

}  // namespace
