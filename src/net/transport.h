#pragma once

// How the online race's messages travel: a transport connects one machine with its peers (a
// server with its clients, a client with its server) and carries whole messages on the two
// channels of net/protocol.h. Two kinds: ENet over UDP (Net::EnetTransport) and the in-process
// network simulator of the tests (Net::SimNetwork), which runs on a simulated clock.
//
// A transport is used from one thread: service() hands over what happened since the last call
// (connections, messages, disconnections) and sends what was queued.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace Net {

using PeerId = std::uint32_t;

struct TransportEvent {
    enum class Kind : std::uint8_t { CONNECTED, RECEIVED, DISCONNECTED };
    Kind kind = Kind::RECEIVED;
    PeerId peer = 0;
    Channel channel = Channel::RELIABLE;
    // RECEIVED: the message's bytes.
    std::string data;
    // DISCONNECTED: what the other side gave as its reason (0: none, or the connection was lost).
    std::uint32_t reason = 0;
};

// Bytes and packets that went through, messages and the transport's own headers counted (for
// UDP also the 28 bytes of the IP and UDP headers of each packet).
struct Traffic {
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    std::uint64_t packetsSent = 0;
    std::uint64_t packetsReceived = 0;
};

class Transport {
   public:
    virtual ~Transport() = default;

    // Sends what was queued and appends what happened to `events`, waiting up to `waitMs` for
    // the first event when none is there (0: never waits).
    virtual void service(std::vector<TransportEvent>& events, int waitMs) = 0;
    // Queues a message for a connected peer; an unknown peer is ignored.
    virtual void send(PeerId peer, Channel channel, const std::string& bytes) = 0;
    // Ends a connection once what was queued for it is sent; the peer is told `reason`. No
    // DISCONNECTED event follows for it on this side.
    virtual void disconnect(PeerId peer, std::uint32_t reason) = 0;
    // Sends what was queued now.
    virtual void flush() = 0;
    // The round trip to a peer as the transport measures it, in milliseconds (0: unknown).
    virtual std::uint32_t roundTripMs(PeerId peer) const = 0;
    virtual Traffic traffic() const = 0;
    // Connections not yet fully closed, those this side is ending included.
    virtual std::size_t openConnections() const = 0;
};

}  // namespace Net
