#include "net/raceserver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <random>

#include "installlayout.h"
#include "net/messagecodec.h"
#include "net/splitmix.h"
#include "net/stepclock.h"

namespace Net {

struct RaceServer::Peer {
    PeerId id = 0;
    std::uint8_t client = 0;
    PacketReader reader;
    bool greeted = false;
    // Sent the race's start: takes part in the race or watches it.
    bool inRace = false;
    // The client holds every decision up to this step.
    std::uint32_t confirmedThrough = 0;
    // The newest step of its commands the server holds together with every one before it (those
    // not yet run): the least newest of the packets since the last confirmation told it, so a
    // packet held up behind a quicker one still counts.
    std::uint32_t newestHeld = 0;
    bool leadReported = true;
    std::string name;
    // The last snapshot sent to repair it.
    std::uint64_t connectedAtUs = 0;
    bool resynced = false;
    std::uint64_t lastResyncUs = 0;
    std::uint32_t lastResyncStep = 0;
    // By step (modulo its size): when the step's decisions were last sent to this client.
    std::array<std::uint64_t, RaceModel::KEPT_STEPS> confirmationSentUs{};
};

namespace {
constexpr std::int16_t MOST_LEAD = 1000;
// Each step's decisions go to a client in this many packets in a row (one a step): a step is
// lost only when all of them are, and is then sent again once overdue (below).
constexpr std::uint32_t CONFIRMATION_REPEATS = 4;
// How long past a round trip the server waits for a client to say it holds a step before it
// sends the step again.
constexpr std::uint64_t CONFIRMATION_PATIENCE_US = 3 * StepClock::STEP_US;
// Round trip assumed while the transport knows none yet.
constexpr std::uint64_t UNKNOWN_ROUND_TRIP_US = 300000;
constexpr std::uint64_t MICROSECONDS_PER_MILLISECOND = 1000;

std::uint64_t freshSeed() {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
           static_cast<std::uint64_t>(now);
}
}  // namespace

RaceServer::RaceServer(ServerOptions options, std::unique_ptr<Transport> transport,
                       std::shared_ptr<RaceFactory> factory, std::uint64_t assetFingerprint,
                       std::ostream& log)
    : options(std::move(options)),
      transport(std::move(transport)),
      factory(std::move(factory)),
      assetFingerprint(assetFingerprint),
      log(log),
      tokenState(freshSeed()),
      lobby(this->options.race) {}

RaceServer::~RaceServer() = default;

std::uint32_t RaceServer::step() const { return ledger ? ledger->lastDecided() : 0; }

RaceServer::Stats RaceServer::stats() const {
    Stats stats = counted;
    stats.packets = goneCounts;
    for (const auto& entry : peers) stats.packets += entry.second->reader.counts();
    return stats;
}

bool RaceServer::update(std::uint64_t now) {
    nowUs = now;
    std::vector<TransportEvent> events;
    transport->service(events, 0);
    for (const TransportEvent& event : events) handle(event);
    dropSilentConnections();
    if (!done) {
        const std::uint32_t before = step();
        runDueSteps(now);
        if (step() != before) confirmToEveryone();
        if (model && model->finished()) closeRaceWhenConfirmed();
    }
    transport->flush();
    return !done;
}

void RaceServer::stop() {
    if (done) return;
    for (const auto& entry : peers) {
        if (entry.second->greeted)
            send(entry.first, Channel::RELIABLE, Closing{ClosingReason::SERVER_STOPPED});
        transport->disconnect(entry.first,
                              static_cast<std::uint32_t>(ClosingReason::SERVER_STOPPED));
    }
    log << "server: stopped, the clients are told" << std::endl;
    stopped = done = true;
}

// A connection that never greets would hold a place for nothing.
void RaceServer::dropSilentConnections() {
    for (auto it = peers.begin(); it != peers.end();) {
        Peer& peer = *it->second;
        if (peer.greeted || nowUs < peer.connectedAtUs + GREETING_TIMEOUT_US) {
            ++it;
            continue;
        }
        log << "server: dropped " << nameOf(peer) << ": it never said who it is" << std::endl;
        transport->disconnect(peer.id, static_cast<std::uint32_t>(ClosingReason::KICKED));
        goneCounts += peer.reader.counts();
        it = peers.erase(it);
    }
}

void RaceServer::send(PeerId id, Channel channel, const Message& message) {
    transport->send(id, channel, MessageCodec::encode(message));
}

std::string RaceServer::nameOf(const Peer& peer) const {
    return peer.name.empty() ? "client " + std::to_string(peer.client) : peer.name;
}

// ---------------------------------------------------------------------------------------------
// Peers and the lobby

void RaceServer::handle(const TransportEvent& event) {
    const auto found = peers.find(event.peer);
    switch (event.kind) {
        case TransportEvent::Kind::CONNECTED: {
            if (done) {
                transport->disconnect(event.peer,
                                      static_cast<std::uint32_t>(ClosingReason::SERVER_STOPPED));
                return;
            }
            auto peer = std::make_unique<Peer>();
            peer->id = event.peer;
            peer->connectedAtUs = nowUs;
            peer->client = nextClient++;
            if (nextClient == 0) nextClient = 1;
            peers[event.peer] = std::move(peer);
            return;
        }
        case TransportEvent::Kind::DISCONNECTED:
            if (found != peers.end()) leave(*found->second);
            return;
        case TransportEvent::Kind::RECEIVED:
            break;
    }
    if (found == peers.end() || done) return;
    Peer& peer = *found->second;
    const PacketReader::Result result =
        peer.reader.readFromClient(event.data, senderOf(peer), nowUs);
    if (peer.reader.flooded()) {
        cutOff(peer.id, "it sent more than the server takes");
        return;
    }
    if (result.verdict != PacketReader::Verdict::TAKEN) {
        // A client that cannot even greet properly is told so.
        if (!peer.greeted && result.verdict == PacketReader::Verdict::MALFORMED) {
            refuse(peer, RefusalReason::MALFORMED);
        }
        return;
    }
    handleMessage(peer, *result.message);
}

PacketReader::Sender RaceServer::senderOf(const Peer& peer) const {
    PacketReader::Sender sender;
    sender.greeted = peer.greeted;
    sender.seats = static_cast<int>(lobby.seatsOf(peer.client).size());
    sender.host = lobby.isHost(peer.client);
    sender.raceRunning = model != nullptr;
    sender.serverStep = step();
    return sender;
}

void RaceServer::handleMessage(Peer& peer, const Message& message) {
    if (const auto* hello = std::get_if<Hello>(&message)) {
        greet(peer, *hello);
    } else if (const auto* choice = std::get_if<LobbyChoice>(&message)) {
        if (lobby.choose(peer.client, choice->seat, choice->character, choice->ready)) {
            broadcastLobby();
            startIfReady();
        }
    } else if (const auto* settings = std::get_if<LobbySettings>(&message)) {
        if (lobby.setSettings(peer.client, *settings)) broadcastLobby();
    } else if (std::holds_alternative<StartRequest>(message)) {
        if (options.hostStarts && !model && lobby.ready(1)) startRace();
    } else if (const auto* commands = std::get_if<Commands>(&message)) {
        takeCommands(peer, *commands);
    } else if (const auto* fingerprint = std::get_if<Fingerprint>(&message)) {
        compareFingerprint(peer, *fingerprint);
    } else if (const auto* ack = std::get_if<Ack>(&message)) {
        if (ack->confirmedThrough != NO_STEP) {
            peer.confirmedThrough = std::max(peer.confirmedThrough, ack->confirmedThrough);
        }
    }
}

void RaceServer::greet(Peer& peer, const Hello& hello) {
    if (hello.protocolVersion != PROTOCOL_VERSION)
        return refuse(peer, RefusalReason::PROTOCOL_VERSION);
    if (hello.gameVersion != InstallLayout::VERSION)
        return refuse(peer, RefusalReason::GAME_VERSION);
    if (hello.assetFingerprint != assetFingerprint) return refuse(peer, RefusalReason::ASSETS);
    SplitMix tokens(tokenState);
    tokenState = tokens.next();
    const Lobby::Joined joined = hello.rejoinToken != 0
                                     ? lobby.rejoin(peer.client, hello.rejoinToken)
                                     : lobby.join(peer.client, hello.names, tokens.next() | 1u);
    if (!joined.ok) return refuse(peer, joined.refusal);
    if (joined.replaced != 0) endReplacedConnection(joined.replaced);
    peer.greeted = true;
    const std::vector<std::uint8_t> seats = lobby.seatsOf(peer.client);
    for (const std::uint8_t seat : seats) {
        if (!peer.name.empty()) peer.name += " and ";
        peer.name += lobby.state().seats[seat].name;
    }
    send(peer.id, Channel::RELIABLE, Welcome{peer.client, joined.token, seats});
    log << "server: "
        << (seats.empty()       ? "watching: "
            : hello.rejoinToken ? "back: "
                                : "joined: ")
        << nameOf(peer) << std::endl;
    broadcastLobby();
    if (model) {
        // Into the race under way: its start, then the world as it stands.
        send(peer.id, Channel::RELIABLE, start);
        peer.inRace = true;
        sendSnapshot(peer);
    }
    startIfReady();
}

// The connection whose seats a token has just taken: it is told and dropped, its seats stay.
void RaceServer::endReplacedConnection(std::uint8_t client) {
    for (const auto& entry : peers) {
        Peer& old = *entry.second;
        if (old.client != client || !old.greeted) continue;
        log << "server: " << nameOf(old) << " has joined again on another connection" << std::endl;
        send(old.id, Channel::RELIABLE, Closing{ClosingReason::REPLACED});
        transport->disconnect(old.id, static_cast<std::uint32_t>(ClosingReason::REPLACED));
        goneCounts += old.reader.counts();
        peers.erase(entry.first);
        return;
    }
}

void RaceServer::refuse(Peer& peer, RefusalReason reason) {
    log << "server: refused " << nameOf(peer) << ": " << describe(reason) << std::endl;
    send(peer.id, Channel::RELIABLE, Refused{reason, PROTOCOL_VERSION, InstallLayout::VERSION});
    transport->disconnect(peer.id, 0);
    goneCounts += peer.reader.counts();
    peers.erase(peer.id);
}

void RaceServer::cutOff(PeerId id, const char* why) {
    Peer& peer = *peers.at(id);
    log << "server: cut off " << nameOf(peer) << ": " << why << std::endl;
    send(id, Channel::RELIABLE,
         Refused{RefusalReason::FLOODING, PROTOCOL_VERSION, InstallLayout::VERSION});
    transport->disconnect(id, static_cast<std::uint32_t>(ClosingReason::KICKED));
    if (peer.greeted) lobby.leave(peer.client);
    goneCounts += peer.reader.counts();
    peers.erase(id);
    broadcastLobby();
}

void RaceServer::leave(Peer& peer) {
    if (peer.greeted) {
        lobby.leave(peer.client);
        log << "server: left: " << nameOf(peer) << (model ? " (the computer drives on for it)" : "")
            << std::endl;
    }
    goneCounts += peer.reader.counts();
    const bool greeted = peer.greeted;
    peers.erase(peer.id);
    if (greeted) broadcastLobby();
}

void RaceServer::broadcastLobby() {
    for (const auto& entry : peers) {
        if (entry.second->greeted) send(entry.first, Channel::RELIABLE, lobby.state());
    }
}

void RaceServer::startIfReady() {
    if (!options.hostStarts && !model && !done && lobby.ready(options.players)) startRace();
}

// ---------------------------------------------------------------------------------------------
// The race

void RaceServer::startRace() {
    std::vector<std::uint8_t> characters;
    for (const LobbySeat& seat : lobby.state().seats) characters.push_back(seat.character);
    start = factory->open(lobby.state().settings, characters);
    start.firstStep = 0;
    start.countdownSteps = options.countdownSteps;
    std::string problem;
    model = factory->create(start, problem);
    if (!model) {
        log << "server: the race cannot be made: " << problem << std::endl;
        stop();
        return;
    }
    std::vector<std::uint8_t> humans = start.kartOfSeat;
    std::sort(humans.begin(), humans.end());
    ledger = std::make_unique<CommandLedger>(humans);
    slotOfSeat.clear();
    for (const std::uint8_t kart : start.kartOfSeat) slotOfSeat.push_back(ledger->slotOf(kart));
    lastSent.assign(humans.size(), 0);
    fingerprints.clear();
    lobby.setRacing(true);
    firstStepUs = nowUs + options.countdownSteps * StepClock::STEP_US;
    for (const auto& entry : peers) {
        if (!entry.second->greeted) continue;
        send(entry.first, Channel::RELIABLE, start);
        entry.second->inRace = true;
        entry.second->confirmedThrough = 0;
    }
    log << "server: race " << counted.racesRun + 1 << " starts with " << humans.size() << " player"
        << (humans.size() == 1 ? "" : "s") << std::endl;
}

void RaceServer::takeCommands(Peer& peer, const Commands& commands) {
    const std::vector<std::uint8_t> seats = lobby.seatsOf(peer.client);
    const std::uint8_t seat = seats[commands.seat];
    if (seat >= slotOfSeat.size() || slotOfSeat[seat] < 0) return;
    const auto slot = static_cast<std::size_t>(slotOfSeat[seat]);
    const std::uint64_t before = ledger->lateCount(slot);
    ledger->receive(slot, commands.firstStep, commands.commands);
    counted.lateCommands += ledger->lateCount(slot) - before;
    const std::uint32_t newest =
        commands.firstStep + static_cast<std::uint32_t>(commands.commands.size()) - 1;
    // A packet starts after what the client was told the server holds, so the server holds
    // everything up to its newest step once it is in.
    peer.newestHeld = peer.leadReported ? newest : std::min(peer.newestHeld, newest);
    peer.leadReported = false;
    lastSent[slot] = std::max(lastSent[slot], newest);
    if (commands.confirmedThrough != NO_STEP) {
        peer.confirmedThrough = std::max(peer.confirmedThrough, commands.confirmedThrough);
    }
}

std::vector<bool> RaceServer::awayBySlot() const {
    std::vector<bool> away(ledger->karts().size(), false);
    const std::uint32_t next = ledger->lastDecided() + 1;
    for (std::size_t seat = 0; seat < slotOfSeat.size(); seat++) {
        const auto slot = static_cast<std::size_t>(slotOfSeat[seat]);
        const bool connected =
            seat < lobby.state().seats.size() && lobby.state().seats[seat].connected;
        away[slot] = !connected || lastSent[slot] + SILENT_STEPS < next;
    }
    return away;
}

// Before the first step, once a step: how long until it, for every client's clock.
void RaceServer::sendCountdown() {
    if (nowUs < lastConfirmationUs + StepClock::STEP_US) return;
    lastConfirmationUs = nowUs;
    const Countdown countdown{static_cast<std::uint32_t>(firstStepUs - nowUs)};
    for (const auto& entry : peers) {
        if (entry.second->inRace) send(entry.first, Channel::UNRELIABLE, countdown);
    }
}

void RaceServer::runDueSteps(std::uint64_t now) {
    if (model && ledger->lastDecided() == 0 && now < firstStepUs) sendCountdown();
    for (std::uint32_t k = 0; model && !model->finished() && k < MOST_STEPS_PER_UPDATE; k++) {
        const std::uint32_t next = ledger->lastDecided() + 1;
        if (now < firstStepUs + (next - 1) * StepClock::STEP_US) return;
        ledger->decideNext(awayBySlot());
        std::vector<ConfirmedCommand> decided;
        for (std::size_t slot = 0; slot < ledger->karts().size(); slot++) {
            decided.push_back(ledger->decided(slot, next));
            if (decided.back().computer) counted.computerSteps++;
            if (ledger->lastReplaced(slot) == next) counted.replacedSteps++;
        }
        model->step(decided);
        if (next % FINGERPRINT_INTERVAL == 0) {
            fingerprints[next] = model->hash();
            while (fingerprints.size() > FINGERPRINTS_KEPT)
                fingerprints.erase(fingerprints.begin());
        }
        if (model->finished()) {
            endRace();
            return;
        }
    }
}

void RaceServer::confirmToEveryone() {
    if (!ledger) return;
    lastConfirmationUs = nowUs;
    for (const auto& entry : peers) {
        Peer& peer = *entry.second;
        if (!peer.inRace || peer.confirmedThrough >= ledger->lastDecided()) continue;
        Confirmed confirmed = ledger->confirmation(firstToConfirm(entry.first, peer));
        for (std::uint32_t k = 0; k < confirmed.stepCount(); k++) {
            peer.confirmationSentUs[(confirmed.firstStep + k) % RaceModel::KEPT_STEPS] = nowUs;
        }
        confirmed.serverStep = ledger->lastDecided();
        // Counted from the step before the one just run, as it stood while the commands came
        // (one step runs between their arrival and this confirmation); when nothing has come
        // since the last one, the lead shrinks with every step run.
        const std::int64_t lead = static_cast<std::int64_t>(peer.newestHeld) -
                                  static_cast<std::int64_t>(confirmed.serverStep) + 1;
        confirmed.lead =
            static_cast<std::int16_t>(std::clamp<std::int64_t>(lead, -MOST_LEAD, MOST_LEAD));
        peer.leadReported = true;

        for (const std::uint8_t seat : lobby.seatsOf(peer.client)) {
            if (seat >= slotOfSeat.size()) continue;
            const std::uint32_t replaced =
                ledger->lastReplaced(static_cast<std::size_t>(slotOfSeat[seat]));
            if (replaced != NO_STEP &&
                (confirmed.lastReplaced == NO_STEP || replaced > confirmed.lastReplaced)) {
                confirmed.lastReplaced = replaced;
            }
        }
        send(entry.first, Channel::UNRELIABLE, confirmed);
    }
}

// The client needs every step after the last it holds, but what it said it holds is a round trip
// old: the steps sent since are on their way. So the newest few steps go, and the ones from the
// first it lacks only when that one was sent more than a round trip ago (lost, or never sent).
std::uint32_t RaceServer::firstToConfirm(PeerId id, const Peer& peer) const {
    const std::uint32_t lacking = peer.confirmedThrough + 1;
    const std::uint32_t newest = ledger->lastDecided();
    const std::uint64_t sent = peer.confirmationSentUs[lacking % RaceModel::KEPT_STEPS];
    const std::uint32_t roundTripMs = transport->roundTripMs(id);
    const std::uint64_t roundTripUs = roundTripMs == 0
                                          ? UNKNOWN_ROUND_TRIP_US
                                          : std::uint64_t{roundTripMs} * MICROSECONDS_PER_MILLISECOND;
    const bool overdue = sent == 0 || nowUs > sent + roundTripUs + CONFIRMATION_PATIENCE_US;
    if (overdue || newest < lacking + CONFIRMATION_REPEATS) return lacking;
    return newest - CONFIRMATION_REPEATS + 1;
}

void RaceServer::compareFingerprint(Peer& peer, const Fingerprint& fingerprint) {
    const auto found = fingerprints.find(fingerprint.step);
    if (found == fingerprints.end() || found->second == fingerprint.hash) return;
    // A snapshot is large: one a peer at most every RESYNC_INTERVAL_US, and only for a step
    // after the one it was last sent (a fingerprint on its way then is of the old race).
    if (peer.resynced && (nowUs < peer.lastResyncUs + RESYNC_INTERVAL_US ||
                          fingerprint.step <= peer.lastResyncStep)) {
        return;
    }
    peer.resynced = true;
    peer.lastResyncUs = nowUs;
    peer.lastResyncStep = ledger->lastDecided();
    counted.resyncs++;
    log << "server: resynced " << nameOf(peer) << ": its race differed at step " << fingerprint.step
        << std::endl;
    sendSnapshot(peer);
}

void RaceServer::sendSnapshot(Peer& peer) {
    send(peer.id, Channel::RELIABLE, Snapshot{ledger->lastDecided(), model->encode()});
    peer.confirmedThrough = ledger->lastDecided();
}

void RaceServer::endRace() {
    RaceEnd end = model->results();
    end.lastStep = ledger->lastDecided();
    raceEnds.push_back(end);
    raceResults.push_back(model->resultLines());
    for (const auto& entry : peers) {
        if (entry.second->inRace) send(entry.first, Channel::RELIABLE, end);
    }
    counted.racesRun++;
    log << "server: race " << counted.racesRun << " finished at step " << end.lastStep << std::endl;
    endedAtUs = nowUs;
}

bool RaceServer::everyoneHasTheEnd() const {
    for (const auto& entry : peers) {
        if (entry.second->inRace && entry.second->confirmedThrough < ledger->lastDecided())
            return false;
    }
    return true;
}

// Once every client holds the race to its last step (or has had long enough to), the lobby
// comes back, or the server closes after its last race.
void RaceServer::closeRaceWhenConfirmed() {
    if (!everyoneHasTheEnd() && nowUs < endedAtUs + LINGER_US) {
        if (nowUs >= lastConfirmationUs + StepClock::STEP_US) confirmToEveryone();
        return;
    }
    for (const auto& entry : peers) entry.second->inRace = false;
    model.reset();
    ledger.reset();
    lobby.setRacing(false);
    broadcastLobby();
    if (options.rounds == 0 || counted.racesRun < options.rounds) return;
    for (const auto& entry : peers) {
        if (entry.second->greeted)
            send(entry.first, Channel::RELIABLE, Closing{ClosingReason::RACE_OVER});
        transport->disconnect(entry.first, static_cast<std::uint32_t>(ClosingReason::RACE_OVER));
    }
    done = true;
}

}  // namespace Net
