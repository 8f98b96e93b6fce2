#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/splitmix.h"
#include "shared/filedescriptor.h"

namespace Net {

// A small UDP relay on the loopback interface for tests over real sockets: clients send to the
// relay's port, it passes each datagram on to the server's port after a delay (with jitter) or
// drops it, and the server's answers come back the same way. Each client gets a socket of its
// own towards the server, so the server sees as many peers as there are clients.
//
// It talks to 127.0.0.1 only, on a port the system picks, and keeps at most MAX_CLIENTS clients
// and MAX_QUEUED datagrams in flight (more are dropped). Its thread stops with stop() or the
// destructor.
class UdpRelay {
   public:
    struct Conditions {
        std::uint32_t delayMs = 0;
        std::uint32_t jitterMs = 0;
        double loss = 0.0;
    };
    struct Counts {
        std::uint64_t relayed = 0;
        std::uint64_t dropped = 0;
    };

    static constexpr std::size_t MAX_CLIENTS = 64;
    static constexpr std::size_t MAX_QUEUED = 20000;
    static constexpr std::size_t LARGEST_DATAGRAM = 65536;

    UdpRelay(std::uint16_t serverPort, Conditions towardServer, Conditions towardClients,
             std::uint64_t seed);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // Binds the relay's port and starts its thread. False, with one line in `problem`, when no
    // socket can be had.
    bool start(std::string& problem);
    void stop();
    // The port clients send to.
    std::uint16_t port() const { return listenPort; }
    Counts counts() const;

   private:
    struct Datagram {
        std::uint64_t dueUs = 0;
        int socket = -1;
        std::uint16_t toPort = 0;
        std::string bytes;
    };
    struct Client {
        explicit Client(int socket) : upstream(socket) {}
        FileDescriptor upstream;
        std::uint16_t clientPort = 0;
    };

    void run();
    void receiveFromClients(std::uint64_t nowUs);
    void receiveFromServer(const Client& client, std::uint64_t nowUs);
    Client* clientFor(std::uint16_t clientPort);
    void schedule(std::uint64_t nowUs, const Conditions& conditions, int socket,
                  std::uint16_t toPort, std::string bytes);
    void sendDue(std::uint64_t nowUs);

    const std::uint16_t serverPort;
    const Conditions towardServer, towardClients;
    SplitMix random;
    std::unique_ptr<FileDescriptor> listener;
    std::uint16_t listenPort = 0;
    std::vector<std::unique_ptr<Client>> clients;
    std::multimap<std::uint64_t, Datagram> queue;
    std::atomic<bool> stopping{false};
    std::thread thread;
    mutable std::mutex countsMutex;
    Counts counted;
};

}  // namespace Net
