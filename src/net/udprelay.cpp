/*
 * Forwards UDP datagrams between local clients and a server on one thread, holding each in a queue
 * ordered by its due time. start opens the listening socket and launches run, which in each turn
 * waits for input, takes in what arrived and sends what is due; schedule decides on loss and
 * delay. Once started, the clients, the queue and the generator belong to that thread and need no
 * lock. The counts are read from outside, so they have a mutex, and the stop flag is atomic.
 */
#include "net/udprelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Net {

namespace {

// The longest wait in one turn of run: a due datagram may leave, and a stop be noticed, about this
// much late.
constexpr int POLL_MS = 5;
constexpr std::uint64_t MICROSECONDS_PER_MILLISECOND = 1000;

// The steady clock never goes back, so setting the system's time neither holds up nor hurries the
// queue.
std::uint64_t nowMicroseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A UDP socket bound to 127.0.0.1 on a port the system picks, not blocking; -1 on failure.
int boundSocket() {
    // Nonblocking is required: the receive loops read until recvfrom fails, and a blocking socket
    // would hold the thread there once it was empty.
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    const sockaddr_in address = loopback(0);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

std::uint16_t portOf(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

}  // namespace

UdpRelay::UdpRelay(std::uint16_t serverPort, Conditions towardServer, Conditions towardClients,
                   std::uint64_t seed)
    : serverPort(serverPort),
      towardServer(towardServer),
      towardClients(towardClients),
      random(seed) {}

UdpRelay::~UdpRelay() { stop(); }

bool UdpRelay::start(std::string& problem) {
    const int socket = boundSocket();
    if (socket < 0) {
        problem = std::string("the relay cannot open its socket: ") + std::strerror(errno);
        return false;
    }
    listener = std::make_unique<FileDescriptor>(socket);
    listenPort = portOf(socket);
    // Started last, because run uses the listener straight away.
    thread = std::thread([this] { run(); });
    return true;
}

void UdpRelay::stop() {
    // Datagrams still queued are not sent. A second call finds no thread to join, so the
    // destructor may follow an explicit stop.
    stopping = true;
    if (thread.joinable()) thread.join();
}

UdpRelay::Counts UdpRelay::counts() const {
    std::lock_guard<std::mutex> lock(countsMutex);
    return counted;
}

void UdpRelay::run() {
    while (!stopping) {
        std::vector<pollfd> watched;
        watched.push_back(pollfd{listener->get(), POLLIN, 0});
        for (const auto& client : clients)
            watched.push_back(pollfd{client->upstream.get(), POLLIN, 0});
        ::poll(watched.data(), watched.size(), POLL_MS);
        const std::uint64_t now = nowMicroseconds();
        if (watched[0].revents & POLLIN) receiveFromClients(now);
        // watched[k] belongs to clients[k - 1]. receiveFromClients may have added clients since,
        // but only at the end, so the pairs still match; the new ones are polled from the next
        // turn on.
        for (std::size_t k = 1; k < watched.size(); k++) {
            if (watched[k].revents & POLLIN) receiveFromServer(*clients[k - 1], now);
        }
        // The clock is read again so that datagrams just queued without delay go out in this same
        // turn.
        sendDue(nowMicroseconds());
    }
}

void UdpRelay::receiveFromClients(std::uint64_t nowUs) {
    std::string buffer(LARGEST_DATAGRAM, '\0');
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = ::recvfrom(listener->get(), buffer.data(), buffer.size(), 0,
                                        reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0) return;
        // Only this machine's programs are relayed.
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) continue;
        // Only loopback senders get this far, so the port alone tells clients apart. When none can
        // be added, the datagram is discarded without entering the counts.
        Client* client = clientFor(ntohs(from.sin_port));
        if (!client) continue;
        schedule(nowUs, towardServer, client->upstream.get(), serverPort,
                 buffer.substr(0, static_cast<std::size_t>(size)));
    }
}

void UdpRelay::receiveFromServer(const Client& client, std::uint64_t nowUs) {
    std::string buffer(LARGEST_DATAGRAM, '\0');
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = ::recvfrom(client.upstream.get(), buffer.data(), buffer.size(), 0,
                                        reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0) return;
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) || ntohs(from.sin_port) != serverPort) {
            continue;
        }
        // Sent through the listener, so the client sees the answer come from the port it wrote to.
        schedule(nowUs, towardClients, listener->get(), client.clientPort,
                 buffer.substr(0, static_cast<std::size_t>(size)));
    }
}

UdpRelay::Client* UdpRelay::clientFor(std::uint16_t clientPort) {
    for (const auto& client : clients) {
        if (client->clientPort == clientPort) return client.get();
    }
    if (clients.size() >= MAX_CLIENTS) return nullptr;
    const int socket = boundSocket();
    if (socket < 0) return nullptr;
    // Held by pointer, so a Client stays where it is when the vector grows.
    clients.push_back(std::make_unique<Client>(socket));
    clients.back()->clientPort = clientPort;
    return clients.back().get();
}

void UdpRelay::schedule(std::uint64_t nowUs, const Conditions& conditions, int socket,
                        std::uint16_t toPort, std::string bytes) {
    const bool lost = random.chance(conditions.loss);
    if (lost || queue.size() >= MAX_QUEUED) {
        std::lock_guard<std::mutex> lock(countsMutex);
        counted.dropped++;
        return;
    }
    // With delayMs 20 and jitterMs 30 this runs from -10000 to 50000 microseconds, and anything
    // below zero is taken as zero. Jitter can put a later datagram ahead of an earlier one.
    const std::int64_t delay =
        static_cast<std::int64_t>(conditions.delayMs * MICROSECONDS_PER_MILLISECOND) +
        random.spread(conditions.jitterMs * MICROSECONDS_PER_MILLISECOND);
    Datagram datagram;
    datagram.dueUs = nowUs + static_cast<std::uint64_t>(std::max<std::int64_t>(delay, 0));
    datagram.socket = socket;
    datagram.toPort = toPort;
    datagram.bytes = std::move(bytes);
    queue.emplace(datagram.dueUs, std::move(datagram));
}

void UdpRelay::sendDue(std::uint64_t nowUs) {
    while (!queue.empty() && queue.begin()->first <= nowUs) {
        // A reference into the queue, good only until the erase below. Datagrams due at the same
        // time leave in the order they were queued.
        const Datagram& datagram = queue.begin()->second;
        const sockaddr_in to = loopback(datagram.toPort);
        ::sendto(datagram.socket, datagram.bytes.data(), datagram.bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
        queue.erase(queue.begin());
        std::lock_guard<std::mutex> lock(countsMutex);
        counted.relayed++;
    }
}

}  // namespace Net
