#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/transport.h"

namespace Net {

// An in-process network on a simulated clock, so that whole online races (a server and its
// clients in one process) run far faster than real time and the same seed gives the same
// traffic. Each client's link to the server has its own conditions in each direction:
// - unreliable messages are delayed (with jitter), lost, duplicated and reordered;
// - reliable ones arrive in order and never twice, a lost one later, as ENet sends it again;
// - connecting takes a round trip; a link that is severed goes quiet, and each side counts the
//   other gone TIMEOUT_US after the last message it had.
// Nothing happens between two calls: the caller moves the clock (advance) and services the
// transports. The network must outlive its transports' use; they share its state.
class SimNetwork {
   public:
    struct Conditions {
        std::uint32_t delayUs = 0;   // one way
        std::uint32_t jitterUs = 0;  // each message's delay is delayUs +/- up to this
        double loss = 0.0;           // share of messages lost (every try of a reliable one)
        double duplication = 0.0;    // share of unreliable messages that arrive twice
        double reordering = 0.0;     // share held back by another REORDER_DELAY_US
    };
    // A round trip of `roundTripMs` +/- `jitterMs` with `loss` both ways.
    static Conditions symmetric(std::uint32_t roundTripMs, std::uint32_t jitterMs, double loss);

    static constexpr std::uint64_t TIMEOUT_US = 3000000;
    static constexpr std::uint32_t REORDER_DELAY_US = 20000;
    // What a message costs on the wire besides its own bytes: ENet's headers and UDP/IP's.
    static constexpr std::uint64_t OVERHEAD_BYTES = 12 + 28;

    explicit SimNetwork(std::uint64_t seed);
    ~SimNetwork();
    SimNetwork(const SimNetwork&) = delete;
    SimNetwork& operator=(const SimNetwork&) = delete;

    std::uint64_t now() const;
    void advance(std::uint64_t microseconds);

    // A server's transport on a simulated port.
    std::unique_ptr<Transport> listen(std::uint16_t port);
    // A client's transport to the server on `port`, with the conditions of each direction.
    // Connecting to a port nobody listens on ends in DISCONNECTED after TIMEOUT_US.
    std::unique_ptr<Transport> connect(std::uint16_t port, const Conditions& up,
                                       const Conditions& down);
    // The client's link goes quiet both ways from now on, as if its machine vanished.
    void sever(const Transport& client);

    struct State;

   private:
    std::shared_ptr<State> state;
};

}  // namespace Net
