/*
 * Turns each kind of Net::Message into bytes and back. encode() writes the type byte and lets
 * Writer append the fields; decode() checks the size, the type and the sending side, then
 * readBody() picks the reader for that type. Each reader takes its fields in the order the
 * matching Writer overload puts them, so the two must change together. A reader refuses by
 * exception, from whatever depth, and decode() turns that into a problem text with no message.
 * Many checks are there to refuse a second spelling of the same message, so that what is read
 * would be written back unchanged.
 */
#include "net/messagecodec.h"

#include "installlayout.h"
#include "replay/replayfile.h"
#include "shared/bytereader.h"
#include "shared/bytewriter.h"
#include "shared/definitions.h"

namespace Net {

namespace {

// A name as a client sends it, before the server cuts it: anything longer is no name.
constexpr std::size_t LONGEST_RAW_NAME = 64;
// A command on the wire: a head byte, then the held actions, then the pressed and the released
// ones only when there are any (a key held down costs two bytes a run, not four). The head holds
// the turn in its low bits, whether the computer steering drives (confirmed commands only) and
// whether pressed or released actions follow.
constexpr unsigned int TURN_BITS = 0x03u;
// The turn fills bits 0 and 1, so the flags start at bit 2. A turn of value 1 with pressed actions
// gives the head 1 + 8 = 9, followed by the held byte and the pressed byte.
constexpr unsigned int COMPUTER_FLAG = 1u << 2;
constexpr unsigned int PRESSED_FOLLOW = 1u << 3;
constexpr unsigned int RELEASED_FOLLOW = 1u << 4;
constexpr unsigned int HEAD_BITS = TURN_BITS | COMPUTER_FLAG | PRESSED_FOLLOW | RELEASED_FOLLOW;
constexpr unsigned int FLAG_READY = 1u << 0;
constexpr unsigned int FLAG_AWAY = 1u << 1;
constexpr unsigned int SEAT_FLAGS = FLAG_READY | FLAG_AWAY;
constexpr unsigned int MOST_LAPS = 99;
// No countdown lasts a minute.
constexpr std::uint32_t MOST_COUNTDOWN_US = 60000000;

using Refusal = ByteReader::Refusal;
// Does not return, so a reader can refuse in the middle of a field and need not hand a failure
// back through its callers.
[[noreturn]] void damaged(const std::string& what) { ByteReader::damaged(what); }

// Plain ASCII from space to tilde. Bytes from 128 up fail whether char is signed (they are
// negative, below the space) or unsigned (above the tilde). An empty text passes.
bool printable(const std::string& text) {
    for (const char c : text) {
        if (c < ' ' || c > '~') return false;
    }
    return true;
}

// ------------------------------------------------------------------------------------ runs

// Steps in a row with the same value, as a count of runs and each run's value and length.
template <typename T, typename WriteValue>
void writeRuns(ByteWriter& out, const std::vector<T>& values, WriteValue writeValue) {
    // The steps A A A B become two runs and go out as 2, A, 3, B, 1.
    std::vector<std::pair<T, unsigned int>> runs;
    for (const T& value : values) {
        if (runs.empty() || runs.back().first != value) {
            // A new run starts at length 0 because the increment below counts its first step as
            // well as the later ones.
            runs.emplace_back(value, 0u);
        }
        runs.back().second++;
    }
    // The number of runs and each length take one byte, so a caller must keep to at most 255
    // steps. An empty list would write a count of 0, which readRuns() refuses; a Confirmed without
    // karts writes no runs at all.
    out.u8(static_cast<unsigned int>(runs.size()));
    for (const auto& run : runs) {
        writeValue(out, run.first);
        out.u8(run.second);
    }
}

// Exactly `steps` values, in runs that each differ from the one before (so that they write
// back the same).
template <typename T, typename ReadValue>
std::vector<T> readRuns(ByteReader& in, std::size_t steps, ReadValue readValue) {
    const std::size_t count = in.u8();
    // A run holds at least one step, so there can't be more runs than steps.
    if (count == 0 || count > steps) damaged("bad runs");
    std::vector<T> values;
    values.reserve(steps);
    for (std::size_t k = 0; k < count; k++) {
        const T value = readValue(in);
        const std::size_t length = in.u8();
        // Checked before the insert, so the vector does not grow past the steps the caller has
        // already bounded, whatever the length byte says. With 4 steps, runs of 3 and 1 pass,
        // while 3 and 2 are refused at the second run.
        if (length == 0 || values.size() + length > steps) damaged("bad runs");
        // writeRuns() would have joined two equal neighbours into one run, so A 2, A 1 is refused
        // where A 3 is taken.
        if (!values.empty() && values.back() == value) damaged("bad runs");
        values.insert(values.end(), length, value);
    }
    // The loop refuses too many steps; this refuses too few, such as a single run of 3 when 4 were
    // announced.
    if (values.size() != steps) damaged("bad runs");
    return values;
}

// The computer flag is a parameter because KartCommand is also sent without it: a player's
// commands pass false, confirmed ones pass their slot's flag.
void writeCommand(ByteWriter& out, const KartCommand& command, bool computer) {
    out.u8(static_cast<unsigned int>(command.turn) | (computer ? COMPUTER_FLAG : 0u) |
           (command.pressed != 0 ? PRESSED_FOLLOW : 0u) |
           (command.released != 0 ? RELEASED_FOLLOW : 0u));
    out.u8(command.held);
    if (command.pressed != 0) out.u8(command.pressed);
    if (command.released != 0) out.u8(command.released);
}

// Only as writeCommand writes it: a flag for actions that follow, then some.
KartCommand readCommand(ByteReader& in, bool& computer) {
    const unsigned int head = in.u8();
    // The five known bits make 0x1F, so a head of 0x20 or more is refused here before any further
    // byte is read.
    if ((head & ~HEAD_BITS) != 0) damaged("a command no key gives");
    KartCommand command;
    command.held = static_cast<std::uint8_t>(in.u8());
    if ((head & PRESSED_FOLLOW) != 0) command.pressed = static_cast<std::uint8_t>(in.u8());
    if ((head & RELEASED_FOLLOW) != 0) command.released = static_cast<std::uint8_t>(in.u8());
    // A follow flag with a zero byte behind it is refused: writeCommand() leaves the flag out when
    // there are no such actions, and the command would come back one byte shorter.
    const bool followed = ((head & PRESSED_FOLLOW) != 0) == (command.pressed != 0) &&
                          ((head & RELEASED_FOLLOW) != 0) == (command.released != 0);
    const unsigned int turn = head & TURN_BITS;
    // The turn is still a plain number here. It is cast to the enum below only after this check
    // has accepted it together with the actions.
    if (!followed || !ByteReader::isKeysCommand(command, turn)) {
        damaged("a command no key gives");
    }
    command.turn = static_cast<KartCommand::Turn>(turn);
    computer = (head & COMPUTER_FLAG) != 0;
    return command;
}

// The function writeRuns() calls for each run of a Confirmed. Runs are split on the whole slot, so
// a change of either the command or the computer flag begins a new one.
void writeConfirmedCommand(ByteWriter& out, const ConfirmedCommand& slot) {
    writeCommand(out, slot.command, slot.computer);
}

ConfirmedCommand readConfirmedCommand(ByteReader& in) {
    ConfirmedCommand slot;
    // readCommand() sets the slot's computer flag through its reference parameter, so the check
    // below can rely on it.
    slot.command = readCommand(in, slot.computer);
    // The computer's step carries no command of its own.
    if (slot.computer && slot.command != KartCommand()) damaged("a command no key gives");
    return slot;
}

// A player's own command: the computer never sends one.
KartCommand readPlayerCommand(ByteReader& in) {
    bool computer = false;
    const KartCommand command = readCommand(in, computer);
    if (computer) damaged("a command no key gives");
    return command;
}

// ------------------------------------------------------------------------------------ writing

std::string openingBytes(const RaceOpening& opening) {
    // Wraps the opening in a replay where only the version and the opening are set. The same bytes
    // serve for sending a RaceStart, for checking a received one and for comparing two, so a
    // change here touches all three.
    Replay replay;
    replay.gameVersion = InstallLayout::VERSION;
    replay.opening = opening;
    return ReplayFile::encode(replay);
}

// The visitor for encode(): std::visit picks the overload by the kind of message, and a new kind
// without an overload does not compile. It checks no ranges itself, so a message with a value out
// of range may be written and then refused by the other side. The ByteWriter is borrowed and must
// outlive it.
struct Writer {
    ByteWriter& out;

    void operator()(const Hello& m) {
        out.u16(m.protocolVersion);
        out.text(m.gameVersion);
        out.u64(m.assetFingerprint);
        out.u64(m.rejoinToken);
        out.u8(static_cast<unsigned int>(m.names.size()));
        for (const std::string& name : m.names) out.text(name);
    }
    void operator()(const LobbyChoice& m) {
        out.u8(m.seat);
        out.u8(m.character);
        out.u8(m.ready ? 1u : 0u);
    }
    void operator()(const LobbySettings& m) {
        out.u8(m.circuit);
        out.u8(m.cc);
        out.u8(m.laps);
    }
    // A start request is its type byte alone; expectEnd() in decode() refuses one with anything
    // behind it.
    void operator()(const StartRequest&) {}
    void operator()(const Commands& m) {
        out.u8(m.seat);
        out.u32(m.firstStep);
        out.u32(m.confirmedThrough);
        // The step count goes ahead of the runs although their lengths add up to it, so that the
        // reader can bound the total before it expands a run.
        out.u8(static_cast<unsigned int>(m.commands.size()));
        writeRuns(out, m.commands,
                  [](ByteWriter& w, const KartCommand& c) { writeCommand(w, c, false); });
    }
    void operator()(const Fingerprint& m) {
        out.u32(m.step);
        out.u64(m.hash);
    }
    void operator()(const Welcome& m) {
        out.u8(m.clientId);
        out.u64(m.rejoinToken);
        out.u8(static_cast<unsigned int>(m.seats.size()));
        for (const std::uint8_t seat : m.seats) out.u8(seat);
    }
    void operator()(const Refused& m) {
        out.u8(static_cast<unsigned int>(m.reason));
        out.u16(m.serverProtocol);
        out.text(m.serverGameVersion);
    }
    void operator()(const LobbyState& m) {
        (*this)(m.settings);
        out.u8(m.hostClient);
        out.u8(static_cast<unsigned int>(m.seats.size()));
        for (const LobbySeat& seat : m.seats) {
            out.text(seat.name);
            out.u8(seat.clientId);
            out.u8(seat.character);
            // The wire marks the absence, not the connection: a ready, connected seat gives 1, an
            // unready one that is away gives 2, and a ready one that is away gives 3.
            out.u8((seat.ready ? FLAG_READY : 0u) | (seat.connected ? 0u : FLAG_AWAY));
        }
    }
    void operator()(const RaceStart& m) {
        out.u32(m.firstStep);
        out.u16(m.countdownSteps);
        out.u8(static_cast<unsigned int>(m.kartOfSeat.size()));
        for (const std::uint8_t kart : m.kartOfSeat) out.u8(kart);
        // The opening has no length in front of it. It must stay the last field, since the reader
        // takes all the bytes that remain.
        out.raw(openingBytes(m.opening));
    }
    void operator()(const Confirmed& m) {
        out.u32(m.firstStep);
        out.u32(m.serverStep);
        // The lead is signed and travels as its 16-bit pattern: -2 goes out as 65534, and
        // readConfirmed() casts it back to -2.
        out.u16(static_cast<std::uint16_t>(m.lead));
        out.u32(m.lastReplaced);
        out.u8(static_cast<unsigned int>(m.karts.size()));
        // One step count stands for every kart, so each entry of m.commands must hold stepCount()
        // steps, and m.commands must run parallel to m.karts.
        out.u8(static_cast<unsigned int>(m.stepCount()));
        for (std::size_t k = 0; k < m.karts.size(); k++) {
            out.u8(m.karts[k]);
            writeRuns(out, m.commands[k], writeConfirmedCommand);
        }
    }
    void operator()(const Snapshot& m) {
        out.u32(m.step);
        out.raw(m.world);
    }
    void operator()(const RaceEnd& m) {
        out.u32(m.lastStep);
        out.u8(static_cast<unsigned int>(m.places.size()));
        for (const RaceEnd::Place& place : m.places) {
            out.u8(place.kart);
            out.u8(place.finished ? 1u : 0u);
            out.u32(place.finishStep);
        }
    }
    void operator()(const Closing& m) { out.u8(static_cast<unsigned int>(m.reason)); }
    void operator()(const Ack& m) { out.u32(m.confirmedThrough); }
    void operator()(const Countdown& m) { out.u32(m.microsecondsToFirstStep); }
};

// ------------------------------------------------------------------------------------ reading

bool readFlag(ByteReader& in, const char* what) {
    const unsigned int value = in.u8();
    // Any other non-zero byte would also mean true but would be written back as 1, so it is
    // refused.
    if (value > 1) damaged(std::string("bad ") + what);
    return value == 1;
}

// The limit itself is out of range: with a limit of 8, the values 0 to 7 pass.
std::uint8_t readBelow(ByteReader& in, unsigned int limit, const char* what) {
    const unsigned int value = in.u8();
    if (value >= limit) damaged(std::string("bad ") + what);
    return static_cast<std::uint8_t>(value);
}

std::uint8_t readCharacter(ByteReader& in) {
    const unsigned int value = in.u8();
    // NO_CHARACTER is a legal value for a seat that has not chosen yet, so it is let through
    // before the range check.
    if (value != NO_CHARACTER && value >= static_cast<unsigned int>(NUM_DRIVERS)) {
        damaged("bad character");
    }
    return static_cast<std::uint8_t>(value);
}

std::string readVersion(ByteReader& in) {
    std::string version = in.text(MAX_VERSION_LENGTH, "game version");
    if (!printable(version)) damaged("bad game version");
    return version;
}

// Distinct kart indices, `count` of them.
std::vector<std::uint8_t> readKarts(ByteReader& in, std::size_t count) {
    std::vector<std::uint8_t> karts;
    for (std::size_t k = 0; k < count; k++) {
        const std::uint8_t kart = readBelow(in, NUM_KARTS, "kart");
        for (const std::uint8_t other : karts) {
            if (other == kart) damaged("a kart twice");
        }
        karts.push_back(kart);
    }
    return karts;
}

Hello readHello(ByteReader& in) {
    Hello m;
    m.protocolVersion = static_cast<std::uint16_t>(in.u16());
    m.gameVersion = readVersion(in);
    m.assetFingerprint = in.u64();
    m.rejoinToken = in.u64();
    const unsigned int names = in.u8();
    // No names at all is accepted; only too many are refused, before any of them is read.
    if (names > static_cast<unsigned int>(MAX_SEATS_PER_CLIENT)) damaged("bad number of players");
    for (unsigned int k = 0; k < names; k++) m.names.push_back(in.text(LONGEST_RAW_NAME, "name"));
    return m;
}

LobbyChoice readLobbyChoice(ByteReader& in) {
    LobbyChoice m;
    // This seat counts within the client's own players, as in Commands. The seats in a Welcome are
    // numbered over the whole race instead, up to MAX_HUMAN_KARTS.
    m.seat = readBelow(in, MAX_SEATS_PER_CLIENT, "seat");
    m.character = readCharacter(in);
    m.ready = readFlag(in, "ready");
    if (m.ready && m.character == NO_CHARACTER) damaged("ready without a character");
    return m;
}

LobbySettings readLobbySettings(ByteReader& in) {
    LobbySettings m;
    m.circuit = readBelow(in, NUM_CIRCUITS, "circuit");
    m.cc = readBelow(in, static_cast<unsigned int>(CCOption::__NUM_CC_OPTIONS), "engine class");
    m.laps = static_cast<std::uint8_t>(in.u8());
    // Laps go from 1 to 99; zero is refused here, not taken as a default.
    if (m.laps < 1 || m.laps > MOST_LAPS) damaged("bad laps");
    return m;
}

Commands readCommands(ByteReader& in) {
    Commands m;
    m.seat = readBelow(in, MAX_SEATS_PER_CLIENT, "seat");
    m.firstStep = in.u32();
    m.confirmedThrough = in.u32();
    const std::size_t steps = in.u8();
    if (steps == 0 || steps > static_cast<std::size_t>(MAX_COMMAND_STEPS)) damaged("bad steps");
    // Keeps every step of the batch below NO_STEP, and subtracts so that the sum cannot wrap
    // around. With 3 steps, a first step of NO_STEP - 3 ends at NO_STEP - 1 and passes; NO_STEP -
    // 2 is refused.
    if (m.firstStep > NO_STEP - steps) damaged("bad steps");
    m.commands = readRuns<KartCommand>(in, steps, readPlayerCommand);
    return m;
}

Fingerprint readFingerprint(ByteReader& in) {
    Fingerprint m;
    m.step = in.u32();
    m.hash = in.u64();
    return m;
}

Welcome readWelcome(ByteReader& in) {
    Welcome m;
    m.clientId = static_cast<std::uint8_t>(in.u8());
    m.rejoinToken = in.u64();
    const unsigned int seats = in.u8();
    if (seats > static_cast<unsigned int>(MAX_SEATS_PER_CLIENT)) damaged("bad seats");
    for (unsigned int k = 0; k < seats; k++) {
        const std::uint8_t seat = readBelow(in, MAX_HUMAN_KARTS, "seat");
        if (k > 0 && m.seats.back() == seat) damaged("a seat twice");
        m.seats.push_back(seat);
    }
    return m;
}

Refused readRefused(ByteReader& in) {
    Refused m;
    const unsigned int reason = in.u8();
    // Reasons start at 1. The range is checked on the number, before the cast, so that describe()
    // gets a reason within the known range.
    if (reason == 0 || reason > MAX_REFUSAL_REASON) damaged("bad reason");
    m.reason = static_cast<RefusalReason>(reason);
    m.serverProtocol = static_cast<std::uint16_t>(in.u16());
    m.serverGameVersion = readVersion(in);
    return m;
}

LobbyState readLobbyState(ByteReader& in) {
    LobbyState m;
    m.settings = readLobbySettings(in);
    m.hostClient = static_cast<std::uint8_t>(in.u8());
    const unsigned int seats = in.u8();
    if (seats > static_cast<unsigned int>(MAX_HUMAN_KARTS)) damaged("bad seats");
    for (unsigned int k = 0; k < seats; k++) {
        LobbySeat seat;
        seat.name = in.text(MAX_NAME_LENGTH, "name");
        if (!printable(seat.name)) damaged("bad name");
        seat.clientId = static_cast<std::uint8_t>(in.u8());
        seat.character = readCharacter(in);
        const unsigned int flags = in.u8();
        // An unknown flag would be lost when the seat is written back, so it is refused, not
        // ignored.
        if ((flags & ~SEAT_FLAGS) != 0) damaged("bad seat flags");
        seat.ready = (flags & FLAG_READY) != 0;
        seat.connected = (flags & FLAG_AWAY) == 0;
        m.seats.push_back(seat);
    }
    return m;
}

RaceStart readRaceStart(ByteReader& in) {
    RaceStart m;
    m.firstStep = in.u32();
    m.countdownSteps = static_cast<std::uint16_t>(in.u16());
    const unsigned int seats = in.u8();
    if (seats > static_cast<unsigned int>(MAX_HUMAN_KARTS)) damaged("bad seats");
    m.kartOfSeat = readKarts(in, seats);
    const std::string bytes = in.rest(MAX_OPENING_SIZE, "opening");
    // The opening arrives in the replay format, so the replay decoder reads it and its own verdict
    // comes first.
    const ReplayFile::Decoded decoded = ReplayFile::decode(bytes);
    if (!decoded.ok) damaged("bad opening");
    // Only the opening, exactly as openingBytes() writes it.
    m.opening = decoded.replay.opening;
    // Encoding the opening again and comparing catches whatever else the replay carried: the
    // decoder may accept such bytes, but they would not survive being written back.
    if (openingBytes(m.opening) != bytes) damaged("bad opening");
    return m;
}

Confirmed readConfirmed(ByteReader& in) {
    Confirmed m;
    m.firstStep = in.u32();
    m.serverStep = in.u32();
    m.lead = static_cast<std::int16_t>(static_cast<std::uint16_t>(in.u16()));
    m.lastReplaced = in.u32();
    const std::size_t karts = in.u8();
    const std::size_t steps = in.u8();
    if (karts > static_cast<std::size_t>(MAX_HUMAN_KARTS)) damaged("bad karts");
    // Karts and steps are both zero or both non-zero. A Confirmed with neither is valid and still
    // brings the server's step, the lead and the last replaced step.
    if ((karts == 0) != (steps == 0) || steps > static_cast<std::size_t>(MAX_CONFIRMED_STEPS)) {
        damaged("bad steps");
    }
    if (m.firstStep > NO_STEP - steps) damaged("bad steps");
    for (std::size_t k = 0; k < karts; k++) {
        const std::uint8_t kart = readBelow(in, NUM_KARTS, "kart");
        // Strictly rising indices rule out a kart twice and leave one order for a given set: 2
        // then 5 passes, 5 then 2 and 2 then 2 do not.
        if (!m.karts.empty() && kart <= m.karts.back()) damaged("bad karts");
        m.karts.push_back(kart);
        m.commands.push_back(readRuns<ConfirmedCommand>(in, steps, readConfirmedCommand));
    }
    return m;
}

Snapshot readSnapshot(ByteReader& in) {
    Snapshot m;
    m.step = in.u32();
    // The world is taken as raw bytes with only its size bounded; its content is not looked at
    // here.
    m.world = in.rest(MAX_SNAPSHOT_SIZE, "world");
    return m;
}

RaceEnd readRaceEnd(ByteReader& in) {
    RaceEnd m;
    m.lastStep = in.u32();
    // The count must be that of all karts. Together with the range and the check for repeats
    // below, this means each kart has exactly one place.
    if (in.u8() != static_cast<unsigned int>(NUM_KARTS)) damaged("bad places");
    std::vector<std::uint8_t> seen;
    for (int k = 0; k < NUM_KARTS; k++) {
        RaceEnd::Place place;
        place.kart = readBelow(in, NUM_KARTS, "kart");
        for (const std::uint8_t other : seen) {
            if (other == place.kart) damaged("a kart twice");
        }
        seen.push_back(place.kart);
        place.finished = readFlag(in, "finish");
        place.finishStep = in.u32();
        // The finishers first, each no earlier than the one before; the others without a time.
        const bool afterUnfinished = !m.places.empty() && !m.places.back().finished;
        // With a last step of 900, the finish steps 700, 700, 800 and then an unfinished kart with
        // 0 pass, as ties are allowed. A finisher after an unfinished kart, 800 before 700, a
        // finish at 901 or an unfinished kart with a step are refused.
        if ((place.finished && afterUnfinished) || (!place.finished && place.finishStep != 0) ||
            place.finishStep > m.lastStep ||
            (place.finished && !m.places.empty() && m.places.back().finished &&
             place.finishStep < m.places.back().finishStep)) {
            damaged("bad places");
        }
        m.places.push_back(place);
    }
    return m;
}

Closing readClosing(ByteReader& in) {
    const unsigned int reason = in.u8();
    if (reason == 0 || reason > MAX_CLOSING_REASON) damaged("bad reason");
    Closing m;
    m.reason = static_cast<ClosingReason>(reason);
    return m;
}

Countdown readCountdown(ByteReader& in) {
    Countdown m;
    m.microsecondsToFirstStep = in.u32();
    // Exactly sixty seconds still passes.
    if (m.microsecondsToFirstStep > MOST_COUNTDOWN_US) damaged("bad countdown");
    return m;
}

// Each reader's struct becomes the matching alternative of Message on return. The switch has no
// default, so that a compiler can warn of a type left out; the throw after it covers a value that
// is no enumerator.
Message readBody(MessageType type, ByteReader& in) {
    switch (type) {
        case MessageType::HELLO:
            return readHello(in);
        case MessageType::LOBBY_CHOICE:
            return readLobbyChoice(in);
        case MessageType::LOBBY_SETTINGS:
            return readLobbySettings(in);
        case MessageType::START_REQUEST:
            return StartRequest();
        case MessageType::COMMANDS:
            return readCommands(in);
        case MessageType::FINGERPRINT:
            return readFingerprint(in);
        case MessageType::ACK:
            return Ack{in.u32()};
        case MessageType::WELCOME:
            return readWelcome(in);
        case MessageType::REFUSED:
            return readRefused(in);
        case MessageType::LOBBY_STATE:
            return readLobbyState(in);
        case MessageType::RACE_START:
            return readRaceStart(in);
        case MessageType::CONFIRMED:
            return readConfirmed(in);
        case MessageType::SNAPSHOT:
            return readSnapshot(in);
        case MessageType::RACE_END:
            return readRaceEnd(in);
        case MessageType::CLOSING:
            return readClosing(in);
        case MessageType::COUNTDOWN:
            return readCountdown(in);
    }
    throw Refusal("has an unknown type");
}

// Two separate ranges, the client's types from HELLO to ACK and the server's from WELCOME to
// COUNTDOWN. A new type added after the last of its range needs this bound moved, or decode()
// refuses it.
bool isKnownType(unsigned int type) {
    return (type >= static_cast<unsigned int>(MessageType::HELLO) &&
            type <= static_cast<unsigned int>(MessageType::ACK)) ||
           (type >= static_cast<unsigned int>(MessageType::WELCOME) &&
            type <= static_cast<unsigned int>(MessageType::COUNTDOWN));
}

}  // namespace

// The opening is compared through its encoded bytes, so two openings are equal when they would be
// sent alike.
bool RaceStart::operator==(const RaceStart& o) const {
    return firstStep == o.firstStep && countdownSteps == o.countdownSteps &&
           kartOfSeat == o.kartOfSeat && openingBytes(opening) == openingBytes(o.opening);
}

// The table is indexed by the position in the Message variant, not by the type's number, which is
// why ACK stands among the server's types. The assertion checks only the length: whoever reorders
// the variant must reorder the table too.
MessageType typeOf(const Message& message) {
    static constexpr MessageType TYPES[] = {
        MessageType::HELLO,         MessageType::LOBBY_CHOICE, MessageType::LOBBY_SETTINGS,
        MessageType::START_REQUEST, MessageType::COMMANDS,     MessageType::FINGERPRINT,
        MessageType::WELCOME,       MessageType::REFUSED,      MessageType::LOBBY_STATE,
        MessageType::RACE_START,    MessageType::CONFIRMED,    MessageType::SNAPSHOT,
        MessageType::RACE_END,      MessageType::CLOSING,      MessageType::ACK,
        MessageType::COUNTDOWN};
    static_assert(sizeof TYPES / sizeof TYPES[0] == std::variant_size_v<Message>,
                  "one type byte per kind of message");
    return TYPES[message.index()];
}

// Relies on every client type being numbered below WELCOME.
bool sentByClient(MessageType type) { return type < MessageType::WELCOME; }

std::string MessageCodec::encode(const Message& message) {
    ByteWriter out;
    out.u8(static_cast<unsigned int>(typeOf(message)));
    std::visit(Writer{out}, message);
    return out.bytes;
}

MessageCodec::Decoded MessageCodec::decode(const std::uint8_t* data, std::size_t size, From from) {
    return decode(std::string(reinterpret_cast<const char*>(data), size), from);
}

// Either message is set, or problem says why not. Only a Refusal is caught; other exceptions, such
// as a failed allocation, pass through to the caller.
MessageCodec::Decoded MessageCodec::decode(const std::string& bytes, From from) {
    Decoded decoded;
    try {
        if (bytes.empty()) throw Refusal("is empty");
        if (bytes.size() > MAX_MESSAGE_SIZE) throw Refusal("is too large");
        ByteReader in(bytes);
        const unsigned int type = in.u8();
        if (!isKnownType(type)) throw Refusal("has an unknown type");
        // Checked before the body is read, so a type from the wrong side costs no parsing.
        if (sentByClient(static_cast<MessageType>(type)) != (from == From::CLIENT)) {
            throw Refusal("comes from the wrong side");
        }
        Message message = readBody(static_cast<MessageType>(type), in);
        // Refuses bytes left over after the last field. The message is handed to the result only
        // after this, so a refused one leaves nothing half read behind.
        in.expectEnd();
        decoded.message = std::move(message);
    } catch (const Refusal& refusal) {
        decoded.problem = refusal.what();
    }
    return decoded;
}

}  // namespace Net
