/*
 * Simulates a network between transports in one process by means of timed inboxes. listen and
 * connect give out transports that share one State; send and disconnect work out an arrival time
 * from the link's conditions and put an event into the other side's inbox. The caller moves the
 * clock with advance, and service hands over what has fallen due. The random draws come from one
 * seeded generator, so the same seed repeats a run only if the calls come in the same order. State
 * has no lock, so the transports of a network must not be used from several threads at once.
 */
#include "net/simnetwork.h"

#include <algorithm>
#include <map>
#include <utility>

#include "net/splitmix.h"

namespace Net {

namespace {
// What a client calls its server.
constexpr PeerId SERVER_PEER = 1;
// A lost reliable message is sent again after this share of the round trip on top of it.
constexpr std::uint64_t RESEND_MARGIN_US = 20000;
constexpr std::uint64_t MICROSECONDS_PER_MILLISECOND = 1000;
}  // namespace

// Everything the transports share. Endpoints and links are never removed, only marked as dead,
// severed or closed, so an id or a peer number is not given out a second time for another
// connection.
struct SimNetwork::State {
    struct Endpoint {
        bool server = false;
        bool alive = true;
        // Ordered by arrival time, then by sending order.
        std::multimap<std::pair<std::uint64_t, std::uint64_t>, TransportEvent> inbox;
        Traffic traffic;
    };
    // A client's connection to a server.
    struct Link {
        int client = 0;
        int server = -1;  // -1: nobody listens on the port
        PeerId peerOnServer = 0;
        Conditions up, down;
        std::uint64_t openedAt = 0;
        bool severed = false;
        std::uint64_t severedAt = 0;
        // Each side once it has disconnected or been told it is gone.
        bool closedByClient = false, closedByServer = false;
        // Keep closeByTimeout, which goes over the links at every service call, from telling a
        // side twice.
        bool timeoutToldClient = false, timeoutToldServer = false;
        // When the last reliable message arrives each way: the next may not come before.
        std::uint64_t lastReliableUp = 0, lastReliableDown = 0;
    };

    std::uint64_t now = 0;
    SplitMix random;
    // Second part of the inbox key: of two events due at the same microsecond, the one sent first
    // is handed over first.
    std::uint64_t sequence = 0;
    std::map<int, Endpoint> endpoints;
    std::map<std::uint16_t, int> servers;
    std::vector<Link> links;
    int nextEndpoint = 0;

    explicit State(std::uint64_t seed) : random(seed) {}

    // Reckoned in signed numbers because jitter can outweigh the delay: a delay of 5000 with a
    // draw of -8000 gives -3000, which becomes 0, so that nothing arrives before it was sent.
    std::uint64_t delayOf(const Conditions& c) {
        std::int64_t delay = static_cast<std::int64_t>(c.delayUs) + random.spread(c.jitterUs);
        if (random.chance(c.reordering)) delay += REORDER_DELAY_US;
        return static_cast<std::uint64_t>(std::max<std::int64_t>(delay, 0));
    }

    // Events for an endpoint that is gone are dropped silently; the sender learns nothing of it
    // here.
    void deliver(int to, std::uint64_t at, TransportEvent event) {
        const auto found = endpoints.find(to);
        if (found == endpoints.end() || !found->second.alive) return;
        found->second.inbox.emplace(std::make_pair(at, sequence++), std::move(event));
    }

    Link* linkOfClient(int client) {
        for (Link& link : links) {
            if (link.client == client) return &link;
        }
        return nullptr;
    }
    Link* linkOfServerPeer(int server, PeerId peer) {
        for (Link& link : links) {
            if (link.server == server && link.peerOnServer == peer) return &link;
        }
        return nullptr;
    }

    // A message from one side of a link to the other, under that direction's conditions.
    void carry(Link& link, bool upward, Channel channel, const std::string& bytes) {
        Endpoint& from = endpoints[upward ? link.client : link.server];
        // Counted before the checks for a severed link and for loss, since the sender has spent
        // these bytes whether or not they arrive.
        from.traffic.bytesSent += bytes.size() + OVERHEAD_BYTES;
        from.traffic.packetsSent++;
        if (link.severed || link.server < 0) return;
        const Conditions& c = upward ? link.up : link.down;
        TransportEvent event;
        event.kind = TransportEvent::Kind::RECEIVED;
        event.peer = upward ? link.peerOnServer : SERVER_PEER;
        event.channel = channel;
        event.data = bytes;
        const int to = upward ? link.server : link.client;
        // Nothing arrives before the connection itself does.
        const std::uint64_t earliest =
            link.openedAt + link.up.delayUs + (upward ? 0 : link.down.delayUs);
        if (channel == Channel::RELIABLE) {
            std::uint64_t at = now + delayOf(c);
            // What each lost try adds to the arrival time. With 25000 each way it is 25000 + 25000
            // + 25000 + 20000 = 95000, so a message lost twice comes 190000 later.
            const std::uint64_t resend =
                c.delayUs + link.up.delayUs + link.down.delayUs + RESEND_MARGIN_US;
            // A bounded number of tries: past them ENet would have given the connection up.
            for (int tries = 0; tries < 64 && random.chance(c.loss); tries++) at += resend;
            std::uint64_t& last = upward ? link.lastReliableUp : link.lastReliableDown;
            // A message held up by loss also holds up the reliable ones sent after it in that
            // direction. Equal times keep their order through sequence.
            at = std::max({at, last, earliest});
            last = at;
            deliver(to, at, std::move(event));
            return;
        }
        if (random.chance(c.loss)) return;
        const int copies = random.chance(c.duplication) ? 2 : 1;
        // Each copy draws its own delay, so the two may arrive apart, with other messages between
        // them. Unreliable messages do not touch the last reliable time and may overtake one
        // another.
        for (int k = 0; k < copies; k++) deliver(to, std::max(now + delayOf(c), earliest), event);
    }

    // Tells each side of a dead link once that the other is gone, unless that side has closed the
    // link already. A link is dead TIMEOUT_US after it was severed, or after it was opened if
    // nobody listens on the port; in the second case there is only a client to tell.
    void closeByTimeout() {
        for (Link& link : links) {
            const bool quietLongEnough = (link.severed && now >= link.severedAt + TIMEOUT_US) ||
                                         (link.server < 0 && now >= link.openedAt + TIMEOUT_US);
            if (!quietLongEnough) continue;
            TransportEvent gone;
            gone.kind = TransportEvent::Kind::DISCONNECTED;
            if (!link.timeoutToldClient && !link.closedByClient) {
                link.timeoutToldClient = true;
                gone.peer = SERVER_PEER;
                deliver(link.client, now, gone);
            }
            if (link.server >= 0 && !link.timeoutToldServer && !link.closedByServer) {
                link.timeoutToldServer = true;
                gone.peer = link.peerOnServer;
                deliver(link.server, now, gone);
            }
        }
    }
};

namespace {

// One endpoint's view of the shared State, used for servers and clients alike: isClient chooses
// the direction, the peer number and the closing flag that belong to this side. It holds a share
// of the State, so the State lives on while a transport does.
class SimTransport : public Transport {
   public:
    SimTransport(std::shared_ptr<SimNetwork::State> state, int id)
        : state(std::move(state)), id(id) {}
    ~SimTransport() override {
        // A transport dropped without a word: the other side finds out by the timeout.
        for (SimNetwork::State::Link& link : state->links) {
            // A link severed earlier keeps its first time, or the other side's timeout would start
            // anew.
            if ((link.client == id || link.server == id) && !link.severed) {
                link.severed = true;
                link.severedAt = state->now;
            }
        }
        // Marked instead of erased: links still name this id, and deliver looks at the flag.
        // Freeing the port below makes later connects to it find nobody.
        state->endpoints[id].alive = false;
        for (auto it = state->servers.begin(); it != state->servers.end(); ++it) {
            if (it->second == id) {
                state->servers.erase(it);
                break;
            }
        }
    }

    // Never waits, whatever time the caller allows, because the clock moves only in advance.
    // Timeouts are queued first, so one that falls due now is handed over in this same call.
    void service(std::vector<TransportEvent>& events, int) override {
        state->closeByTimeout();
        auto& inbox = state->endpoints[id].inbox;
        // The inbox is sorted by arrival time, so the loop can end at the first event that lies in
        // the future.
        while (!inbox.empty() && inbox.begin()->first.first <= state->now) {
            TransportEvent event = std::move(inbox.begin()->second);
            inbox.erase(inbox.begin());
            // Dropped events are taken out of the inbox but do not count as received traffic.
            if (!accept(event)) continue;
            Traffic& traffic = state->endpoints[id].traffic;
            if (event.kind == TransportEvent::Kind::RECEIVED) {
                traffic.bytesReceived += event.data.size() + SimNetwork::OVERHEAD_BYTES;
                traffic.packetsReceived++;
            }
            events.push_back(std::move(event));
        }
    }

    void send(PeerId peer, Channel channel, const std::string& bytes) override {
        SimNetwork::State::Link* link = linkTo(peer);
        if (!link || closedHere(*link)) return;
        state->carry(*link, isClient(), channel, bytes);
    }

    void disconnect(PeerId peer, std::uint32_t reason) override {
        SimNetwork::State::Link* link = linkTo(peer);
        if (!link || closedHere(*link)) return;
        (isClient() ? link->closedByClient : link->closedByServer) = true;
        // This side is closed all the same, but no word gets through: a server at the far end of a
        // severed link finds out by the timeout.
        if (link->severed || link->server < 0) return;
        TransportEvent gone;
        gone.kind = TransportEvent::Kind::DISCONNECTED;
        gone.reason = reason;
        gone.peer = isClient() ? link->peerOnServer : SERVER_PEER;
        const SimNetwork::Conditions& c = isClient() ? link->up : link->down;
        std::uint64_t& last = isClient() ? link->lastReliableUp : link->lastReliableDown;
        // The goodbye queues behind the reliable messages already sent this way, so they arrive
        // before it. If the last is due at 90000 and now plus the delay is 70000, it arrives at
        // 90000.
        last = std::max(last, state->now + c.delayUs);
        state->deliver(isClient() ? link->server : link->client, last, gone);
    }

    void flush() override {}

    std::uint32_t roundTripMs(PeerId peer) const override {
        // linkTo is not const because other callers change the link; here it is only read. The
        // figure is the set delay without jitter: 25000 up and 25000 down give 50.
        const SimNetwork::State::Link* link = const_cast<SimTransport*>(this)->linkTo(peer);
        if (!link) return 0;
        return static_cast<std::uint32_t>((link->up.delayUs + link->down.delayUs) /
                                          MICROSECONDS_PER_MILLISECOND);
    }

    Traffic traffic() const override { return state->endpoints[id].traffic; }

    std::size_t openConnections() const override {
        std::size_t open = 0;
        for (const SimNetwork::State::Link& link : state->links) {
            const bool mine = link.client == id || link.server == id;
            // A link counts from the moment of connect, before CONNECTED has arrived, and stops
            // counting as soon as either side has closed it.
            if (mine && link.server >= 0 && !link.severed && !link.closedByClient &&
                !link.closedByServer) {
                open++;
            }
        }
        return open;
    }

    int endpoint() const { return id; }

   private:
    bool isClient() const { return !state->endpoints[id].server; }
    // A client has one link and knows its server as SERVER_PEER, so another number finds nothing.
    // A server looks among its own links by the number given out in connect.
    SimNetwork::State::Link* linkTo(PeerId peer) {
        if (isClient()) return peer == SERVER_PEER ? state->linkOfClient(id) : nullptr;
        return state->linkOfServerPeer(id, peer);
    }
    bool closedHere(const SimNetwork::State::Link& link) const {
        return isClient() ? link.closedByClient : link.closedByServer;
    }
    // Events of a connection this side has closed are not passed on.
    bool accept(const TransportEvent& event) {
        const SimNetwork::State::Link* link = linkTo(event.peer);
        if (!link || closedHere(*link)) return false;
        // The first DISCONNECTED is passed on and closes this side as well, so whatever is still
        // in the inbox from that peer is dropped, a second DISCONNECTED included.
        if (event.kind == TransportEvent::Kind::DISCONNECTED) {
            SimNetwork::State::Link* open = linkTo(event.peer);
            (isClient() ? open->closedByClient : open->closedByServer) = true;
        }
        return true;
    }

    std::shared_ptr<SimNetwork::State> state;
    int id;
};

}  // namespace

// Halves the round trip and its jitter for use in each direction: 100 ms with 10 ms of jitter
// becomes 50000 and 5000 microseconds one way. The loss is not halved, as it applies to each
// direction by itself.
SimNetwork::Conditions SimNetwork::symmetric(std::uint32_t roundTripMs, std::uint32_t jitterMs,
                                             double loss) {
    Conditions c;
    c.delayUs = roundTripMs * static_cast<std::uint32_t>(MICROSECONDS_PER_MILLISECOND) / 2;
    c.jitterUs = jitterMs * static_cast<std::uint32_t>(MICROSECONDS_PER_MILLISECOND) / 2;
    c.loss = loss;
    return c;
}

SimNetwork::SimNetwork(std::uint64_t seed) : state(std::make_shared<State>(seed)) {}
SimNetwork::~SimNetwork() = default;

std::uint64_t SimNetwork::now() const { return state->now; }
void SimNetwork::advance(std::uint64_t microseconds) { state->now += microseconds; }

std::unique_ptr<Transport> SimNetwork::listen(std::uint16_t port) {
    const int id = state->nextEndpoint++;
    state->endpoints[id].server = true;
    // A second listen on the same port takes it over for later connects; links already made keep
    // the server they found.
    state->servers[port] = id;
    return std::make_unique<SimTransport>(state, id);
}

std::unique_ptr<Transport> SimNetwork::connect(std::uint16_t port, const Conditions& up,
                                               const Conditions& down) {
    const int id = state->nextEndpoint++;
    state->endpoints[id].server = false;
    State::Link link;
    link.client = id;
    link.up = up;
    link.down = down;
    link.openedAt = state->now;
    // If the port is not found, link.server stays -1: no CONNECTED is queued, what is sent goes
    // nowhere, and closeByTimeout ends the attempt.
    const auto server = state->servers.find(port);
    if (server != state->servers.end()) {
        link.server = server->second;
        PeerId peer = 1;
        // One more than the highest number this server has given out, starting at 1. Closed links
        // are counted too, so a late event cannot be taken for one of a newer client.
        for (const State::Link& other : state->links) {
            if (other.server == link.server) peer = std::max(peer, other.peerOnServer + 1);
        }
        link.peerOnServer = peer;
        TransportEvent connected;
        connected.kind = TransportEvent::Kind::CONNECTED;
        connected.peer = peer;
        state->deliver(link.server, state->now + up.delayUs, connected);
        connected.peer = SERVER_PEER;
        state->deliver(id, state->now + up.delayUs + down.delayUs, connected);
    }
    state->links.push_back(link);
    return std::make_unique<SimTransport>(state, id);
}

void SimNetwork::sever(const Transport& client) {
    const auto* sim = dynamic_cast<const SimTransport*>(&client);
    if (!sim) return;
    // A server's transport has no link as a client, so passing one here changes nothing.
    State::Link* link = state->linkOfClient(sim->endpoint());
    if (link && !link->severed) {
        // Stops what is sent from now on; messages already in an inbox still arrive at their time.
        link->severed = true;
        link->severedAt = state->now;
    }
}

}  // namespace Net
