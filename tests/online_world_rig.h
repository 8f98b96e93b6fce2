#pragma once

// One whole online race of the game's own race: a server and its bots in one process on the
// network simulator, run on its simulated clock, and what the race showed. The tests run a few,
// `make online-soak` runs two hundred, the benchmarks take their figures from them.
//
// A race is sound when every client ends with the server's results to the step and its lines
// to the character, none needed a repair, and no command of a client was late and replaced.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/raceclient.h"
#include "net/raceserver.h"
#include "net/simnetwork.h"
#include "net/worldmodel.h"

namespace OnlineRig {

struct Race {
    int circuit = 0;
    int players = 2;
    int laps = 1;
    int cc = 1;
    std::uint64_t seed = 1;
    std::uint32_t roundTripMs = 150;
    std::uint32_t jitterMs = 30;
    double loss = 0.05;

    std::string describe() const {
        std::ostringstream out;
        out << "circuit " << circuit << ", " << players << " players, " << laps << " laps, cc "
            << cc << ", seed " << seed << ", " << roundTripMs << " +/- " << jitterMs << " ms, "
            << loss * 100 << " % loss";
        return out.str();
    }
};

struct Figures {
    bool finished = false;
    // Empty when the race was sound, else what went wrong, one line each.
    std::string faults;
    std::uint32_t lastStep = 0;
    int clients = 0;
    // Added up over the clients.
    std::uint64_t stepsRun = 0;
    std::uint64_t rollbacks = 0;
    std::uint64_t ownCorrections = 0;
    std::uint64_t ownReplaced = 0;
    std::uint64_t resyncs = 0;
    std::vector<std::uint32_t> depths;
    std::uint64_t longestRollbackNs = 0;
    std::uint64_t bytesUp = 0;    // every client's, sent
    std::uint64_t bytesDown = 0;  // every client's, received
    std::uint64_t serverBytesSent = 0;
    double wallSeconds = 0.0;
    double serverSeconds = 0.0;

    // The race's length in seconds of race, from its first step to its last.
    double raceSeconds() const { return lastStep / 60.0; }
};

// A short countdown: bots need no start lights.
constexpr std::uint16_t COUNTDOWN_STEPS = 120;
constexpr std::uint64_t TICK_US = 1000;
constexpr std::uint16_t PORT = 3;
constexpr std::uint64_t FINGERPRINT = 11;

struct Rig {
    Rig(const Race& race, std::shared_ptr<Net::WorldFactory> factory)
        : network(race.seed), factory(std::move(factory)) {
        Net::ServerOptions options;
        options.players = race.players;
        options.race = Net::LobbySettings{static_cast<std::uint8_t>(race.circuit),
                                          static_cast<std::uint8_t>(race.cc),
                                          static_cast<std::uint8_t>(race.laps)};
        options.countdownSteps = COUNTDOWN_STEPS;
        server = std::make_unique<Net::RaceServer>(options, network.listen(PORT), this->factory,
                                                   FINGERPRINT, log);
        link = Net::SimNetwork::symmetric(race.roundTripMs, race.jitterMs, race.loss);
        for (int k = 0; k < race.players; k++) join("bot" + std::to_string(k));
    }
    Net::RaceClient& join(const std::string& name, std::uint64_t token = 0) {
        Net::RaceClient::Options options;
        if (!name.empty()) options.names = {name};
        options.bot = true;
        options.rejoinToken = token;
        options.assetFingerprint = FINGERPRINT;
        std::unique_ptr<Net::Transport> transport = network.connect(PORT, link, link);
        links.push_back(transport.get());
        clients.push_back(
            std::make_unique<Net::RaceClient>(options, std::move(transport), factory));
        return *clients.back();
    }
    // The clock runs on, a millisecond at a time, until `done` or `limitUs` of simulated time.
    template <typename Done>
    bool runUntil(Done done, std::uint64_t limitUs) {
        for (std::uint64_t t = 0; t < limitUs; t += TICK_US) {
            network.advance(TICK_US);
            const auto serverStarted = std::chrono::steady_clock::now();
            server->update(network.now());
            serverSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                           serverStarted)
                                 .count();
            for (const auto& client : clients) client->update(network.now());
            if (done()) return true;
        }
        return false;
    }
    bool allFinished() const {
        for (const auto& client : clients) {
            if (client->state() != Net::RaceClient::State::FINISHED) return false;
        }
        return true;
    }

    Net::SimNetwork network;
    std::shared_ptr<Net::WorldFactory> factory;
    Net::SimNetwork::Conditions link;
    std::ostringstream log;
    std::unique_ptr<Net::RaceServer> server;
    std::vector<std::unique_ptr<Net::RaceClient>> clients;
    std::vector<const Net::Transport*> links;
    // Time spent in the server's updates: what hosting the race costs a core.
    double serverSeconds = 0.0;
};

// Whether every client that is to hold the race ended with the server's; the faults, one line
// each.
inline std::string faultsOf(const Rig& rig, const std::vector<const Net::RaceClient*>& clients) {
    std::ostringstream out;
    if (rig.server->ends().size() != 1) {
        out << "the server ended " << rig.server->ends().size() << " races\n";
        return out.str();
    }
    const Net::RaceEnd& end = rig.server->ends().front();
    for (const Net::RaceClient* client : clients) {
        const std::string who = "client " + std::to_string(client->clientId()) + ": ";
        if (client->state() != Net::RaceClient::State::FINISHED) {
            out << who << "not finished (" << client->problem() << ")\n";
            continue;
        }
        if (!(client->ownResults() == end)) out << who << "its results differ\n";
        if (!(client->serverResults() == end)) out << who << "was told other results\n";
        if (client->resultLines() != rig.server->results().front()) {
            out << who << "its lines differ\n";
        }
        if (client->stats().resyncs != 0) out << who << client->stats().resyncs << " repairs\n";
        if (client->stats().ownReplaced != 0) {
            out << who << client->stats().ownReplaced << " own commands replaced\n";
        }
    }
    const Net::RaceServer::Stats server = rig.server->stats();
    if (server.resyncs != 0) out << "server: " << server.resyncs << " repairs\n";
    if (server.replacedSteps != 0) out << "server: " << server.replacedSteps << " late steps\n";
    return out.str();
}

inline Figures figuresOf(const Rig& rig) {
    Figures figures;
    figures.finished = rig.allFinished();
    if (!rig.server->ends().empty()) figures.lastStep = rig.server->ends().front().lastStep;
    for (const auto& client : rig.clients) {
        const Net::RaceClient::Stats& stats = client->stats();
        figures.clients++;
        figures.stepsRun += stats.stepsRun;
        figures.rollbacks += stats.rollbacks;
        figures.ownCorrections += stats.ownCorrections;
        figures.ownReplaced += stats.ownReplaced;
        figures.resyncs += stats.resyncs;
        figures.depths.insert(figures.depths.end(), stats.rollbackDepths.begin(),
                              stats.rollbackDepths.end());
        figures.longestRollbackNs = std::max(figures.longestRollbackNs, stats.longestRollbackNs);
        figures.bytesUp += client->traffic().bytesSent;
        figures.bytesDown += client->traffic().bytesReceived;
    }
    figures.serverBytesSent = rig.server->traffic().bytesSent;
    figures.serverSeconds = rig.serverSeconds;
    return figures;
}

// A whole race; far more simulated time than any race of these laps needs.
inline Figures run(const Race& race, const std::shared_ptr<Net::WorldFactory>& factory) {
    const auto started = std::chrono::steady_clock::now();
    Rig rig(race, factory);
    const std::uint64_t limitUs = (60ull + 120ull * static_cast<std::uint64_t>(race.laps)) * 1000000;
    rig.runUntil([&] { return rig.allFinished(); }, limitUs);
    Figures figures = figuresOf(rig);
    std::vector<const Net::RaceClient*> clients;
    for (const auto& client : rig.clients) clients.push_back(client.get());
    figures.faults = faultsOf(rig, clients);
    if (!figures.faults.empty()) figures.faults += rig.log.str();
    figures.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return figures;
}

// The depth below which `share` of the rollbacks lie (0.5: the median), 0 for none.
inline std::uint32_t depthAt(std::vector<std::uint32_t> depths, double share) {
    if (depths.empty()) return 0;
    std::sort(depths.begin(), depths.end());
    const std::size_t k = std::min(depths.size() - 1, static_cast<std::size_t>(share * depths.size()));
    return depths[k];
}

}  // namespace OnlineRig
