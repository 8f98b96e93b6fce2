#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "net/transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace Net {

// The transport over UDP: an ENet host with the protocol's two channels, its packet limits
// lowered to the protocol's largest message (ENet takes 32 MiB packets by default), and a peer
// that stays silent for a few seconds counted as gone. Addresses are numeric IPv4 ones
// ("127.0.0.1"); a name is looked up only when the player gives one (connectByName).
class EnetTransport : public Transport {
   public:
    // A server's transport bound to `address` ("" for every address of the machine) and `port`
    // (0: any free port, boundPort() says which), taking up to `maxPeers` peers. Null, with
    // `problem` set to one line, when the port cannot be had.
    static std::unique_ptr<EnetTransport> listen(const std::string& address, std::uint16_t port,
                                                 std::size_t maxPeers, std::string& problem);
    // A client's transport connecting to a server; CONNECTED comes from service() once the
    // server answers, DISCONNECTED when it never does.
    static std::unique_ptr<EnetTransport> connect(const std::string& address, std::uint16_t port,
                                                  std::string& problem);
    // The same, the server named as the player typed it (a name is looked up).
    static std::unique_ptr<EnetTransport> connectByName(const std::string& host, std::uint16_t port,
                                                        std::string& problem);
    ~EnetTransport() override;
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    void service(std::vector<TransportEvent>& events, int waitMs) override;
    void send(PeerId peer, Channel channel, const std::string& bytes) override;
    void disconnect(PeerId peer, std::uint32_t reason) override;
    void flush() override;
    std::uint32_t roundTripMs(PeerId peer) const override;
    Traffic traffic() const override;
    std::size_t openConnections() const override;

    std::uint16_t boundPort() const;

    // A peer silent this long is gone.
    static constexpr std::uint32_t TIMEOUT_MINIMUM_MS = 3000;
    static constexpr std::uint32_t TIMEOUT_MAXIMUM_MS = 6000;

   private:
    explicit EnetTransport(_ENetHost* host);
    static std::unique_ptr<EnetTransport> connectTo(std::uint32_t host, std::uint16_t port,
                                                    std::string& problem);
    PeerId adopt(_ENetPeer* peer);
    void translate(const void* event, std::vector<TransportEvent>& events);

    _ENetHost* host = nullptr;
    std::map<PeerId, _ENetPeer*> peers;
    PeerId nextPeer = 1;
};

}  // namespace Net
