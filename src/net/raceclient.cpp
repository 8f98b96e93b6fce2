#include "net/raceclient.h"

#include <algorithm>
#include <chrono>

#include "installlayout.h"
#include "net/messagecodec.h"

namespace Net {

namespace {
constexpr std::uint64_t MICROSECONDS_PER_MILLISECOND = 1000;
// Steps more than the greatest lead reported that a command still travels: the reports are the
// least lead of each step's packets, and a packet quicker than those of the last second may
// still bring a command in time.
constexpr std::uint32_t LEAD_ALLOWANCE = 1;
}  // namespace

RaceClient::RaceClient(Options options, std::unique_ptr<Transport> transport,
                       std::shared_ptr<RaceFactory> factory)
    : options(std::move(options)),
      transport(std::move(transport)),
      factory(std::move(factory)),
      held(this->options.names.size()) {
    if (this->options.gameVersion.empty()) this->options.gameVersion = InstallLayout::VERSION;
}

RaceClient::~RaceClient() = default;

void RaceClient::send(Channel channel, const Message& message) {
    if (connected) transport->send(server, channel, MessageCodec::encode(message));
}

void RaceClient::leave() {
    if (connected) transport->disconnect(server, 0);
    connected = false;
    if (current != State::FINISHED) lose("left the server");
}

void RaceClient::lose(const std::string& reason) {
    if (current == State::REFUSED || current == State::LOST) return;
    why = reason;
    current = State::LOST;
}

bool RaceClient::isHost() const { return connected && lobbyState.hostClient == ownClient; }

void RaceClient::choose(int localPlayer, std::uint8_t character, bool ready) {
    send(Channel::RELIABLE, LobbyChoice{static_cast<std::uint8_t>(localPlayer), character, ready});
}

void RaceClient::setRace(const LobbySettings& settings) { send(Channel::RELIABLE, settings); }

void RaceClient::startRace() { send(Channel::RELIABLE, StartRequest{}); }

void RaceClient::setCommand(int localPlayer, const KartCommand& command) {
    if (localPlayer >= 0 && static_cast<std::size_t>(localPlayer) < held.size()) {
        held[static_cast<std::size_t>(localPlayer)] = command;
    }
}

std::string RaceClient::resultLines() const { return finalLines; }

std::uint32_t RaceClient::roundTripMs() const {
    return connected ? transport->roundTripMs(server) : 0;
}

std::uint64_t RaceClient::roundTripUs() const {
    return static_cast<std::uint64_t>(roundTripMs()) * MICROSECONDS_PER_MILLISECOND;
}

std::int64_t RaceClient::microsecondsToStep(std::uint32_t step, std::uint64_t now) const {
    return clock.untilStep(step, now);
}

bool RaceClient::computerDrives(std::uint8_t kart) const {
    const auto slot = std::find(humanKarts.begin(), humanKarts.end(), kart);
    if (slot == humanKarts.end()) return false;
    return lastConfirmed[static_cast<std::size_t>(slot - humanKarts.begin())].computer;
}

void RaceClient::reconnect(std::unique_ptr<Transport> newTransport) {
    if (connected) transport->disconnect(server, 0);
    transport = std::move(newTransport);
    reader = PacketReader();
    connected = false;
    server = 0;
    // A watcher has no seats to take back: it simply watches again.
    options.rejoinToken = options.names.empty() ? 0 : token;
    why.clear();
    refusedFor.reset();
    closedFor.reset();
    current = State::CONNECTING;
}

// ---------------------------------------------------------------------------------------------
// Messages

void RaceClient::update(std::uint64_t now) {
    nowUs = now;
    std::vector<TransportEvent> events;
    transport->service(events, 0);
    for (const TransportEvent& event : events) handle(event);
    if (current == State::RACING) {
        const std::uint32_t before = currentStep;
        runDueSteps(now);
        // Commands once a step; a client with nothing to send says what it holds, as often.
        const bool sending = !ownSlots.empty() && !(ended && currentStep >= lastStep);
        if (sending ? currentStep != before
                    : confirmedThrough != ackedSent && now >= lastAckUs + StepClock::STEP_US) {
            sendCommands();
        }
        sendFingerprints();
        finishIfDone();
    }
    transport->flush();
}

void RaceClient::handle(const TransportEvent& event) {
    switch (event.kind) {
        case TransportEvent::Kind::CONNECTED: {
            server = event.peer;
            connected = true;
            Hello hello;
            hello.gameVersion = options.gameVersion;
            hello.assetFingerprint = options.assetFingerprint;
            hello.rejoinToken = options.rejoinToken;
            hello.names = options.names;
            send(Channel::RELIABLE, hello);
            return;
        }
        case TransportEvent::Kind::DISCONNECTED:
            if (current == State::RACING) finishIfDone();
            connected = false;
            if (event.reason == 0 || event.reason > MAX_CLOSING_REASON) {
                lose(current == State::CONNECTING ? "the server does not answer"
                                                  : "the connection to the server was lost");
            } else {
                closedFor = static_cast<ClosingReason>(event.reason);
                if (current != State::FINISHED) lose(describe(*closedFor));
            }
            return;
        case TransportEvent::Kind::RECEIVED: {
            const PacketReader::Result result = reader.readFromServer(event.data);
            counted.packets = reader.counts();
            if (result.message) handleMessage(*result.message);
            // Done as soon as it can be, before a goodbye that may follow in the same turn.
            if (current == State::RACING) finishIfDone();
            return;
        }
    }
}

void RaceClient::handleMessage(const Message& message) {
    if (const auto* welcome = std::get_if<Welcome>(&message)) {
        ownClient = welcome->clientId;
        token = welcome->rejoinToken;
        if (current == State::CONNECTING) current = State::LOBBY;
    } else if (const auto* refused = std::get_if<Refused>(&message)) {
        why = describe(refused->reason);
        refusedFor = refused->reason;
        if (refused->reason == RefusalReason::GAME_VERSION) {
            why += " (" + refused->serverGameVersion + ", this one " + options.gameVersion + ")";
        }
        current = State::REFUSED;
    } else if (const auto* lobby = std::get_if<LobbyState>(&message)) {
        lobbyState = *lobby;
        // Also after a race, for the next one.
        if (options.bot && (current == State::LOBBY || current == State::FINISHED)) chooseAsBot();
    } else if (const auto* start = std::get_if<RaceStart>(&message)) {
        beginRace(*start);
    } else if (const auto* confirmation = std::get_if<Confirmed>(&message)) {
        if (model) takeConfirmed(*confirmation);
    } else if (const auto* snapshot = std::get_if<Snapshot>(&message)) {
        if (model) takeSnapshot(*snapshot);
    } else if (const auto* end = std::get_if<RaceEnd>(&message)) {
        if (model) {
            serverEnd = *end;
            lastStep = end->lastStep;
            ended = true;
        }
    } else if (const auto* countdown = std::get_if<Countdown>(&message)) {
        if (model && currentStep == 0) {
            clock.observe(nowUs, 0, countdown->microsecondsToFirstStep, roundTripUs(), true);
        }
    } else if (const auto* closing = std::get_if<Closing>(&message)) {
        if (current != State::LOST) closedFor = closing->reason;
        if (current != State::FINISHED) lose(describe(closing->reason));
    }
}

void RaceClient::chooseAsBot() {
    std::vector<bool> taken(NUM_KARTS, false);
    for (const LobbySeat& seat : lobbyState.seats) {
        if (seat.character != NO_CHARACTER) taken[seat.character] = true;
    }
    int localPlayer = 0;
    for (const LobbySeat& seat : lobbyState.seats) {
        if (seat.clientId != ownClient) continue;
        if (seat.character == NO_CHARACTER || !seat.ready) {
            std::uint8_t character = seat.character;
            for (std::uint8_t c = 0; c < NUM_KARTS && character == NO_CHARACTER; c++) {
                if (!taken[c]) character = c;
            }
            if (character != NO_CHARACTER) {
                taken[character] = true;
                choose(localPlayer, character, true);
            }
        }
        localPlayer++;
    }
}

// ---------------------------------------------------------------------------------------------
// The race

void RaceClient::beginRace(const RaceStart& start) {
    // The same race again after a reconnection keeps its model: the snapshot that follows puts
    // it where the server is.
    const bool same = model && start == raceStart;
    if (!same) {
        std::string problem;
        model = factory->create(start, problem);
        if (!model) {
            lose("the race cannot be made here: " + problem);
            return;
        }
    }
    raceStart = start;
    humanKarts = start.kartOfSeat;
    std::sort(humanKarts.begin(), humanKarts.end());
    ownKartList.clear();
    ownSlots.clear();
    for (std::size_t seat = 0; seat < lobbyState.seats.size() && seat < start.kartOfSeat.size();
         seat++) {
        if (lobbyState.seats[seat].clientId != ownClient) continue;
        const std::uint8_t kart = start.kartOfSeat[seat];
        ownKartList.push_back(kart);
        ownSlots.push_back(static_cast<int>(std::find(humanKarts.begin(), humanKarts.end(), kart) -
                                            humanKarts.begin()));
    }
    lastConfirmed.assign(humanKarts.size(), ConfirmedCommand());
    confirmed.clear();
    used.clear();
    own.clear();
    currentStep = confirmedThrough = ackedSent = start.firstStep;
    serverHas = 0;
    fingerprinted = start.firstStep / FINGERPRINT_INTERVAL * FINGERPRINT_INTERVAL;
    lastStep = 0;
    ended = false;
    if (!same) model->keep();
    clock = StepClock();
    clock.start(nowUs, start.firstStep, start.countdownSteps * StepClock::STEP_US, roundTripUs());
    current = State::RACING;
}

std::vector<ConfirmedCommand> RaceClient::inputsFor(std::uint32_t step) {
    const auto known = confirmed.find(step);
    if (known != confirmed.end()) return known->second;
    std::vector<ConfirmedCommand> inputs = lastConfirmed;
    auto& mine = own[step];
    if (mine.empty()) {
        // The first time this step runs: this machine's commands for it are taken now.
        for (std::size_t player = 0; player < ownSlots.size(); player++) {
            mine.push_back(options.bot ? model->computerCommand(ownKartList[player])
                                       : held[std::min(player, held.size() - 1)]);
        }
    }
    for (std::size_t player = 0; player < ownSlots.size(); player++) {
        inputs[static_cast<std::size_t>(ownSlots[player])] = ConfirmedCommand{mine[player], false};
    }
    return inputs;
}

void RaceClient::runStep(std::uint32_t step) {
    std::vector<ConfirmedCommand> inputs = inputsFor(step);
    model->step(inputs);
    counted.stepsRun++;
    model->keep();
    if (step > confirmedThrough) used[step] = std::move(inputs);
    currentStep = step;
}

void RaceClient::runDueSteps(std::uint64_t now) {
    if (ended && currentStep >= lastStep) return;
    const std::uint32_t due = clock.due(now);
    // On until the server says the race is over, even where this machine's prediction has
    // everyone through already: the server may still need this machine's commands.
    for (std::uint32_t k = 0; k < MOST_STEPS_PER_UPDATE && currentStep < due; k++) {
        runStep(currentStep + 1);
    }
}

void RaceClient::takeConfirmed(const Confirmed& message) {
    // The server has just run serverStep: the next comes a step later.
    clock.observe(nowUs, message.serverStep, StepClock::STEP_US, roundTripUs(), false);
    if (!ownSlots.empty() && message.stepCount() > 0) {
        clock.report(message.lead);
        // Each of its packets holds every step from the last the server had on: the newest step
        // the server has of this machine's commands, none lost before it (the lead counts from
        // the step before serverStep).
        const std::int64_t received =
            static_cast<std::int64_t>(message.serverStep) + message.lead - 1;
        if (received > static_cast<std::int64_t>(serverHas))
            serverHas = static_cast<std::uint32_t>(received);
    }
    if (message.karts != humanKarts && !message.karts.empty()) return;
    const std::uint32_t next = confirmedThrough + 1;
    const std::uint32_t end = message.firstStep + static_cast<std::uint32_t>(message.stepCount());
    // A gap (sent again soon) or nothing new.
    if (message.stepCount() == 0 || message.firstStep > next || end <= next) return;
    std::uint32_t firstWrong = 0;
    for (std::uint32_t step = next; step < end; step++) {
        std::vector<ConfirmedCommand> inputs;
        for (std::size_t slot = 0; slot < humanKarts.size(); slot++) {
            inputs.push_back(message.commands[slot][step - message.firstStep]);
        }
        const auto ran = used.find(step);
        if (ran != used.end()) {
            for (const int slot : ownSlots) {
                if (ran->second[static_cast<std::size_t>(slot)] !=
                    inputs[static_cast<std::size_t>(slot)]) {
                    counted.ownReplaced++;
                }
            }
            if (firstWrong == 0 && ran->second != inputs) firstWrong = step;
            used.erase(ran);
        }
        own.erase(step);
        lastConfirmed = inputs;
        confirmed[step] = std::move(inputs);
    }
    confirmedThrough = end - 1;
    while (!confirmed.empty() &&
           confirmed.begin()->first + RaceModel::KEPT_STEPS <= confirmedThrough) {
        confirmed.erase(confirmed.begin());
    }
    if (firstWrong != 0) rollBackTo(firstWrong);
}

void RaceClient::rollBackTo(std::uint32_t firstWrong) {
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t ownBefore = ownKartsHash();
    const std::uint32_t present = currentStep;
    if (!model->restoreKept(firstWrong - 1)) {
        // Further back than the race keeps itself: only the server can repair it.
        send(Channel::UNRELIABLE, Fingerprint{currentStep, 0});
        return;
    }
    for (std::uint32_t step = firstWrong; step <= present; step++) runStep(step);
    counted.rollbacks++;
    counted.rollbackDepths.push_back(present - firstWrong + 1);
    const auto took = std::chrono::steady_clock::now() - started;
    counted.longestRollbackNs = std::max<std::uint64_t>(
        counted.longestRollbackNs,
        static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
    if (ownKartsHash() != ownBefore) counted.ownCorrections++;
}

std::uint64_t RaceClient::ownKartsHash() const {
    std::uint64_t hash = 0;
    for (const std::uint8_t kart : ownKartList)
        hash = hash * 1099511628211ull ^ model->kartHash(kart);
    return hash;
}

// Every step a fingerprint is due for (one a second) that is confirmed and run since the last.
void RaceClient::sendFingerprints() {
    const std::uint32_t through = std::min(confirmedThrough, currentStep);
    for (std::uint32_t step = fingerprinted + FINGERPRINT_INTERVAL; step <= through;
         step += FINGERPRINT_INTERVAL) {
        send(Channel::UNRELIABLE, Fingerprint{step, model->keptHash(step)});
        counted.fingerprintsSent++;
        fingerprinted = step;
    }
}

void RaceClient::takeSnapshot(const Snapshot& snapshot) {
    if (!model->decode(snapshot.world)) {
        lose("the server's race cannot be read here");
        return;
    }
    if (currentStep != 0 || confirmedThrough != 0) counted.resyncs++;
    // A snapshot of the race under way places the clock at its step; one taken in the
    // countdown (step 0) leaves it to the countdown's word, else this machine would run the
    // race's first steps at once, the whole countdown ahead of the server.
    if (!clock.started() || (currentStep == 0 && snapshot.step > 0)) {
        clock.start(nowUs, snapshot.step, StepClock::STEP_US, roundTripUs());
    }
    currentStep = confirmedThrough = snapshot.step;
    fingerprinted =
        std::max(fingerprinted, snapshot.step / FINGERPRINT_INTERVAL * FINGERPRINT_INTERVAL);
    model->keep();
    confirmed.clear();
    used.clear();
    own.erase(own.begin(), own.upper_bound(snapshot.step));
    current = State::RACING;
}

void RaceClient::sendCommands() {
    if (ownSlots.empty() || (ended && currentStep >= lastStep)) {
        send(Channel::UNRELIABLE, Ack{confirmedThrough});
        ackedSent = confirmedThrough;
        lastAckUs = nowUs;
        return;
    }
    // The commands the server has not had yet and can still use, the newest at least: a packet
    // reaches the server at most the greatest lead before its newest step runs, by when the
    // steps before that lead have run.
    const std::uint32_t unreceived =
        std::min(std::max(confirmedThrough, serverHas) + 1, currentStep);
    const int lead = clock.greatestLead();
    const std::uint32_t window = lead > 0 ? std::min<std::uint32_t>(
                                                static_cast<std::uint32_t>(lead) + LEAD_ALLOWANCE,
                                                COMMAND_WINDOW)
                                          : COMMAND_WINDOW;
    const std::uint32_t first =
        std::max<std::uint32_t>(unreceived, currentStep >= window ? currentStep - window + 1 : 1);
    for (std::size_t player = 0; player < ownSlots.size(); player++) {
        Commands commands;
        commands.seat = static_cast<std::uint8_t>(player);
        commands.firstStep = first;
        commands.confirmedThrough = confirmedThrough;
        for (std::uint32_t step = first; step <= currentStep; step++) {
            const auto mine = own.find(step);
            if (mine == own.end()) break;
            commands.commands.push_back(mine->second[player]);
        }
        if (commands.commands.empty()) {
            send(Channel::UNRELIABLE, Ack{confirmedThrough});
        } else {
            send(Channel::UNRELIABLE, commands);
        }
    }
    ackedSent = confirmedThrough;
}

void RaceClient::finishIfDone() {
    if (!ended || confirmedThrough < lastStep || currentStep < lastStep) return;
    if (currentStep > lastStep) {
        // Ahead of the end: back to the race's last step, as the server ran it.
        model->restoreKept(lastStep);
        currentStep = lastStep;
    }
    ownEnd = model->results();
    finalLines = model->resultLines();
    send(Channel::UNRELIABLE, Ack{confirmedThrough});
    current = State::FINISHED;
}

}  // namespace Net
