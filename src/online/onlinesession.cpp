#include "online/onlinesession.h"

#include <chrono>
#include <iostream>
#include <utility>

#include "net/enettransport.h"
#include "net/worldmodel.h"
#include "saved/preferences.h"

namespace {

constexpr std::uint64_t MICROSECONDS = 1000000;
constexpr std::uint64_t NOT_TIMED = ~std::uint64_t{0};
const char* const LOOPBACK = "127.0.0.1";
const char* const NO_IPV6 = "servers by ipv4 only";
const char* const NO_ANSWER = "the server does not answer";
const char* const NO_WAY_BACK = "no way back to the race";

std::uint64_t microseconds(float seconds) {
    return static_cast<std::uint64_t>(seconds * static_cast<float>(MICROSECONDS));
}

std::unique_ptr<Net::Transport> enetConnect(const std::string& ipv4, std::uint16_t port,
                                            std::string& problem) {
    return Net::EnetTransport::connect(ipv4, port, problem);
}

}  // namespace

OnlineSession::OnlineSession(Request request, Links givenLinks)
    : asked(std::move(request)), links(std::move(givenLinks)) {
    if (!links.connect) links.connect = enetConnect;
    if (!links.clock) {
        const auto start = std::chrono::steady_clock::now();
        links.clock = [start] {
            return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count());
        };
    }
    if (!links.serverLog) links.serverLog = &std::cerr;
    if (asked.purpose == Purpose::HOST) {
        startHosting();
    } else if (asked.server.ipv6) {
        fail(NO_IPV6);
    } else {
        startLookup();
    }
}

OnlineSession::~OnlineSession() {
    // The hosted server tells its clients it stops and its thread is joined.
    server.reset();
}

std::string OnlineSession::tokenKey(const Net::ServerAddress& server) { return server.text(); }

int OnlineSession::rejoinSecondsLeft() const {
    if (current != Phase::REJOINING) return 0;
    const std::uint64_t limit = lostAtUs + microseconds(REJOIN_SECONDS);
    return now >= limit ? 0 : static_cast<int>((limit - now + MICROSECONDS - 1) / MICROSECONDS);
}

void OnlineSession::startHosting() {
    Net::ServerOptions options;
    options.port = asked.hostPort;
    options.hostStarts = true;
    options.players = 1;
    std::string problem;
    for (const std::uint16_t port : {asked.hostPort, std::uint16_t{0}}) {
        options.port = port;
        server = std::make_unique<Net::ServerThread>(options, links.factory, links.assetFingerprint,
                                                     *links.serverLog);
        if (server->start(problem)) break;
        server.reset();
        // Another program has the port: any free one will do, the lobby shows which.
        if (port == 0) break;
    }
    if (!server) {
        fail(problem);
        return;
    }
    connectTo(LOOPBACK, 0);
}

void OnlineSession::startLookup() {
    current = Phase::LOOKING_UP;
    lookup = std::make_unique<Net::HostLookup>(asked.server.host, links.resolver);
}

void OnlineSession::followLookup() {
    const Net::HostLookup::Status status = lookup->poll();
    if (status == Net::HostLookup::Status::PENDING) return;
    if (status != Net::HostLookup::Status::FOUND) {
        fail(lookup->problem());
        return;
    }
    serverIpv4 = lookup->address();
    const bool playing = !asked.names.empty();
    const std::uint64_t kept = playing ? Preferences::getRejoinToken(tokenKey(asked.server)) : 0;
    if (kept == 0) {
        connectTo(serverIpv4, 0);
        return;
    }
    // This machine's players left a race on this server unfinished: back into their karts.
    fromKeptToken = true;
    token = kept;
    startRejoining();
}

void OnlineSession::connectTo(const std::string& ipv4, std::uint64_t withToken) {
    std::string problem;
    const std::uint16_t port = asked.purpose == Purpose::HOST ? hostedPort() : asked.server.port;
    std::unique_ptr<Net::Transport> transport = links.connect(ipv4, port, problem);
    if (!transport) {
        fail(problem);
        return;
    }
    Net::RaceClient::Options options;
    options.names = asked.names;
    options.rejoinToken = withToken;
    options.assetFingerprint = links.assetFingerprint;
    options.gameVersion = links.gameVersion;
    raceClient = std::make_unique<Net::RaceClient>(options, std::move(transport), links.factory);
    // Timed from the next update: the session may be made before its clock's first reading.
    connectStartedUs = NOT_TIMED;
    if (current != Phase::REJOINING) current = Phase::CONNECTING;
}

void OnlineSession::update() { update(links.clock()); }

std::uint64_t OnlineSession::nowUs() const { return links.clock(); }

void OnlineSession::update(std::uint64_t nowUs) {
    now = nowUs;
    switch (current) {
        case Phase::LOOKING_UP:
            if (lookup) followLookup();
            return;
        case Phase::CONNECTING:
        case Phase::LOBBY:
        case Phase::RACING:
        case Phase::REJOINING:
            followClient();
            return;
        case Phase::FINISHED:
            // The results are drawn from the race; the connection is left to end.
            if (raceClient) raceClient->update(now);
            return;
        case Phase::FAILED:
            return;
    }
}

void OnlineSession::followClient() {
    if (!raceClient) return;
    if (connectStartedUs == NOT_TIMED) connectStartedUs = now;
    raceClient->update(now);
    using State = Net::RaceClient::State;
    switch (raceClient->state()) {
        case State::CONNECTING:
            if (now - connectStartedUs > microseconds(CONNECT_SECONDS)) {
                if (current == Phase::REJOINING) {
                    followRejoin();
                } else {
                    raceClient->leave();
                    fail(NO_ANSWER);
                }
            } else if (current == Phase::REJOINING) {
                followRejoin();
            }
            return;
        case State::LOBBY:
            if (current == Phase::CONNECTING) {
                welcomed();
                current = Phase::LOBBY;
            }
            if (current == Phase::REJOINING) followRejoin();
            return;
        case State::RACING:
            if (current == Phase::CONNECTING) welcomed();
            current = Phase::RACING;
            return;
        case State::FINISHED:
            reportResults();
            current = Phase::FINISHED;
            keepToken(0);
            return;
        case State::REFUSED:
            if (current == Phase::REJOINING) {
                followRejoin();
            } else {
                fail(raceClient->problem());
            }
            return;
        case State::LOST:
            // A server that ended the connection on purpose has nothing to come back to.
            if (current == Phase::RACING && !raceClient->closing()) {
                beginRejoin();
            } else if (current == Phase::REJOINING) {
                followRejoin();
            } else {
                fail(raceClient->problem());
            }
            return;
    }
}

// The same client greets the server again: its race stays the one on the screens, put where
// the server is by the snapshot it sends.
void OnlineSession::beginRejoin() {
    token = raceClient->rejoinToken();
    if (serverIpv4.empty()) serverIpv4 = LOOPBACK;
    current = Phase::REJOINING;
    lostAtUs = now;
    tryAgain();
}

// A game started again with a kept token: in by the token, as after a lost connection.
void OnlineSession::startRejoining() {
    current = Phase::REJOINING;
    lostAtUs = now;
    connectTo(serverIpv4, token);
    lastTryUs = now;
}

void OnlineSession::tryAgain() {
    lastTryUs = now;
    std::string problem;
    const std::uint16_t port = asked.purpose == Purpose::HOST ? hostedPort() : asked.server.port;
    std::unique_ptr<Net::Transport> transport = links.connect(serverIpv4, port, problem);
    if (transport) raceClient->reconnect(std::move(transport));
}

const Net::RaceModel* OnlineSession::race() const {
    return raceClient ? raceClient->race() : nullptr;
}

Net::WorldModel* OnlineSession::worldModel() {
    return raceClient ? dynamic_cast<Net::WorldModel*>(raceClient->race()) : nullptr;
}

// A new try every RETRY_SECONDS while the last one has not come through, until the time is up.
// A token the server does not know belongs to a race that is over (the server hands a seat to
// its token at once, even from a connection it still counts as there): a kept one is dropped
// for a fresh join, a lost race's ends the session.
void OnlineSession::followRejoin() {
    using State = Net::RaceClient::State;
    const State state = raceClient->state();
    const bool unknownToken =
        state == State::REFUSED && raceClient->refusal() == Net::RefusalReason::UNKNOWN_TOKEN;
    if (unknownToken && fromKeptToken) {
        fromKeptToken = false;
        keepToken(0);
        current = Phase::CONNECTING;
        connectTo(serverIpv4, 0);
        return;
    }
    if (now - lostAtUs > microseconds(REJOIN_SECONDS) || unknownToken) {
        raceClient->leave();
        keepToken(0);
        fail(NO_WAY_BACK);
        return;
    }
    if (state == State::REFUSED) {
        fail(raceClient->problem());
        return;
    }
    const bool stuck = state == State::LOST || state == State::CONNECTING;
    if (stuck && now - lastTryUs >= microseconds(RETRY_SECONDS)) tryAgain();
}

// In: the server joins the list of those used last, and the token is kept to come back with.
void OnlineSession::welcomed() {
    if (asked.purpose != Purpose::HOST) Preferences::rememberServer(asked.server.text());
    keepToken(raceClient->rejoinToken());
    if (asked.purpose == Purpose::WATCH && links.keepPreferences) links.keepPreferences();
}

void OnlineSession::keepToken(std::uint64_t given) {
    token = given;
    // Watchers have no seat to come back to; a host's race ends with its game.
    if (asked.purpose != Purpose::JOIN) return;
    Preferences::setRejoin(tokenKey(asked.server), given);
    if (links.keepPreferences) links.keepPreferences();
}

// The race as this machine ran it, to be compared with the server's and the other players'; the
// server's word stands when they differ (a fault worth a line of its own).
void OnlineSession::reportResults() {
    std::ostream& log = *links.serverLog;
    if (!(raceClient->ownResults() == raceClient->serverResults())) {
        log << "online: this machine's race ended otherwise than the server's" << std::endl;
    }
    log << "online: the race's results:\n" << raceClient->resultLines() << std::flush;
}

void OnlineSession::leave() {
    if (raceClient) raceClient->leave();
    if (server) server->stop();
    if (current != Phase::FAILED) keepToken(0);
}

void OnlineSession::fail(const std::string& line) {
    why = line;
    current = Phase::FAILED;
}
