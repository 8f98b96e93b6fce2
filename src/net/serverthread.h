#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "net/racemodel.h"
#include "net/serveroptions.h"

namespace Net {

// A race server at real time over UDP, in a thread of its own: the game hosting a race from its
// menus, or rallora-server. start() binds the port (or says in one line why it cannot); the
// server then runs until its races are over or stop() is called, from any thread: the clients
// are told, what is queued for them is sent (for at most LINGER_MS), and the thread ends.
class ServerThread {
   public:
    ServerThread(ServerOptions options, std::shared_ptr<RaceFactory> factory,
                 std::uint64_t assetFingerprint, std::ostream& log);
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    bool start(std::string& problem);
    // The UDP port it listens on (the one asked for, or the one the system gave for 0).
    std::uint16_t port() const { return boundPort; }
    bool running() const { return !finished; }
    // Asks it to stop and waits until it has.
    void stop();
    // Waits until it ends by itself (every race run).
    void wait();
    // Each race's results, as rallora-sim prints them (once the thread has ended).
    std::vector<std::string> results() const;

    // Time between two turns of the server: far below a step, so no command waits long.
    static constexpr int TURN_MS = 1;
    static constexpr int LINGER_MS = 1000;

   private:
    void run();

    ServerOptions options;
    std::shared_ptr<RaceFactory> factory;
    std::uint64_t assetFingerprint;
    std::ostream& log;
    std::unique_ptr<class RaceServer> server;
    std::uint16_t boundPort = 0;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> finished{true};
    std::thread thread;
    mutable std::mutex resultsMutex;
    std::vector<std::string> raceResults;
};

}  // namespace Net
