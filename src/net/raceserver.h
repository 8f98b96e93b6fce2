#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "net/commandledger.h"
#include "net/lobby.h"
#include "net/packetreader.h"
#include "net/racemodel.h"
#include "net/serveroptions.h"
#include "net/transport.h"

namespace Net {

// The authority of online races. It keeps the lobby, starts each race when its players are
// ready, runs the race at the fixed rate and decides, for every step and every human kart, which
// command counts (Net::CommandLedger); it sends those to every client, compares the clients'
// fingerprints with its own world and sends a snapshot to one that differs. It never takes a
// position or a result from a client.
//
// It is pumped: update(now) does everything due by `now` on the clock it is given, so that a
// thread runs it at real time (Net::ServerThread, rallora-server) and a test runs it on a
// simulated clock. One line per event goes to the log: joined, left, refused and why, cut off,
// resynced, started, finished.
class RaceServer {
   public:
    struct Stats {
        PacketReader::Counts packets;  // every peer's, added up
        std::uint64_t resyncs = 0;     // snapshots sent to repair a client that differed
        std::uint64_t lateCommands = 0;
        std::uint64_t replacedSteps = 0;  // steps of a human kart run with the previous command
        std::uint64_t computerSteps = 0;  // steps of a human kart on the computer steering
        int racesRun = 0;
    };

    // A player silent this long drives under the computer steering until it sends again.
    static constexpr std::uint32_t SILENT_STEPS = 30;
    // Steps caught up at most in one update after a stall (the rest follow in the next ones).
    static constexpr std::uint32_t MOST_STEPS_PER_UPDATE = 12;
    // The fingerprints kept to compare with the clients', one a second.
    static constexpr std::size_t FINGERPRINTS_KEPT = 20;
    static constexpr std::uint32_t FINGERPRINT_INTERVAL = 60;
    // After a race's last step, how long the server goes on confirming to clients that do not
    // hold it all yet.
    static constexpr std::uint64_t LINGER_US = 3000000;
    // A connection must greet within this time.
    static constexpr std::uint64_t GREETING_TIMEOUT_US = 5000000;
    // The least time between two snapshots sent to repair one peer.
    static constexpr std::uint64_t RESYNC_INTERVAL_US = 5000000;

    RaceServer(ServerOptions options, std::unique_ptr<Transport> transport,
               std::shared_ptr<RaceFactory> factory, std::uint64_t assetFingerprint,
               std::ostream& log);
    ~RaceServer();
    RaceServer(const RaceServer&) = delete;
    RaceServer& operator=(const RaceServer&) = delete;

    // Does everything due by `nowUs`. False once every race has been run (or it was stopped)
    // and the clients were told.
    bool update(std::uint64_t nowUs);
    // Tells every client the server stops; update() returns false from then on.
    void stop();

    // Each race's results, as rallora-sim prints them, once it has ended.
    const std::vector<std::string>& results() const { return raceResults; }
    const std::vector<RaceEnd>& ends() const { return raceEnds; }
    Stats stats() const;
    Traffic traffic() const { return transport->traffic(); }
    bool racing() const { return model != nullptr && !model->finished(); }
    std::uint32_t step() const;
    const Lobby& getLobby() const { return lobby; }
    // Connections still open (the server's own goodbyes go out while there are).
    std::size_t connectedPeers() const { return transport->openConnections(); }

   private:
    struct Peer;

    void handle(const TransportEvent& event);
    void dropSilentConnections();
    void handleMessage(Peer& peer, const Message& message);
    void greet(Peer& peer, const Hello& hello);
    void refuse(Peer& peer, RefusalReason reason);
    void endReplacedConnection(std::uint8_t client);
    void leave(Peer& peer);
    void cutOff(PeerId id, const char* why);
    void takeCommands(Peer& peer, const Commands& commands);
    void compareFingerprint(Peer& peer, const Fingerprint& fingerprint);
    void sendSnapshot(Peer& peer);
    void broadcastLobby();
    void startIfReady();
    void startRace();
    void sendCountdown();
    void runDueSteps(std::uint64_t nowUs);
    void confirmToEveryone();
    std::uint32_t firstToConfirm(PeerId id, const Peer& peer) const;
    void endRace();
    bool everyoneHasTheEnd() const;
    void closeRaceWhenConfirmed();
    void send(PeerId id, Channel channel, const Message& message);
    PacketReader::Sender senderOf(const Peer& peer) const;
    std::vector<bool> awayBySlot() const;
    std::string nameOf(const Peer& peer) const;

    ServerOptions options;
    std::unique_ptr<Transport> transport;
    std::shared_ptr<RaceFactory> factory;
    std::uint64_t assetFingerprint;
    std::ostream& log;

    std::map<PeerId, std::unique_ptr<Peer>> peers;
    std::uint8_t nextClient = 1;
    std::uint64_t tokenState;
    Lobby lobby;
    std::uint64_t nowUs = 0;

    // The race under way.
    std::unique_ptr<RaceModel> model;
    std::unique_ptr<CommandLedger> ledger;
    RaceStart start;
    // By lobby seat: its slot among the human karts.
    std::vector<int> slotOfSeat;
    // By slot: the last step its player sent a command for (0: none yet).
    std::vector<std::uint32_t> lastSent;
    std::uint64_t firstStepUs = 0;
    std::uint64_t endedAtUs = 0;
    std::uint64_t lastConfirmationUs = 0;
    std::map<std::uint32_t, std::uint64_t> fingerprints;

    std::vector<std::string> raceResults;
    std::vector<RaceEnd> raceEnds;
    Stats counted;
    PacketReader::Counts goneCounts;
    bool stopped = false;
    bool done = false;
};

}  // namespace Net
