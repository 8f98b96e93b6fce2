/*
 * Carries messages over ENet, on the listening and the connecting side. Each connection gets a
 * PeerId, kept both in the peers map and in ENet's own peer->data, so that calls find the peer and
 * events find the id. Calls to service() drive the traffic: they collect ENet's events, and
 * translate() turns them into TransportEvents. An id of 0 means that a peer is not, or no longer,
 * known here, and its events are dropped.
 */
#include "net/enettransport.h"

#include <enet/enet.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace Net {

namespace {

// The IP and UDP headers that come with each packet on the wire.
constexpr std::uint64_t IP_AND_UDP_HEADER_BYTES = 28;
// Used by ENet to judge how far the resending of an unanswered reliable packet may go before the
// minimum timeout can end the connection.
constexpr std::uint32_t TIMEOUT_LIMIT = 32;
// How long a connection attempt waits for the server's answer.
constexpr std::uint32_t CONNECT_TIMEOUT_MS = 5000;

// The outcome of the first call is kept: if ENet fails to start, later calls report the problem
// again without another attempt. The clean-up at exit is registered only after a successful start.
bool initializeOnce(std::string& problem) {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = enet_initialize() == 0;
        if (ready) std::atexit(enet_deinitialize);
    });
    if (!ready) problem = "the network library cannot start";
    return ready;
}

// The id is stored in the pointer itself, not behind it, so a null pointer reads as id 0.
std::uintptr_t idOf(const ENetPeer* peer) { return reinterpret_cast<std::uintptr_t>(peer->data); }

// Unsequenced packets are neither sent again when lost nor put in order, so a receiver must cope
// with gaps and older data coming after newer.
enet_uint32 flagsOf(Channel channel) {
    return channel == Channel::RELIABLE ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
}

// A null address makes a host that only connects outwards. The two zeros leave the bandwidth
// unlimited in both directions.
_ENetHost* createHost(const ENetAddress* address, std::size_t maxPeers) {
    ENetHost* host = enet_host_create(address, maxPeers, NUM_CHANNELS, 0, 0);
    if (!host) return nullptr;
    host->maximumPacketSize = MAX_MESSAGE_SIZE;
    // Bounds the memory one peer can tie up with packets that wait for delivery.
    host->maximumWaitingData = MAX_WAITING_DATA;
    return host;
}

}  // namespace

EnetTransport::EnetTransport(_ENetHost* host) : host(host) {}

EnetTransport::~EnetTransport() {
    // Destroying the host drops its connections without telling the other ends, which then notice
    // only by timeout. For a proper goodbye, disconnect() and then service() or flush() have to
    // come first.
    if (host) enet_host_destroy(host);
}

// An empty address listens on all interfaces. Port 0 lets the system choose one, which boundPort()
// then tells.
std::unique_ptr<EnetTransport> EnetTransport::listen(const std::string& address, std::uint16_t port,
                                                     std::size_t maxPeers, std::string& problem) {
    if (!initializeOnce(problem)) return nullptr;
    ENetAddress bind{};
    bind.host = ENET_HOST_ANY;
    bind.port = port;
    if (!address.empty() && enet_address_set_host_ip(&bind, address.c_str()) != 0) {
        problem = "\"" + address + "\" is no IPv4 address";
        return nullptr;
    }
    ENetHost* host = createHost(&bind, maxPeers);
    if (!host) {
        problem =
            "UDP port " + std::to_string(port) + " cannot be used (taken by another program?)";
        return nullptr;
    }
    return std::unique_ptr<EnetTransport>(new EnetTransport(host));
}

std::unique_ptr<EnetTransport> EnetTransport::connect(const std::string& address,
                                                      std::uint16_t port, std::string& problem) {
    if (!initializeOnce(problem)) return nullptr;
    ENetAddress target{};
    // Accepts only a numeric address, so no name lookup can hold up the caller; connectByName()
    // does the lookup and may block meanwhile.
    if (enet_address_set_host_ip(&target, address.c_str()) != 0) {
        problem = "\"" + address + "\" is no IPv4 address";
        return nullptr;
    }
    return connectTo(target.host, port, problem);
}

std::unique_ptr<EnetTransport> EnetTransport::connectByName(const std::string& hostName,
                                                            std::uint16_t port,
                                                            std::string& problem) {
    if (!initializeOnce(problem)) return nullptr;
    ENetAddress target{};
    if (enet_address_set_host(&target, hostName.c_str()) != 0) {
        problem = "no machine named \"" + hostName + "\" is known";
        return nullptr;
    }
    return connectTo(target.host, port, problem);
}

std::unique_ptr<EnetTransport> EnetTransport::connectTo(std::uint32_t hostAddress,
                                                        std::uint16_t port, std::string& problem) {
    ENetHost* host = createHost(nullptr, 1);
    if (!host) {
        problem = "no UDP socket can be opened";
        return nullptr;
    }
    // Owns the host from here on, so the early return below destroys it too.
    std::unique_ptr<EnetTransport> transport(new EnetTransport(host));
    ENetAddress target{};
    target.host = hostAddress;
    target.port = port;
    // This only starts the handshake. The outcome comes out of service() later, as CONNECTED or,
    // when the attempt fails, as DISCONNECTED.
    ENetPeer* peer = enet_host_connect(host, &target, NUM_CHANNELS, 0);
    if (!peer) {
        problem = "no connection can be started";
        return nullptr;
    }
    // With minimum and maximum equal, an unanswered attempt ends after 5 seconds whatever the
    // limit says.
    enet_peer_timeout(peer, TIMEOUT_LIMIT, CONNECT_TIMEOUT_MS, CONNECT_TIMEOUT_MS);
    // The peer needs its id before any event arrives: translate() then reports CONNECTED under
    // this id instead of handing out a second one.
    transport->adopt(peer);
    return transport;
}

// ENet uses its peer slots again for new connections, so a running number is what tells an old
// connection from a new one in the same slot.
PeerId EnetTransport::adopt(_ENetPeer* peer) {
    const PeerId id = nextPeer++;
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    peers[id] = peer;
    return id;
}

std::uint16_t EnetTransport::boundPort() const {
    ENetAddress bound{};
    // The socket is asked first because the host's own address holds the port requested, which may
    // be 0.
    if (enet_socket_get_address(host->socket, &bound) != 0) return host->address.port;
    return bound.port;
}

void EnetTransport::service(std::vector<TransportEvent>& events, int waitMs) {
    ENetEvent event;
    // Only this first call may wait, and a negative waitMs counts as 0. The loop then drains what
    // is already queued without waiting, and an error (a negative result) ends it like an empty
    // queue.
    int result = enet_host_service(host, &event, waitMs > 0 ? static_cast<enet_uint32>(waitMs) : 0);
    while (result > 0) {
        translate(&event, events);
        result = enet_host_check_events(host, &event);
    }
}

void EnetTransport::translate(const void* raw, std::vector<TransportEvent>& events) {
    const ENetEvent& event = *static_cast<const ENetEvent*>(raw);
    TransportEvent out;
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            out.kind = TransportEvent::Kind::CONNECTED;
            // A client's peer already has its id from connectTo(); on a listening host a new peer
            // has none and is adopted here.
            out.peer =
                idOf(event.peer) != 0 ? static_cast<PeerId>(idOf(event.peer)) : adopt(event.peer);
            // Replaces the short limits of the connection attempt with those for a running
            // connection.
            enet_peer_timeout(event.peer, TIMEOUT_LIMIT, TIMEOUT_MINIMUM_MS, TIMEOUT_MAXIMUM_MS);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            out.kind = TransportEvent::Kind::RECEIVED;
            out.peer = static_cast<PeerId>(idOf(event.peer));
            out.channel = event.channelID == static_cast<enet_uint8>(Channel::RELIABLE)
                              ? Channel::RELIABLE
                              : Channel::UNRELIABLE;
            out.data.assign(reinterpret_cast<const char*>(event.packet->data),
                            event.packet->dataLength);
            // A receive event hands the packet over to us, so it is freed once its bytes are
            // copied, even if the event is then dropped for id 0.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            out.kind = TransportEvent::Kind::DISCONNECTED;
            out.peer = static_cast<PeerId>(idOf(event.peer));
            out.reason = event.data;
            peers.erase(out.peer);
            // Otherwise the next connection in this slot would be taken for the old one and keep
            // its id.
            event.peer->data = nullptr;
            break;
        default:
            return;
    }
    // A peer's packets before it was adopted (none should come) carry id 0: not passed on.
    if (out.peer != 0) events.push_back(std::move(out));
}

// Messages to unknown ids and messages that are too large are dropped silently. The packet is only
// queued here; it leaves with the next service() or flush().
void EnetTransport::send(PeerId id, Channel channel, const std::string& bytes) {
    const auto found = peers.find(id);
    if (found == peers.end() || bytes.size() > MAX_MESSAGE_SIZE) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flagsOf(channel));
    if (!packet) return;
    if (enet_peer_send(found->second, static_cast<enet_uint8>(channel), packet) != 0) {
        // ENet takes over the packet only when the send succeeds.
        enet_packet_destroy(packet);
    }
}

// The id is forgotten at once, so later sends to it do nothing and no DISCONNECTED event follows
// for it. ENet still delivers what was queued before it closes the connection, which needs further
// service() calls.
void EnetTransport::disconnect(PeerId id, std::uint32_t reason) {
    const auto found = peers.find(id);
    if (found == peers.end()) return;
    ENetPeer* peer = found->second;
    peers.erase(found);
    peer->data = nullptr;
    enet_peer_disconnect_later(peer, reason);
}

void EnetTransport::flush() { enet_host_flush(host); }

std::uint32_t EnetTransport::roundTripMs(PeerId id) const {
    const auto found = peers.find(id);
    // 0 stands for an unknown id here, not for a fast connection.
    return found == peers.end() ? 0 : found->second->roundTripTime;
}

// Counts ENet's peer states rather than the peers map, so connections still being set up or still
// closing after disconnect() are included.
std::size_t EnetTransport::openConnections() const {
    std::size_t open = 0;
    for (std::size_t k = 0; k < host->peerCount; k++) {
        const ENetPeerState state = host->peers[k].state;
        if (state != ENET_PEER_STATE_DISCONNECTED && state != ENET_PEER_STATE_ZOMBIE) open++;
    }
    return open;
}

Traffic EnetTransport::traffic() const {
    Traffic traffic;
    traffic.packetsSent = host->totalSentPackets;
    traffic.packetsReceived = host->totalReceivedPackets;
    // ENet's totals leave out the IP and UDP headers: 10 packets with 1000 bytes in all count as
    // 1000 + 28 * 10 = 1280.
    traffic.bytesSent = host->totalSentData + IP_AND_UDP_HEADER_BYTES * traffic.packetsSent;
    traffic.bytesReceived =
        host->totalReceivedData + IP_AND_UDP_HEADER_BYTES * traffic.packetsReceived;
    return traffic;
}

}  // namespace Net
