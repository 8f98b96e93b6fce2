/*
 * Turns a replay into bytes and back. Writing builds the whole byte string in memory before the
 * file is touched; reading walks the bytes once from front to back, through helpers that must take
 * the fields in the order encode puts them. A bad value throws a Refusal, which decode catches and
 * turns into a reason for the caller. Later sections depend on earlier ones: the opening gives the
 * number of players per run, the runs give the number of checkpoints, and the format version
 * decides which fields are present.
 */
#include "replay/replayfile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "race/racegrid.h"
#include "shared/atomicfile.h"
#include "shared/bytereader.h"
#include "shared/bytewriter.h"
#include "shared/regularfile.h"

namespace {

// These bits are part of the file format: changing a value would change the meaning of replays
// already saved. A new bit must also join the mask below, or reading refuses it.
constexpr std::uint8_t RUN_ZERO_TIME = 1u << 0;
constexpr std::uint8_t RUN_OWN_TURN_KEYS = 1u << 1;
constexpr std::uint8_t RUN_FLAGS = RUN_ZERO_TIME | RUN_OWN_TURN_KEYS;

constexpr std::uint8_t KART_PLAYERS_HANDLING = 1u << 0;
constexpr std::uint8_t KART_SPUN_AT_START = 1u << 1;
constexpr std::uint8_t KART_SITS_OUT = 1u << 2;
constexpr std::uint8_t KART_COMPUTER_STEERED = 1u << 3;
constexpr std::uint8_t KART_FLAGS =
    KART_PLAYERS_HANDLING | KART_SPUN_AT_START | KART_SITS_OUT | KART_COMPUTER_STEERED;
// Stands in the player byte for a kart without a player, so readKart tests for it before it
// applies the range of player numbers.
constexpr std::uint8_t KART_COMPUTER = 0xFF;

// Ranges beyond anything the game builds, so that nothing a file says can overflow the steering.
constexpr int MOST_FAR_VISION = 16;
constexpr int MOST_IMPEDIMENT = 4096;
constexpr float MOST_ITEM_MODIFIER = 1000.0f;
constexpr float MOST_START_SPEED = 1000.0f;
constexpr std::size_t LONGEST_VERSION = 32;
// The smallest run: its length and its flags.
constexpr std::size_t SMALLEST_RUN = 2;
constexpr std::size_t CHECKPOINT_BYTES = 8;

// ---------------------------------------------------------------------------------------------
// Writing

using Writer = ByteWriter;

// The order and widths here mirror readOpening and readKart. A field added on one side alone
// shifts everything after it, and files already written would no longer read, unless the format
// version tells the two layouts apart.
void writeOpening(Writer& out, const RaceOpening& opening) {
    out.text(opening.circuit);
    out.u8(static_cast<unsigned int>(opening.ccOption));
    out.u8(static_cast<unsigned int>(opening.series));
    out.u16(static_cast<unsigned int>(opening.laps));
    out.u32(opening.randomState);
    out.u8(static_cast<unsigned int>(opening.karts.size()));
    for (const RaceOpening::Kart& kart : opening.karts) {
        out.u8(static_cast<unsigned int>(kart.character));
        // The sign survives in one byte: -3 is written as 253, and readKart's cast back to a
        // signed byte gives -3 again.
        out.u8(static_cast<std::uint8_t>(static_cast<std::int8_t>(kart.farVision)));
        out.f32(kart.itemProbModifier);
        out.u16(static_cast<unsigned int>(kart.impediment));
        // Taking part is stored the other way round, as sitting out, so the bit is set for the
        // karts that do not race.
        out.u8((kart.playersHandling ? KART_PLAYERS_HANDLING : 0u) |
               (kart.spunAtStart ? KART_SPUN_AT_START : 0u) |
               (kart.takesPart ? 0u : KART_SITS_OUT) |
               (kart.computerSteered ? KART_COMPUTER_STEERED : 0u));
        out.u8(kart.player == RaceOpening::COMPUTER ? KART_COMPUTER
                                                    : static_cast<unsigned int>(kart.player));
        out.f32(kart.startSpeed);
        out.f32(kart.startTurn);
    }
    for (const int kart : opening.grid) out.u8(static_cast<unsigned int>(kart));
}

// ---------------------------------------------------------------------------------------------
// Reading

using Reader = ByteReader;
using Refusal = ByteReader::Refusal;

[[noreturn]] void damaged(const std::string& what) { ByteReader::damaged(what); }

// Dots, slashes, spaces and capitals all fail, so a name such as "../x" is refused at its first
// character.
bool isNameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// A circuit is named by its folder: nothing that could lead out of the circuits' folder.
void checkCircuitName(const std::string& name) {
    for (const char c : name) {
        if (!isNameCharacter(c)) damaged("bad circuit name");
    }
}

void checkVersionText(const std::string& version) {
    for (const char c : version) {
        // Bytes from 128 up are refused whether char is signed or not: as negative values they lie
        // below the space, as positive ones above the tilde.
        if (c < ' ' || c > '~') damaged("bad game version");
    }
}

RaceOpening::Kart readKart(Reader& in) {
    RaceOpening::Kart kart;
    kart.character = static_cast<int>(in.u8());
    if (kart.character >= NUM_DRIVERS) damaged("bad character");
    kart.farVision = static_cast<std::int8_t>(in.u8());
    // The range is tested after the sign is restored: a byte of 240 is -16 and passes, while 239
    // is -17 and is refused.
    if (std::abs(kart.farVision) > MOST_FAR_VISION) damaged("bad strength");
    kart.itemProbModifier = in.f32("strength", MOST_ITEM_MODIFIER);
    kart.impediment = static_cast<int>(in.u16());
    if (kart.impediment < 1 || kart.impediment > MOST_IMPEDIMENT) damaged("bad strength");
    const unsigned int flags = in.u8();
    // An unknown bit is refused, not ignored. With four known bits, a flags byte of 16 leaves 16
    // after the mask and fails.
    if ((flags & ~static_cast<unsigned int>(KART_FLAGS)) != 0) damaged("bad kart flags");
    kart.playersHandling = (flags & KART_PLAYERS_HANDLING) != 0;
    kart.spunAtStart = (flags & KART_SPUN_AT_START) != 0;
    kart.takesPart = (flags & KART_SITS_OUT) == 0;
    kart.computerSteered = (flags & KART_COMPUTER_STEERED) != 0;
    const unsigned int player = in.u8();
    if (player != KART_COMPUTER && player >= RaceContext::MAX_PLAYERS) damaged("bad player");
    kart.player = player == KART_COMPUTER ? RaceOpening::COMPUTER : static_cast<int>(player);
    kart.startSpeed = in.f32("start", MOST_START_SPEED);
    kart.startTurn = in.f32("start", MOST_START_SPEED);
    return kart;
}

// Players numbered 1, 2, ... each driving one kart; characters each once; the grid a
// permutation of the karts.
void checkKartsAndGrid(const RaceOpening& opening) {
    // Both arrays are indexed by values from the file, which is sound because readKart has already
    // limited characters and player numbers to their sizes. A caller must therefore read the karts
    // before it calls this.
    std::array<bool, NUM_DRIVERS> seen{};
    std::array<int, RaceContext::MAX_PLAYERS> players{};
    for (const RaceOpening::Kart& kart : opening.karts) {
        if (seen[static_cast<std::size_t>(kart.character)]) damaged("a character twice");
        seen[static_cast<std::size_t>(kart.character)] = true;
        if (kart.player != RaceOpening::COMPUTER) players[static_cast<std::size_t>(kart.player)]++;
    }
    const int count = opening.playerCount();
    for (int n = 0; n < static_cast<int>(players.size()); n++) {
        // With a count of 2, entries 0 and 1 must be 1 and the rest 0. A number used twice or
        // skipped breaks the pattern.
        if (players[static_cast<std::size_t>(n)] != (n < count ? 1 : 0)) damaged("bad players");
    }
    // The array is used again, now marking kart indices instead of characters, so the earlier
    // marks must go first.
    seen.fill(false);
    for (const int kart : opening.grid) {
        // The range tests stand before the lookup, as the short circuit keeps a bad index from
        // reaching the array. The grid has as many places as there are karts, so in range and
        // without repeats means every kart has a place.
        if (kart < 0 || kart >= static_cast<int>(opening.karts.size()) ||
            seen[static_cast<std::size_t>(kart)]) {
            damaged("bad grid");
        }
        seen[static_cast<std::size_t>(kart)] = true;
    }
}

RaceOpening readOpening(Reader& in) {
    RaceOpening opening;
    opening.circuit = in.text(ReplayFile::LONGEST_NAME, "circuit name");
    checkCircuitName(opening.circuit);
    const unsigned int cc = in.u8();
    // The number is checked before the cast, so no value outside the enumeration reaches the race.
    if (cc >= static_cast<unsigned int>(CCOption::__NUM_CC_OPTIONS)) damaged("bad engine class");
    opening.ccOption = static_cast<CCOption>(cc);
    const unsigned int series = in.u8();
    if (series >= static_cast<unsigned int>(RaceOpening::NUM_SERIES)) damaged("bad series");
    opening.series = static_cast<RaceOpening::Series>(series);
    opening.laps = static_cast<int>(in.u16());
    if (opening.laps < 1 || opening.laps > ReplayFile::MOST_LAPS) damaged("bad laps");
    opening.randomState = in.u32();
    // The race step races a full grid.
    if (in.u8() != static_cast<unsigned int>(RaceGrid::NUM_KARTS)) damaged("bad number of karts");
    for (int i = 0; i < RaceGrid::NUM_KARTS; i++) opening.karts.push_back(readKart(in));
    for (int i = 0; i < RaceGrid::NUM_KARTS; i++) opening.grid.push_back(static_cast<int>(in.u8()));
    // These rules tie several karts together, so they wait until all karts and the grid are read.
    checkKartsAndGrid(opening);
    return opening;
}

void readRuns(Reader& in, Replay& replay) {
    const std::uint64_t count = in.varint("number of runs");
    if (count > ReplayFile::MOST_STEPS) damaged("bad number of runs");
    // Tested before memory is reserved, so a short file cannot ask for a large block: with 10
    // bytes left, at most 5 runs are believed.
    if (count > in.left() / SMALLEST_RUN) throw Refusal("is cut short");
    // The runs do not store how many commands they hold; it follows from the opening, which must
    // be read before them.
    const auto players = static_cast<std::size_t>(replay.opening.playerCount());
    std::uint64_t steps = 0;
    replay.runs.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t k = 0; k < count; k++) {
        Replay::Run run;
        const std::uint64_t length = in.varint("run");
        steps += length;
        if (length == 0 || steps > ReplayFile::MOST_STEPS) damaged("bad run");
        run.steps = static_cast<std::uint32_t>(length);
        const unsigned int flags = in.u8();
        if ((flags & ~static_cast<unsigned int>(RUN_FLAGS)) != 0) damaged("bad run");
        run.zeroTime = (flags & RUN_ZERO_TIME) != 0;
        // Before the rescue key came, no command held it.
        const std::uint8_t held = replay.formatVersion >= Replay::RESCUE_FORMAT
                                      ? ByteReader::HELD_ACTIONS
                                      : ByteReader::PRESSED_ACTIONS;
        for (std::size_t n = 0; n < players; n++) run.input.players[n] = in.command(held);
        if ((flags & RUN_OWN_TURN_KEYS) != 0) {
            run.input.turnKeys = in.command(held);
        } else {
            // Without the flag, the turn keys were equal to player 1's command when written, so
            // they are restored from it. This must follow the loop that reads the players.
            run.input.turnKeys = run.input.players[0];
        }
        replay.runs.push_back(run);
    }
}

void readSummary(Reader& in, Replay& replay) {
    // The first format ends at the final hash. Returning here leaves the summary at its zeros, and
    // decode then finds no bytes left.
    if (replay.formatVersion < Replay::SUMMARY_FORMAT) return;
    const std::uint64_t recordedAt = in.u64();
    const std::uint64_t finish = in.u64();
    // Compared while still unsigned, a value with the top bit set counts as too large. After the
    // cast it would be negative and pass an upper limit.
    if (recordedAt > static_cast<std::uint64_t>(ReplayFile::LATEST_DATE) ||
        finish > static_cast<std::uint64_t>(ReplayFile::LONGEST_FINISH)) {
        damaged("bad summary");
    }
    replay.summary.recordedAt = static_cast<std::int64_t>(recordedAt);
    replay.summary.finishMicroseconds = static_cast<std::int64_t>(finish);
}

std::string versionRefusal(unsigned int version) {
    return "is a replay of format version " + std::to_string(version) +
           "; this game reads versions " + std::to_string(Replay::FIRST_FORMAT) + " to " +
           std::to_string(Replay::LATEST_FORMAT);
}

void readCheckpoints(Reader& in, Replay& replay) {
    // The count is not in the file but follows from the steps, so the runs must be read first. 150
    // steps give 2 checkpoints, after steps 60 and 120, and the final hash makes 24 bytes; 59
    // steps give the final hash alone.
    const std::uint64_t count = replay.totalSteps() / Replay::STEPS_PER_CHECKPOINT;
    if (in.left() < (count + 1) * CHECKPOINT_BYTES) throw Refusal("is cut short");
    replay.checkpoints.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t k = 0; k < count; k++) replay.checkpoints.push_back(in.u64());
    replay.finalHash = in.u64();
}

}  // namespace

std::string ReplayFile::encode(const Replay& replay) {
    Writer out;
    out.bytes.append(MAGIC, MAGIC_SIZE);
    out.u16(replay.formatVersion);
    out.text(replay.gameVersion);
    writeOpening(out, replay.opening);
    const auto players = static_cast<std::size_t>(replay.opening.playerCount());
    out.varint(replay.runs.size());
    for (const Replay::Run& run : replay.runs) {
        // The keys are written when they differ from player 1's command, and the flag tells
        // readRuns whether to expect them. Flag and command must be decided by the same test, or
        // the reader loses its place.
        const bool ownTurnKeys = !(run.input.turnKeys == run.input.players[0]);
        out.varint(run.steps);
        out.u8((run.zeroTime ? RUN_ZERO_TIME : 0u) | (ownTurnKeys ? RUN_OWN_TURN_KEYS : 0u));
        for (std::size_t n = 0; n < players; n++) out.command(run.input.players[n]);
        if (ownTurnKeys) out.command(run.input.turnKeys);
    }
    for (const std::uint64_t checkpoint : replay.checkpoints) out.u64(checkpoint);
    out.u64(replay.finalHash);
    // Must use the same version limit as readSummary, so that a replay read from a first-format
    // file is written back without the 16 summary bytes.
    if (replay.formatVersion >= Replay::SUMMARY_FORMAT) {
        out.u64(static_cast<std::uint64_t>(replay.summary.recordedAt));
        out.u64(static_cast<std::uint64_t>(replay.summary.finishMicroseconds));
    }
    return out.bytes;
}

ReplayFile::Decoded ReplayFile::decode(const std::string& bytes) {
    Decoded decoded;
    try {
        // The size is tested first, so an empty or very short file gets the same answer as a
        // foreign one.
        if (bytes.size() < MAGIC_SIZE || bytes.compare(0, MAGIC_SIZE, MAGIC) != 0) {
            throw Refusal("is not a replay");
        }
        Reader in(bytes);
        // The reader starts at the front of the bytes, so the magic word just compared is stepped
        // over here.
        for (std::size_t k = 0; k < MAGIC_SIZE; k++) in.u8();
        const unsigned int version = in.u16();
        if (version < Replay::FIRST_FORMAT || version > Replay::LATEST_FORMAT) {
            throw Refusal(versionRefusal(version));
        }
        // Set before the sections are read, because readRuns and readSummary choose their layout
        // by it. Left at its default, an old file would be read as the latest format.
        decoded.replay.formatVersion = static_cast<std::uint16_t>(version);
        decoded.replay.gameVersion = in.text(LONGEST_VERSION, "game version");
        checkVersionText(decoded.replay.gameVersion);
        decoded.replay.opening = readOpening(in);
        readRuns(in, decoded.replay);
        readCheckpoints(in, decoded.replay);
        readSummary(in, decoded.replay);
        if (in.left() != 0) damaged("bytes after its end");
        decoded.ok = true;
    } catch (const Refusal& refusal) {
        // Whatever was filled in before the refusal is thrown away, so a refused file hands over
        // an empty replay. The ok flag is still false, as it is set after the last check.
        decoded.replay = Replay();
        decoded.problem = refusal.what();
    }
    return decoded;
}

ReplayFile::Decoded ReplayFile::load(const std::string& path) {
    const RegularFile::Contents contents = RegularFile::read(path, LARGEST_FILE);
    if (contents.outcome == RegularFile::Contents::Outcome::READ) return decode(contents.bytes);
    // A default Decoded already says not ok, so the reason is all that is left to fill in.
    Decoded refused;
    refused.problem = contents.outcome == RegularFile::Contents::Outcome::MISSING
                          ? "does not exist"
                          : contents.problem;
    return refused;
}

SaveResult ReplayFile::save(const std::string& path, const Replay& replay) {
    return writeFileAtomically(path, encode(replay));
}
