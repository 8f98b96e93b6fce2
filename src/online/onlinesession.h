#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "net/hostlookup.h"
#include "net/raceclient.h"
#include "net/racemodel.h"
#include "net/serveraddress.h"
#include "net/serverthread.h"
#include "net/transport.h"

namespace Net {
class WorldModel;
}

// One online race as this machine takes part in it, from the menus' request to the results:
// the server hosted in a thread of the game (hosting), the name looked up, the connection, the
// lobby and the race of Net::RaceClient, and coming back to a race after a lost connection.
//
// - It never holds the game up: the lookup runs on a thread of its own, the connection is
//   given up after CONNECT_SECONDS without an answer, and update() only does what is due.
// - A connection lost while the race runs is tried again by itself, every RETRY_SECONDS for
//   REJOIN_SECONDS, with the token the server gave (the player takes their own kart back; the
//   computer drives it meanwhile). The token is kept in the preferences, saved at once, so a
//   game that was ended outright and started again with --join comes back the same way.
// - Anything that ends it early ends it with one short line for the player (problem()).
//
// It is pumped with a clock in microseconds (the game's real time; a test's simulated one).
class OnlineSession {
   public:
    enum class Purpose { HOST, JOIN, WATCH };
    enum class Phase { LOOKING_UP, CONNECTING, LOBBY, RACING, FINISHED, REJOINING, FAILED };

    static constexpr float CONNECT_SECONDS = 4.0f;
    static constexpr float REJOIN_SECONDS = 30.0f;
    static constexpr float RETRY_SECONDS = 1.0f;

    // What the session uses of the world outside, so that tests can stand in for it.
    struct Links {
        std::shared_ptr<Net::RaceFactory> factory;
        std::uint64_t assetFingerprint = 0;
        std::string gameVersion;  // empty: this build's
        // A client's transport to a numeric IPv4 address (ENet unless a test says otherwise).
        std::function<std::unique_ptr<Net::Transport>(const std::string& ipv4, std::uint16_t port,
                                                      std::string& problem)>
            connect;
        Net::HostLookup::Resolver resolver = Net::HostLookup::systemResolver;
        // Where the hosted server writes a line for each of its events, and the session the
        // results of its race (as rallora-sim writes them).
        std::ostream* serverLog = nullptr;
        // Keeps the preferences (the rejoin token) at once; nothing when empty.
        std::function<void()> keepPreferences;
        // The session's clock in microseconds (real time since the session began unless given).
        std::function<std::uint64_t()> clock;
    };

    struct Request {
        Purpose purpose = Purpose::HOST;
        std::vector<std::string> names;  // this machine's players; none to watch
        Net::ServerAddress server;       // joining or watching
        // Hosting: the port to listen on (0: any free one); taken, the system gives another.
        std::uint16_t hostPort = Net::DEFAULT_PORT;
    };

    OnlineSession(Request request, Links links);
    ~OnlineSession();
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;

    void update(std::uint64_t nowUs);
    // At the clock's reading now.
    void update();
    std::uint64_t nowUs() const;
    // Leaves the server (and stops the one hosted here).
    void leave();

    Phase phase() const { return current; }
    // FAILED: why, in one short line.
    const std::string& problem() const { return why; }
    // REJOINING: whole seconds left of trying.
    int rejoinSecondsLeft() const;
    const Request& request() const { return asked; }
    // The client, once connecting (null before, and after a failure before it existed).
    Net::RaceClient* client() { return raceClient.get(); }
    const Net::RaceClient* client() const { return raceClient.get(); }
    // The race to draw: the client's (the same for the whole race, while coming back too).
    const Net::RaceModel* race() const;
    // The game's race of it (null before the race, and in the tests' own races).
    Net::WorldModel* worldModel();
    // Hosting: the UDP port the server listens on (0 before it does).
    std::uint16_t hostedPort() const { return server ? server->port() : 0; }
    bool isHosting() const { return asked.purpose == Purpose::HOST; }

    // The key under which the preferences keep a server's rejoin token.
    static std::string tokenKey(const Net::ServerAddress& server);

   private:
    void startHosting();
    void startLookup();
    void followLookup();
    void connectTo(const std::string& ipv4, std::uint64_t token);
    void followClient();
    void welcomed();
    void keepToken(std::uint64_t token);
    void reportResults();
    void beginRejoin();
    void startRejoining();
    void tryAgain();
    void followRejoin();
    void fail(const std::string& line);

    Request asked;
    Links links;
    Phase current = Phase::LOOKING_UP;
    std::string why;
    std::uint64_t now = 0;
    std::unique_ptr<Net::ServerThread> server;
    std::unique_ptr<Net::HostLookup> lookup;
    std::unique_ptr<Net::RaceClient> raceClient;
    std::string serverIpv4;
    std::uint64_t connectStartedUs = 0;
    std::uint64_t token = 0;
    // The rejoin started from a token kept by an earlier game: when the server no longer knows
    // it, the join goes on without it.
    bool fromKeptToken = false;
    std::uint64_t lostAtUs = 0;
    std::uint64_t lastTryUs = 0;
};
