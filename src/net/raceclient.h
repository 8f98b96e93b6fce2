#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/packetreader.h"
#include "net/racemodel.h"
#include "net/stepclock.h"
#include "net/transport.h"

namespace Net {

// One machine's side of an online race: its players (one or two, or none to watch), the lobby as
// the server tells it, and the race run ahead of the server with prediction and rollback.
//
// - The race runs half a round trip and a margin ahead of the server (Net::StepClock), so that
//   the players' commands reach the server in time; each step's commands of this machine's
//   players are sent with the unconfirmed ones before them repeated.
// - Every other human kart is predicted by repeating its last confirmed command. When the
//   server's confirmations differ from what a step was run with, the race is put back to the
//   step before (a snapshot of every step of the last few seconds is kept) and run forward again
//   to the present, within the same update. This machine's own karts run with their own
//   commands, so only a late command the server replaced, or another kart touching them,
//   changes them.
// - Once a second it sends the fingerprint of a fully confirmed step; a server that finds it
//   differs sends the whole race, and the client goes on from there.
// - A bot (rallora-sim --join --bot) lets the computer steering drive its kart, and chooses a
//   free character and says it is ready by itself.
//
// It is pumped like the server: update(now) does everything due by `now`.
class RaceClient {
   public:
    enum class State { CONNECTING, LOBBY, RACING, FINISHED, REFUSED, LOST };

    struct Options {
        std::vector<std::string> names;  // this machine's players; none: watch
        std::uint64_t rejoinToken = 0;   // from an earlier connection: take its seats back
        bool bot = false;
        std::uint64_t assetFingerprint = 0;
        std::string gameVersion;  // empty: this build's
    };

    struct Stats {
        PacketReader::Counts packets;
        std::uint64_t stepsRun = 0;  // every step, those run again after a rollback included
        std::uint64_t rollbacks = 0;
        std::vector<std::uint32_t> rollbackDepths;  // steps run again, one entry per rollback
        std::uint64_t longestRollbackNs = 0;        // the restore and the steps run again
        std::uint64_t ownCorrections = 0;  // rollbacks that changed this machine's own karts
        std::uint64_t ownReplaced = 0;     // own steps the server ran with another command
        std::uint64_t resyncs = 0;         // snapshots taken from the server
        std::uint64_t fingerprintsSent = 0;
    };

    // Steps run at most in one update (a client far behind catches up over a few).
    static constexpr std::uint32_t MOST_STEPS_PER_UPDATE = 30;
    static constexpr std::uint32_t FINGERPRINT_INTERVAL = 60;

    RaceClient(Options options, std::unique_ptr<Transport> transport,
               std::shared_ptr<RaceFactory> factory);
    ~RaceClient();
    RaceClient(const RaceClient&) = delete;
    RaceClient& operator=(const RaceClient&) = delete;

    void update(std::uint64_t nowUs);
    // Leaves the server (the connection ends once what is queued is sent).
    void leave();
    // After a lost connection: greets the server again over `transport` with this machine's
    // token and takes its seats back. The race under way stays the same model (the screens keep
    // drawing the same world), put where the server is by its snapshot.
    void reconnect(std::unique_ptr<Transport> transport);

    State state() const { return current; }
    // Why it was refused or lost, in one line for the player.
    const std::string& problem() const { return why; }
    // The same as values: the server's refusal (REFUSED), and the reason the server gave for
    // ending the connection (none when it was simply lost, or left).
    std::optional<RefusalReason> refusal() const { return refusedFor; }
    std::optional<ClosingReason> closing() const { return closedFor; }
    // The transport's round trip to the server, in milliseconds.
    std::uint32_t roundTripMs() const;

    // The lobby.
    const LobbyState& lobby() const { return lobbyState; }
    std::uint8_t clientId() const { return ownClient; }
    std::uint64_t rejoinToken() const { return token; }
    bool isHost() const;
    void choose(int localPlayer, std::uint8_t character, bool ready);
    void setRace(const LobbySettings& settings);
    void startRace();

    // The race: the command each local player holds from now on.
    void setCommand(int localPlayer, const KartCommand& command);
    // The race as this machine predicts it (null before the start). The game's is a
    // Net::WorldModel.
    const RaceModel* race() const { return model.get(); }
    RaceModel* race() { return model.get(); }
    // How long until this machine runs `step` (negative once it is past): step 1 is the start.
    std::int64_t microsecondsToStep(std::uint32_t step, std::uint64_t nowUs) const;
    // The race start's kart of each lobby seat.
    const std::vector<std::uint8_t>& kartOfSeat() const { return raceStart.kartOfSeat; }
    // Whether the computer steering drove a human kart in the newest confirmed step (its player
    // away or silent).
    bool computerDrives(std::uint8_t kart) const;
    std::uint32_t step() const { return currentStep; }
    std::uint32_t confirmedStep() const { return confirmedThrough; }
    // The karts this machine's players drive, in the order of the players.
    const std::vector<std::uint8_t>& ownKarts() const { return ownKartList; }
    // Once FINISHED: the results as this machine ran the race, and as the server said them.
    const RaceEnd& ownResults() const { return ownEnd; }
    const RaceEnd& serverResults() const { return serverEnd; }
    std::string resultLines() const;

    const Stats& stats() const { return counted; }
    Traffic traffic() const { return transport->traffic(); }

   private:
    void handle(const TransportEvent& event);
    void handleMessage(const Message& message);
    void lose(const std::string& reason);
    void beginRace(const RaceStart& start);
    void takeConfirmed(const Confirmed& confirmed);
    void takeSnapshot(const Snapshot& snapshot);
    void chooseAsBot();
    void runDueSteps(std::uint64_t nowUs);
    void runStep(std::uint32_t step);
    std::vector<ConfirmedCommand> inputsFor(std::uint32_t step);
    void rollBackTo(std::uint32_t firstWrong);
    void sendCommands();
    void sendFingerprints();
    void finishIfDone();
    std::uint64_t ownKartsHash() const;
    std::uint64_t roundTripUs() const;
    void send(Channel channel, const Message& message);

    Options options;
    std::unique_ptr<Transport> transport;
    std::shared_ptr<RaceFactory> factory;
    PacketReader reader;
    State current = State::CONNECTING;
    std::string why;
    std::optional<RefusalReason> refusedFor;
    std::optional<ClosingReason> closedFor;
    PeerId server = 0;
    bool connected = false;
    std::uint64_t nowUs = 0;

    std::uint8_t ownClient = 0;
    std::uint64_t token = 0;
    LobbyState lobbyState;
    std::vector<KartCommand> held;

    // The race.
    std::unique_ptr<RaceModel> model;
    RaceStart raceStart;
    StepClock clock;
    std::vector<std::uint8_t> humanKarts;
    std::vector<std::uint8_t> ownKartList;
    std::vector<int> ownSlots;  // by local player
    std::uint32_t currentStep = 0;
    std::uint32_t confirmedThrough = 0;
    std::uint32_t ackedSent = 0;
    std::uint32_t fingerprinted = 0;  // the last step a fingerprint was sent for
    // The newest step of this machine's commands the server is known to hold.
    std::uint32_t serverHas = 0;
    std::uint64_t lastAckUs = 0;
    // Confirmed commands of the steps after the oldest snapshot kept, by step.
    std::map<std::uint32_t, std::vector<ConfirmedCommand>> confirmed;
    // By slot: the last confirmed command (what the kart is predicted to do).
    std::vector<ConfirmedCommand> lastConfirmed;
    // What each step not yet confirmed was run with, by step.
    std::map<std::uint32_t, std::vector<ConfirmedCommand>> used;
    // This machine's commands of the steps not yet confirmed, by step, by local player.
    std::map<std::uint32_t, std::vector<KartCommand>> own;
    std::uint32_t lastStep = 0;  // the race's last step, once the server has said it
    bool ended = false;
    RaceEnd ownEnd, serverEnd;
    std::string finalLines;
    Stats counted;
};

}  // namespace Net
