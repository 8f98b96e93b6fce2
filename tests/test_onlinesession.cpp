// An online session from the menus' request on: the name looked up, the connection, the lobby,
// what ends it early (each with one short line, always within five seconds), and coming back to
// a race after the connection was lost or the game was ended and started again. The server and
// the session meet on the in-process network on a simulated clock, with the tests' small race;
// hosting runs a real server thread on a free loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "installlayout.h"
#include "net/raceserver.h"
#include "net/simnetwork.h"
#include "net_toyrace.h"
#include "online/onlinesession.h"
#include "saved/preferences.h"

namespace {

using Net::RaceClient;
using Net::SimNetwork;
using Phase = OnlineSession::Phase;

constexpr std::uint16_t PORT = 4000;
constexpr std::uint64_t FINGERPRINT = 77;
constexpr std::uint64_t TICK_US = 1000;
constexpr std::uint64_t SECOND_US = 1000000;
constexpr std::uint16_t COUNTDOWN_STEPS = 60;

Net::ServerAddress address(const std::string& text) {
    Net::ServerAddress parsed;
    std::string problem;
    EXPECT_TRUE(Net::ServerAddress::parse(text, parsed, problem)) << text << ": " << problem;
    return parsed;
}

// A server on the simulated network, the sessions that meet it, and bots to fill it.
class SessionTest : public ::testing::Test {
   protected:
    void SetUp() override { Preferences::resetDefaults(); }
    void TearDown() override { Preferences::resetDefaults(); }

    void startServer(int players = 2, int laps = 1) {
        Net::ServerOptions options;
        options.players = players;
        options.race.laps = static_cast<std::uint8_t>(laps);
        // A short countdown: these races need no fly-over before the start.
        options.countdownSteps = COUNTDOWN_STEPS;
        server = std::make_unique<Net::RaceServer>(options, network.listen(PORT), factory,
                                                   FINGERPRINT, log);
    }
    OnlineSession::Links links() {
        OnlineSession::Links made;
        made.factory = factory;
        made.assetFingerprint = FINGERPRINT;
        made.connect = [this](const std::string& ipv4, std::uint16_t port, std::string&) {
            connectedTo.push_back(ipv4);
            std::unique_ptr<Net::Transport> transport = network.connect(port, link, link);
            transports.push_back(transport.get());
            return transport;
        };
        made.resolver = [](const std::string& host) {
            if (host == "host.example") return Net::HostLookup::Answer{true, "10.0.0.1", ""};
            return Net::HostLookup::Answer{false, "", "no machine has that name"};
        };
        made.keepPreferences = [this] { kept++; };
        return made;
    }
    std::unique_ptr<OnlineSession> session(OnlineSession::Purpose purpose,
                                           std::vector<std::string> names,
                                           const std::string& server = "host.example:4000") {
        OnlineSession::Request request;
        request.purpose = purpose;
        request.names = std::move(names);
        request.server = address(server);
        return std::make_unique<OnlineSession>(request, links());
    }
    RaceClient& bot(const std::string& name) {
        RaceClient::Options options;
        options.names = {name};
        options.bot = true;
        options.assetFingerprint = FINGERPRINT;
        bots.push_back(
            std::make_unique<RaceClient>(options, network.connect(PORT, link, link), factory));
        return *bots.back();
    }
    // Runs the simulated clock until `done`, for at most `limitUs`; the sessions' lookups run
    // on threads of their own, so a millisecond of real time passes with each simulated tick
    // while any looks up.
    bool runUntil(const std::vector<OnlineSession*>& sessions, const std::function<bool()>& done,
                  std::uint64_t limitUs) {
        for (std::uint64_t t = 0; t < limitUs; t += TICK_US) {
            network.advance(TICK_US);
            if (server) server->update(network.now());
            for (const auto& b : bots) b->update(network.now());
            for (OnlineSession* s : sessions) {
                if (s->phase() == Phase::LOOKING_UP) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                s->update(network.now());
            }
            if (done()) return true;
        }
        return false;
    }
    bool runUntilPhase(OnlineSession& s, Phase phase, std::uint64_t limitUs = 5 * SECOND_US) {
        return runUntil(
            {&s}, [&] { return s.phase() == phase; }, limitUs);
    }
    // How long, on the simulated clock, a session takes to fail.
    std::uint64_t timeToFail(OnlineSession& s) {
        const std::uint64_t start = network.now();
        runUntilPhase(s, Phase::FAILED, 10 * SECOND_US);
        return network.now() - start;
    }

    SimNetwork network{11};
    SimNetwork::Conditions link = SimNetwork::symmetric(40, 5, 0.0);
    std::shared_ptr<toyrace::ToyFactory> factory = std::make_shared<toyrace::ToyFactory>();
    std::ostringstream log;
    std::unique_ptr<Net::RaceServer> server;
    std::vector<std::unique_ptr<RaceClient>> bots;
    std::vector<const Net::Transport*> transports;
    std::vector<std::string> connectedTo;
    int kept = 0;
};

TEST_F(SessionTest, JoiningLooksTheNameUpConnectsAndKeepsTheTokenForTheRace) {
    startServer();
    auto joining = session(OnlineSession::Purpose::JOIN, {"Tumbo"});
    EXPECT_EQ(joining->phase(), Phase::LOOKING_UP);
    ASSERT_TRUE(runUntil(
        {joining.get()},
        [&] {
            return joining->phase() == Phase::LOBBY && !joining->client()->lobby().seats.empty();
        },
        5 * SECOND_US))
        << joining->problem();
    EXPECT_EQ(connectedTo, std::vector<std::string>{"10.0.0.1"});
    ASSERT_EQ(joining->client()->lobby().seats.size(), 1u);
    EXPECT_EQ(joining->client()->lobby().seats[0].name, "Tumbo");
    EXPECT_NE(Preferences::getRejoinToken("host.example:4000"), 0u);
    EXPECT_EQ(Preferences::getRejoinToken("host.example:4000"), joining->client()->rejoinToken());
    EXPECT_GE(kept, 1);
    EXPECT_EQ(Preferences::getRecentServers(), std::vector<std::string>{"host.example:4000"});

    // Leaving forgets the race: nothing to come back to.
    joining->leave();
    EXPECT_EQ(Preferences::getRejoinToken("host.example:4000"), 0u);
}

TEST_F(SessionTest, WhatEndsAJoinEarlyIsOneLineWithinFiveSeconds) {
    startServer();
    const struct {
        const char* what;
        std::function<std::unique_ptr<OnlineSession>()> make;
        std::string line;
    } cases[] = {
        {"a name no machine has",
         [&] { return session(OnlineSession::Purpose::JOIN, {"a"}, "nowhere.example"); },
         "no machine has that name"},
        {"the reserved domain",
         [&] { return session(OnlineSession::Purpose::JOIN, {"a"}, "nowhere.invalid"); },
         "no machine has that name"},
        {"an ipv6 address",
         [&] { return session(OnlineSession::Purpose::JOIN, {"a"}, "[::1]:4000"); },
         "servers by ipv4 only"},
        {"a server that never answers",
         [&] { return session(OnlineSession::Purpose::JOIN, {"a"}, "host.example:4001"); },
         "the server does not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = c.make();
        const std::uint64_t took = timeToFail(*s);
        EXPECT_EQ(s->phase(), Phase::FAILED);
        EXPECT_EQ(s->problem(), c.line);
        EXPECT_LT(took, 5 * SECOND_US);
    }
    EXPECT_TRUE(Preferences::getRecentServers().empty()) << "a server never reached is not kept";
}

TEST_F(SessionTest, AServerOfAnotherVersionOrAFullOneRefusesInOneLine) {
    startServer(8);
    OnlineSession::Links older = links();
    older.gameVersion = "0.9.0";
    OnlineSession::Request request;
    request.purpose = OnlineSession::Purpose::JOIN;
    request.names = {"old"};
    request.server = address("host.example:4000");
    OnlineSession another(request, older);
    EXPECT_LT(timeToFail(another), 5 * SECOND_US);
    EXPECT_EQ(another.problem(), "the server runs another version of the game (" +
                                     std::string(InstallLayout::VERSION) + ", this one 0.9.0)");

    // Eight seats taken by four pairs of players: no ninth.
    for (int k = 0; k < 4; k++) {
        RaceClient::Options options;
        options.names = {"p" + std::to_string(2 * k), "p" + std::to_string(2 * k + 1)};
        options.assetFingerprint = FINGERPRINT;
        bots.push_back(
            std::make_unique<RaceClient>(options, network.connect(PORT, link, link), factory));
    }
    ASSERT_TRUE(runUntil(
        {}, [&] { return server->getLobby().state().seats.size() == 8; }, 2 * SECOND_US));
    auto ninth = session(OnlineSession::Purpose::JOIN, {"ninth"});
    EXPECT_LT(timeToFail(*ninth), 5 * SECOND_US);
    EXPECT_EQ(ninth->problem(), Net::describe(Net::RefusalReason::FULL)) << log.str();
    // A watcher takes no seat.
    auto watching = session(OnlineSession::Purpose::WATCH, {});
    EXPECT_TRUE(runUntilPhase(*watching, Phase::LOBBY)) << watching->problem();
}

TEST_F(SessionTest, ALostConnectionIsTriedAgainAndThePlayerDrivesTheirKartAgain) {
    startServer(2, 3);
    bot("bot");
    auto racing = session(OnlineSession::Purpose::JOIN, {"Tumbo"});
    ASSERT_TRUE(runUntilPhase(*racing, Phase::LOBBY));
    racing->client()->choose(0, 5, true);
    ASSERT_TRUE(runUntilPhase(*racing, Phase::RACING, 10 * SECOND_US)) << log.str();
    ASSERT_TRUE(runUntil(
        {racing.get()}, [&] { return racing->client()->step() > 300; }, 10 * SECOND_US));
    const std::vector<std::uint8_t> kart = racing->client()->ownKarts();

    // The machine vanishes from the network: the server drives its kart by the computer, the
    // session says it tries again.
    network.sever(*transports.back());
    ASSERT_TRUE(runUntilPhase(*racing, Phase::REJOINING, 10 * SECOND_US)) << log.str();
    EXPECT_GT(racing->rejoinSecondsLeft(), 25);
    EXPECT_LE(racing->rejoinSecondsLeft(), 30);
    EXPECT_NE(racing->race(), nullptr) << "the race stays on the screen";
    ASSERT_TRUE(runUntilPhase(*racing, Phase::RACING, 10 * SECOND_US)) << log.str();
    EXPECT_EQ(racing->client()->ownKarts(), kart);
    EXPECT_NE(log.str().find("back: Tumbo"), std::string::npos) << log.str();
    EXPECT_GT(server->stats().computerSteps, 0u);
    ASSERT_TRUE(runUntilPhase(*racing, Phase::FINISHED, 120 * SECOND_US)) << log.str();
    EXPECT_EQ(racing->client()->serverResults(), server->ends().front());
    EXPECT_EQ(Preferences::getRejoinToken("host.example:4000"), 0u) << "the race is over";
}

TEST_F(SessionTest, AGameStartedAgainComesBackWithTheKeptToken) {
    startServer(2, 3);
    bot("bot");
    auto first = session(OnlineSession::Purpose::JOIN, {"Tumbo"});
    ASSERT_TRUE(runUntilPhase(*first, Phase::LOBBY));
    first->client()->choose(0, 2, true);
    ASSERT_TRUE(runUntilPhase(*first, Phase::RACING, 10 * SECOND_US));
    const std::vector<std::uint8_t> kart = first->client()->ownKarts();
    // The game is ended outright: nothing more is sent, the token stays kept.
    network.sever(*transports.back());
    first.reset();
    ASSERT_NE(Preferences::getRejoinToken("host.example:4000"), 0u);

    // Started again at once, while the server still counts the old connection as there.
    auto again = session(OnlineSession::Purpose::JOIN, {"Tumbo"});
    ASSERT_TRUE(runUntilPhase(*again, Phase::REJOINING));
    ASSERT_TRUE(runUntilPhase(*again, Phase::RACING, 10 * SECOND_US)) << again->problem();
    EXPECT_EQ(again->client()->ownKarts(), kart);

    // A token the server does not know is dropped and the join goes on without it: here into
    // a race under way, which only lets a newcomer watch.
    Preferences::setRejoin("host.example:4000", 12345);
    auto stale = session(OnlineSession::Purpose::JOIN, {"Nella"});
    EXPECT_LT(timeToFail(*stale), 10 * SECOND_US);
    EXPECT_EQ(stale->problem(), Net::describe(Net::RefusalReason::RACE_RUNNING));
    EXPECT_EQ(Preferences::getRejoinToken("host.example:4000"), 0u);
}

// Hosting: the server in a thread of the game on a real loopback port, and the host's own
// client in its lobby.
TEST(OnlineSessionHosting, TheHostedServerListensAndItsHostIsInItsLobby) {
    Preferences::resetDefaults();
    OnlineSession::Links links;
    links.factory = std::make_shared<toyrace::ToyFactory>();
    links.assetFingerprint = FINGERPRINT;
    std::ostringstream serverLog;
    links.serverLog = &serverLog;
    OnlineSession::Request request;
    request.purpose = OnlineSession::Purpose::HOST;
    request.names = {"Host"};
    request.hostPort = 0;  // any free port: other tests run beside this one
    OnlineSession hosting(request, links);
    ASSERT_NE(hosting.phase(), Phase::FAILED) << hosting.problem();
    EXPECT_NE(hosting.hostedPort(), 0u);
    const auto start = std::chrono::steady_clock::now();
    while (hosting.phase() != Phase::LOBBY && hosting.phase() != Phase::FAILED &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        hosting.update(
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count()));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(hosting.phase(), Phase::LOBBY) << hosting.problem() << serverLog.str();
    EXPECT_TRUE(hosting.client()->isHost());
    hosting.leave();
    EXPECT_NE(serverLog.str().find("joined: Host"), std::string::npos) << serverLog.str();
}

}  // namespace
