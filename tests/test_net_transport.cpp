// The transports of the online race: the in-process network simulator (delay, jitter, loss,
// duplication, reordering on a simulated clock), ENet over the loopback interface, and ENet
// through our UDP relay. Every test talks to 127.0.0.1 only, on ports the system picks, and
// every loop is bounded in turns and time.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/enettransport.h"
#include "net/simnetwork.h"
#include "net/udprelay.h"

namespace {

using namespace Net;
using Kind = TransportEvent::Kind;

// An address inside the simulated network alone; no socket of the system is opened for it.
constexpr std::uint16_t SIM_PORT = 1;
// The simulated clock counts microseconds, so times are written as multiples of this.
constexpr std::uint64_t MS = 1000;

// Takes what has already arrived. The wait of 0 matters in the simulator, where time moves only by
// advance() and waiting would bring nothing.
std::vector<TransportEvent> drain(Transport& transport) {
    std::vector<TransportEvent> events;
    transport.service(events, 0);
    return events;
}

// Runs the simulated clock in 1 ms steps up to `limitUs`, handing each side's events over.
void runFor(
    SimNetwork& network, std::uint64_t limitUs,
    const std::vector<std::pair<Transport*, std::function<void(const TransportEvent&)>>>& sides) {
    // Each side is drained after every millisecond, so a callback that reads network.now() gets
    // the time of arrival to the millisecond. One long advance would give all events the same late
    // time.
    for (std::uint64_t t = 0; t < limitUs; t += MS) {
        network.advance(MS);
        for (const auto& side : sides) {
            for (const TransportEvent& event : drain(*side.first)) side.second(event);
        }
    }
}

// Loss, copies and reordering are all set high here, so the reliable channel has to resend, drop
// repeats and put messages back in order to pass.
TEST(SimNetwork, ReliableMessagesArriveInOrderOnceWhateverTheLoss) {
    SimNetwork network(7);
    auto server = network.listen(SIM_PORT);
    SimNetwork::Conditions bad = SimNetwork::symmetric(150, 30, 0.3);
    bad.duplication = 0.5;
    bad.reordering = 0.5;
    auto client = network.connect(SIM_PORT, bad, bad);
    constexpr int COUNT = 200;
    // All the messages are handed over before the clock has moved, so before the connection is
    // open; the transport has to keep them until it is. A client addresses its server as peer 1.
    for (int k = 0; k < COUNT; k++) client->send(1, Channel::RELIABLE, std::to_string(k));
    std::vector<std::string> got;
    PeerId clientPeer = 0;
    // Twenty simulated seconds leave room for many resends at a round trip of about 150 ms.
    runFor(network, 20000 * MS,
           {{server.get(),
             [&](const TransportEvent& e) {
                 if (e.kind == Kind::CONNECTED) clientPeer = e.peer;
                 if (e.kind == Kind::RECEIVED) got.push_back(e.data);
             }},
            {client.get(), [](const TransportEvent&) {}}});
    EXPECT_NE(clientPeer, 0u);
    // An exact count rules out repeats as well as losses, and stopping on a mismatch keeps the
    // indexing below within range.
    ASSERT_EQ(got.size(), static_cast<std::size_t>(COUNT));
    for (int k = 0; k < COUNT; k++) EXPECT_EQ(got[static_cast<std::size_t>(k)], std::to_string(k));
}

// Measures the rates over many messages, as a single message's fate is chance. Only the way up is
// bad; the way back is clean.
TEST(SimNetwork, UnreliableMessagesAreLostDuplicatedAndReorderedAsAsked) {
    SimNetwork network(11);
    auto server = network.listen(SIM_PORT);
    SimNetwork::Conditions up = SimNetwork::symmetric(100, 40, 0.2);
    up.duplication = 0.1;
    auto client = network.connect(SIM_PORT, up, SimNetwork::symmetric(100, 0, 0.0));
    constexpr int COUNT = 4000;
    std::vector<int> got;
    // One message a millisecond while the clock runs.
    int sent = 0;
    // The 4000 messages leave in the first four seconds; the other two let those still on their
    // way arrive before anything is counted.
    for (std::uint64_t t = 0; t < 6000 * MS; t += MS) {
        if (sent < COUNT) client->send(1, Channel::UNRELIABLE, std::to_string(sent++));
        network.advance(MS);
        for (const TransportEvent& e : drain(*server)) {
            if (e.kind == Kind::RECEIVED) got.push_back(std::stoi(e.data));
        }
        drain(*client);
    }
    std::set<int> distinct(got.begin(), got.end());
    // Repeats are removed first, or they would hide losses: 3200 different numbers out of 4000
    // sent make a loss of 0.2.
    const double lost = 1.0 - static_cast<double>(distinct.size()) / COUNT;
    // Extra copies are measured against the messages that arrived, not those sent, so that loss
    // does not lower the rate: 320 extra over 3200 distinct is 0.1.
    const double doubled = static_cast<double>(got.size() - distinct.size()) / distinct.size();
    int outOfOrder = 0;
    // Counts each arrival whose number is lower than the one just before it; a copy right behind
    // its original is equal and does not count. With a message sent every millisecond, the jitter
    // of 40 ms is enough for many to overtake others.
    for (std::size_t k = 1; k < got.size(); k++) outOfOrder += got[k] < got[k - 1] ? 1 : 0;
    EXPECT_NEAR(lost, 0.2, 0.03);
    EXPECT_NEAR(doubled, 0.1, 0.03);
    EXPECT_GT(outOfOrder, COUNT / 10);
    // What was sent and received is counted with the wire's overhead.
    EXPECT_EQ(client->traffic().packetsSent, static_cast<std::uint64_t>(COUNT));
    // The receiver counts copies too, as got does, whereas the sender's count above is the same
    // whatever the link loses or doubles.
    EXPECT_EQ(server->traffic().packetsReceived, got.size());
    // The messages' own bytes come on top of the overhead, so the total must be strictly greater.
    EXPECT_GT(client->traffic().bytesSent, COUNT * SimNetwork::OVERHEAD_BYTES);
}

TEST(SimNetwork, TheSameSeedGivesTheSameTraffic) {
    // Builds a fresh network for each call, so that only the seed can make two runs differ. Every
    // event is recorded with its time, and messages still under way after 300 ms are left out
    // alike in each run.
    const auto arrivals = [](std::uint64_t seed) {
        SimNetwork network(seed);
        auto server = network.listen(SIM_PORT);
        const SimNetwork::Conditions c = SimNetwork::symmetric(150, 30, 0.05);
        auto client = network.connect(SIM_PORT, c, c);
        std::vector<std::pair<std::uint64_t, std::string>> got;
        for (int k = 0; k < 300; k++) {
            client->send(1, Channel::UNRELIABLE, std::to_string(k));
            network.advance(MS);
            for (const TransportEvent& e : drain(*server)) got.emplace_back(network.now(), e.data);
        }
        return got;
    };
    EXPECT_EQ(arrivals(3), arrivals(3));
    // Without this a network that ignored its seed would pass the check above.
    EXPECT_NE(arrivals(3), arrivals(4));
}

// Follows three clients of one network: one that says goodbye, one whose link is cut, and one that
// calls a port without a listener.
TEST(SimNetwork, ConnectionsOpenAfterARoundTripAndEndByWordOrSilence) {
    SimNetwork network(5);
    auto server = network.listen(SIM_PORT);
    const SimNetwork::Conditions c = SimNetwork::symmetric(100, 0, 0.0);
    auto leaving = network.connect(SIM_PORT, c, c);
    auto vanishing = network.connect(SIM_PORT, c, c);
    // connect() still hands back a transport here; the failure shows only later, as a DISCONNECTED
    // event.
    auto lonely = network.connect(SIM_PORT + 1, c, c);  // nobody listens there
    std::map<Transport*, std::vector<std::pair<std::uint64_t, TransportEvent>>> seen;
    // Makes a callback that files events under their transport with the time of arrival. The
    // pointer is captured by value because it is a parameter of this lambda and would be gone when
    // the callback runs.
    const auto record = [&](Transport* t) {
        return [&seen, &network, t](const TransportEvent& e) {
            seen[t].emplace_back(network.now(), e);
        };
    };
    runFor(network, 200 * MS,
           {{server.get(), record(server.get())},
            {leaving.get(), record(leaving.get())},
            {vanishing.get(), record(vanishing.get())},
            {lonely.get(), record(lonely.get())}});
    ASSERT_EQ(seen[server.get()].size(), 2u);
    // The round trip of 100 ms is shared between the two ways: the server learns of the client
    // after 50 ms, and the client of its acceptance after 100 ms.
    EXPECT_EQ(seen[server.get()][0].first, 50 * MS);
    ASSERT_EQ(seen[leaving.get()].size(), 1u);
    EXPECT_EQ(seen[leaving.get()][0].second.kind, Kind::CONNECTED);
    EXPECT_EQ(seen[leaving.get()][0].first, 100 * MS);
    // Both requests arrive at the same time, so the peers are told apart by the order in which the
    // clients connected.
    const PeerId leavingPeer = seen[server.get()][0].second.peer;
    const PeerId vanishingPeer = seen[server.get()][1].second.peer;

    constexpr std::uint32_t REASON = 42;
    leaving->disconnect(1, REASON);
    // A message sent after the goodbye must go nowhere; the server's count of exactly two events
    // below would show it.
    leaving->send(1, Channel::RELIABLE, "after goodbye");
    // Cuts the link without a word to either end, so both can learn of it only by the time-out.
    network.sever(*vanishing);
    const std::uint64_t severedAt = network.now();
    // Forgets the opening events, so the indexes below start at what followed the goodbye and the
    // cut.
    seen.clear();
    runFor(network, SimNetwork::TIMEOUT_US + 100 * MS,
           {{server.get(), record(server.get())},
            {leaving.get(), record(leaving.get())},
            {vanishing.get(), record(vanishing.get())},
            {lonely.get(), record(lonely.get())}});
    ASSERT_EQ(seen[server.get()].size(), 2u);
    EXPECT_EQ(seen[server.get()][0].second.kind, Kind::DISCONNECTED);
    EXPECT_EQ(seen[server.get()][0].second.peer, leavingPeer);
    EXPECT_EQ(seen[server.get()][0].second.reason, REASON);
    EXPECT_EQ(seen[server.get()][1].second.kind, Kind::DISCONNECTED);
    EXPECT_EQ(seen[server.get()][1].second.peer, vanishingPeer);
    // The silence is counted from the cut itself, not from the last message that came before it.
    EXPECT_EQ(seen[server.get()][1].first, severedAt + SimNetwork::TIMEOUT_US);
    // The one who left hears nothing more; the one cut off and the lonely one time out.
    EXPECT_TRUE(seen[leaving.get()].empty());
    ASSERT_EQ(seen[vanishing.get()].size(), 1u);
    EXPECT_EQ(seen[vanishing.get()][0].second.kind, Kind::DISCONNECTED);
    ASSERT_EQ(seen[lonely.get()].size(), 1u);
    EXPECT_EQ(seen[lonely.get()][0].second.kind, Kind::DISCONNECTED);
}

// ------------------------------------------------------------------------------ real sockets

constexpr auto REAL_TIME_LIMIT = std::chrono::seconds(10);
// The longest one service() call may wait, kept short because both ends take turns in one thread
// and each needs the other to be serviced to get its answers.
constexpr int SERVICE_MS = 5;

// Services both until `done` holds, at most REAL_TIME_LIMIT.
bool serviceUntil(Transport& a, Transport& b, std::vector<TransportEvent>& aEvents,
                  std::vector<TransportEvent>& bEvents, const std::function<bool()>& done) {
    // Real sockets run on real time, so the limit is measured with the steady clock, which changes
    // to the system's time cannot move.
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > REAL_TIME_LIMIT) return false;
        // New events are added behind those already there, which lets the conditions count over
        // the whole exchange.
        a.service(aEvents, SERVICE_MS);
        b.service(bEvents, SERVICE_MS);
    }
    return true;
}

std::size_t countOf(const std::vector<TransportEvent>& events, Kind kind) {
    std::size_t n = 0;
    for (const TransportEvent& e : events) n += e.kind == kind ? 1 : 0;
    return n;
}

// Reliable messages of many sizes up to the protocol's largest, and one back.
void exchangeOver(Transport& server, Transport& client, std::vector<TransportEvent>& serverEvents,
                  std::vector<TransportEvent>& clientEvents, std::size_t messages, Channel back) {
    // A failed ASSERT leaves only this function, not the test that called it. Waiting for both
    // ends matters because they learn of the connection at different moments.
    ASSERT_TRUE(serviceUntil(server, client, serverEvents, clientEvents, [&] {
        return countOf(serverEvents, Kind::CONNECTED) == 1 &&
               countOf(clientEvents, Kind::CONNECTED) == 1;
    }));
    // The connection is the first event of the server's list, and it carries the number by which
    // the server must address this client.
    const PeerId peer = serverEvents.front().peer;
    for (std::size_t k = 0; k < messages; k++) {
        // The sizes climb by 97 and wrap below 3001: k = 30 gives 2911 bytes, k = 31 gives 8. The
        // fill byte is k, so a message out of its place is noticed by its content too.
        client.send(1, Channel::RELIABLE, std::string(1 + k * 97 % 3000, static_cast<char>(k)));
    }
    client.send(1, Channel::RELIABLE, std::string(MAX_MESSAGE_SIZE, 'x'));
    server.send(peer, back, "to the client");
    // Events pile up in the lists, so the server's total must come to every numbered message plus
    // the largest one.
    ASSERT_TRUE(serviceUntil(server, client, serverEvents, clientEvents, [&] {
        return countOf(serverEvents, Kind::RECEIVED) == messages + 1 &&
               countOf(clientEvents, Kind::RECEIVED) >= 1;
    }));
    EXPECT_EQ(clientEvents.back().data, "to the client");
    EXPECT_EQ(clientEvents.back().channel, back);
    // Counts received messages only, skipping the connection event, so k matches the number used
    // when sending.
    std::size_t k = 0;
    for (const TransportEvent& e : serverEvents) {
        if (e.kind != Kind::RECEIVED) continue;
        if (k < messages) {
            EXPECT_EQ(e.data, std::string(1 + k * 97 % 3000, static_cast<char>(k)));
        } else {
            EXPECT_EQ(e.data.size(), MAX_MESSAGE_SIZE);
        }
        EXPECT_EQ(e.channel, Channel::RELIABLE);
        k++;
    }
    EXPECT_GT(client.traffic().bytesSent, MAX_MESSAGE_SIZE);
}

// The client's goodbye reaches the server with its reason. Only over a link that loses nothing:
// through the relay's losses a goodbye is sometimes never delivered (the server then learns of
// the departure by its time-out alone, as from a client that vanished), seen only when the
// sanitizers slow both ends down.
void sayGoodbye(Transport& server, Transport& client, std::vector<TransportEvent>& serverEvents,
                std::vector<TransportEvent>& clientEvents) {
    // The reason travels with the goodbye and has to come out unchanged in the server's event.
    client.disconnect(1, 9);
    ASSERT_TRUE(serviceUntil(server, client, serverEvents, clientEvents,
                             [&] { return countOf(serverEvents, Kind::DISCONNECTED) == 1; }));
    EXPECT_EQ(serverEvents.back().reason, 9u);
}

// The server's answer may go unreliably here, since the loopback is not expected to lose it; the
// relay test asks for it reliably.
TEST(EnetTransport, CarriesMessagesOverLoopbackUpToTheLargest) {
    std::string problem;
    // Port 0 lets the system choose a free one, which boundPort() then tells the client.
    auto server = EnetTransport::listen("127.0.0.1", 0, 4, problem);
    ASSERT_TRUE(server) << problem;
    ASSERT_NE(server->boundPort(), 0);
    auto client = EnetTransport::connect("127.0.0.1", server->boundPort(), problem);
    ASSERT_TRUE(client) << problem;
    std::vector<TransportEvent> serverEvents, clientEvents;
    exchangeOver(*server, *client, serverEvents, clientEvents, 50, Channel::UNRELIABLE);
    sayGoodbye(*server, *client, serverEvents, clientEvents);
}

// The large message comes from a bare ENet host, so that the server's own limit is what is tested
// and not a check on the sending side.
TEST(EnetTransport, RefusesMessagesLargerThanTheProtocolsAndBadAddresses) {
    std::string problem;
    auto server = EnetTransport::listen("127.0.0.1", 0, 4, problem);
    ASSERT_TRUE(server) << problem;
    // A sender of ENet's own with its default limits, sending one message too large.
    ENetHost* raw = enet_host_create(nullptr, 1, NUM_CHANNELS, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server->boundPort();
    // This only begins the connection; it is open once the CONNECT event has come, and ENet takes
    // no messages for the peer before that.
    ENetPeer* peer = enet_host_connect(raw, &address, NUM_CHANNELS, 0);
    ASSERT_NE(peer, nullptr);
    std::vector<TransportEvent> events;
    bool connected = false, sent = false;
    const auto start = std::chrono::steady_clock::now();
    // Long enough for the message's fragments to arrive many times over on the loopback.
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
        ENetEvent event;
        while (enet_host_service(raw, &event, SERVICE_MS) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            // A received packet belongs to whoever took the event and has to be freed here.
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
        if (connected && !sent) {
            // One byte over the limit, the smallest size that must be refused.
            const std::string big(MAX_MESSAGE_SIZE + 1, 'y');
            // ENet copies the bytes into the packet, so big may go out of scope before they are
            // sent.
            enet_peer_send(peer, 0,
                           enet_packet_create(big.data(), big.size(), ENET_PACKET_FLAG_RELIABLE));
            sent = true;
        }
        server->service(events, SERVICE_MS);
    }
    // Frees the peer along with its host, so neither may be used from here on.
    enet_host_destroy(raw);
    // Without a connection the large message would never have been sent, and its absence below
    // would prove nothing.
    EXPECT_TRUE(connected);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, Kind::CONNECTED);
    for (const TransportEvent& e : events) {
        EXPECT_NE(e.kind, Kind::RECEIVED) << "a message beyond the protocol's largest came through";
    }
    // A bad address fails at once with an empty result and the reason in problem, unlike a port
    // nobody answers.
    EXPECT_FALSE(EnetTransport::connect("not an address", 1, problem));
    EXPECT_EQ(problem, "\"not an address\" is no IPv4 address");
}

TEST(UdpRelay, CarriesEnetThroughDelayAndLoss) {
    std::string problem;
    auto server = EnetTransport::listen("127.0.0.1", 0, 4, problem);
    ASSERT_TRUE(server) << problem;
    // Here the delay is for one way: 20 ms give or take 5, so at least 15, with a tenth of the
    // datagrams lost.
    const UdpRelay::Conditions slow{20, 5, 0.1};
    // The relay stands between the two: it passes on to the server's port, and the client connects
    // to the relay's own port, which is read only after start().
    UdpRelay relay(server->boundPort(), slow, slow, 1);
    ASSERT_TRUE(relay.start(problem)) << problem;
    auto client = EnetTransport::connect("127.0.0.1", relay.port(), problem);
    ASSERT_TRUE(client) << problem;
    std::vector<TransportEvent> serverEvents, clientEvents;
    const auto start = std::chrono::steady_clock::now();
    // Both directions lose datagrams, so the answer goes reliably too; an unreliable one could
    // vanish and leave the wait to run out.
    exchangeOver(*server, *client, serverEvents, clientEvents, 30, Channel::RELIABLE);
    const auto took = std::chrono::steady_clock::now() - start;
    // Stopped before its counts are read, so that they no longer change between the checks.
    relay.stop();
    // Only a lower bound, since ENet may pack small messages into one datagram, split large ones
    // and resend lost ones.
    EXPECT_GT(relay.counts().relayed, 30u);
    EXPECT_GT(relay.counts().dropped, 0u);
    // At least four trips through the delays of 15 ms or more: the connection's three (asked,
    // granted, confirmed) and the server's answer.
    EXPECT_GT(took, std::chrono::milliseconds(4 * 15));
}

}  // namespace
