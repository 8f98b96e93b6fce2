#pragma once

// The messages of the online race as plain values, one struct per type of net/protocol.h.
// Net::MessageCodec turns them into bytes and back; a value here is always one the codec can
// write, and what it reads back is equal to what was written.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "entities/kartcommand.h"
#include "net/protocol.h"
#include "race/raceopening.h"

namespace Net {

// A seat's character before it has chosen one.
constexpr std::uint8_t NO_CHARACTER = 0xFF;
// A step number that names no step ("none replaced yet").
constexpr std::uint32_t NO_STEP = 0xFFFFFFFFu;

// ------------------------------------------------------------------------------ client to server

// The first message of a connection. No names: the client only watches.
struct Hello {
    std::uint16_t protocolVersion = PROTOCOL_VERSION;
    std::string gameVersion;
    std::uint64_t assetFingerprint = 0;
    // Zero for a new client; the token of a WELCOME to take its seats back.
    std::uint64_t rejoinToken = 0;
    // One per player on the machine (the server cuts them to MAX_NAME_LENGTH printable ones).
    std::vector<std::string> names;
    bool operator==(const Hello& o) const {
        return protocolVersion == o.protocolVersion && gameVersion == o.gameVersion &&
               assetFingerprint == o.assetFingerprint && rejoinToken == o.rejoinToken &&
               names == o.names;
    }
};

// A player's choice in the lobby; `seat` is the player's number on its machine (0 or 1).
struct LobbyChoice {
    std::uint8_t seat = 0;
    std::uint8_t character = NO_CHARACTER;
    bool ready = false;
    bool operator==(const LobbyChoice& o) const {
        return seat == o.seat && character == o.character && ready == o.ready;
    }
};

// The host's race: a circuit of CIRCUIT_ASSET_NAMES, an engine class, the laps.
struct LobbySettings {
    std::uint8_t circuit = 0;
    std::uint8_t cc = 0;
    std::uint8_t laps = 5;
    bool operator==(const LobbySettings& o) const {
        return circuit == o.circuit && cc == o.cc && laps == o.laps;
    }
};

struct StartRequest {
    bool operator==(const StartRequest&) const { return true; }
};

// One player's commands for the steps firstStep, firstStep + 1, ...: the newest and the ones
// before it the server has not confirmed yet.
struct Commands {
    std::uint8_t seat = 0;
    std::uint32_t firstStep = 0;
    // The client holds every confirmed step up to this one (NO_STEP: none yet), so the server
    // sends confirmations from the step after it.
    std::uint32_t confirmedThrough = NO_STEP;
    std::vector<KartCommand> commands;
    bool operator==(const Commands& o) const {
        return seat == o.seat && firstStep == o.firstStep &&
               confirmedThrough == o.confirmedThrough && commands == o.commands;
    }
};

// The hash of the client's world after a confirmed step.
struct Fingerprint {
    std::uint32_t step = 0;
    std::uint64_t hash = 0;
    bool operator==(const Fingerprint& o) const { return step == o.step && hash == o.hash; }
};

// What a client without players (a watcher) says instead of commands: it holds every confirmed
// step up to this one.
struct Ack {
    std::uint32_t confirmedThrough = NO_STEP;
    bool operator==(const Ack& o) const { return confirmedThrough == o.confirmedThrough; }
};

// ------------------------------------------------------------------------------ server to client

struct Welcome {
    std::uint8_t clientId = 0;
    // Kept by the client to come back with after a lost connection.
    std::uint64_t rejoinToken = 0;
    // The lobby seats of the client's players, in the order of its HELLO's names.
    std::vector<std::uint8_t> seats;
    bool operator==(const Welcome& o) const {
        return clientId == o.clientId && rejoinToken == o.rejoinToken && seats == o.seats;
    }
};

struct Refused {
    RefusalReason reason = RefusalReason::MALFORMED;
    std::uint16_t serverProtocol = PROTOCOL_VERSION;
    std::string serverGameVersion;
    bool operator==(const Refused& o) const {
        return reason == o.reason && serverProtocol == o.serverProtocol &&
               serverGameVersion == o.serverGameVersion;
    }
};

struct LobbySeat {
    std::string name;
    std::uint8_t clientId = 0;
    std::uint8_t character = NO_CHARACTER;
    bool ready = false;
    // False while its client is away (its kart is then on the computer steering).
    bool connected = true;
    bool operator==(const LobbySeat& o) const {
        return name == o.name && clientId == o.clientId && character == o.character &&
               ready == o.ready && connected == o.connected;
    }
};

struct LobbyState {
    LobbySettings settings;
    std::uint8_t hostClient = 0;
    std::vector<LobbySeat> seats;
    bool operator==(const LobbyState& o) const {
        return settings == o.settings && hostClient == o.hostClient && seats == o.seats;
    }
};

// Every machine builds the race from the same opening and runs its step firstStep when the
// server does, `countdownSteps` steps of the server's after this message left it.
struct RaceStart {
    std::uint32_t firstStep = 0;
    std::uint16_t countdownSteps = 0;
    // By lobby seat: the index of the kart it drives in the opening's drivers array.
    std::vector<std::uint8_t> kartOfSeat;
    RaceOpening opening;
    bool operator==(const RaceStart& o) const;
};

// What counts for one human kart at one step: its player's command, or the computer steering
// (the player is away, or has not sent anything yet).
struct ConfirmedCommand {
    KartCommand command;
    bool computer = false;
    bool operator==(const ConfirmedCommand& o) const {
        return command == o.command && computer == o.computer;
    }
    bool operator!=(const ConfirmedCommand& o) const { return !(*this == o); }
};

struct Confirmed {
    std::uint32_t firstStep = 0;
    // The human karts, by index in the drivers array, increasing.
    std::vector<std::uint8_t> karts;
    // By kart (as `karts`), then by step from firstStep; every kart has as many steps.
    std::vector<std::vector<ConfirmedCommand>> commands;
    // The last step the server has run.
    std::uint32_t serverStep = 0;
    // How many steps before they were needed this client's newest commands arrived (negative:
    // after): the client keeps it at its margin by running a little faster or slower.
    std::int16_t lead = 0;
    // The last step for which a late command of this client's was replaced by its previous one
    // (NO_STEP: none).
    std::uint32_t lastReplaced = NO_STEP;
    std::size_t stepCount() const { return commands.empty() ? 0 : commands.front().size(); }
    bool operator==(const Confirmed& o) const {
        return firstStep == o.firstStep && karts == o.karts && commands == o.commands &&
               serverStep == o.serverStep && lead == o.lead && lastReplaced == o.lastReplaced;
    }
};

// The whole world after a step, as the world saves itself.
struct Snapshot {
    std::uint32_t step = 0;
    std::string world;
    bool operator==(const Snapshot& o) const { return step == o.step && world == o.world; }
};

struct RaceEnd {
    struct Place {
        std::uint8_t kart = 0;
        bool finished = false;
        std::uint32_t finishStep = 0;
        bool operator==(const Place& o) const {
            return kart == o.kart && finished == o.finished && finishStep == o.finishStep;
        }
    };
    // Every kart, in finishing order (those that did not finish last).
    std::vector<Place> places;
    // The race's last step: a client has the race as the server ran it once it holds every
    // confirmation up to this one.
    std::uint32_t lastStep = 0;
    bool operator==(const RaceEnd& o) const { return places == o.places && lastStep == o.lastStep; }
};

// Sent every step of the countdown (unreliable, never sent again late, so its timing can be
// trusted): the server runs the race's first step this long after sending it.
struct Countdown {
    std::uint32_t microsecondsToFirstStep = 0;
    bool operator==(const Countdown& o) const {
        return microsecondsToFirstStep == o.microsecondsToFirstStep;
    }
};

struct Closing {
    ClosingReason reason = ClosingReason::SERVER_STOPPED;
    bool operator==(const Closing& o) const { return reason == o.reason; }
};

using Message = std::variant<Hello, LobbyChoice, LobbySettings, StartRequest, Commands, Fingerprint,
                             Welcome, Refused, LobbyState, RaceStart, Confirmed, Snapshot, RaceEnd,
                             Closing, Ack, Countdown>;

MessageType typeOf(const Message& message);
// Whether a client sends this type (else the server does).
bool sentByClient(MessageType type);

}  // namespace Net
