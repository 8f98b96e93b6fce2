/*
 * Runs a race for the network code and lets it be wound back, sent and compared. step applies one
 * set of commands; keep stores the state reached in a ring of KEPT_STEPS slots, and restoreKept
 * returns to it so that the steps after it can be run again. encode and decode carry the same two
 * parts, the world and the race's progress, as bytes. WorldFactory loads circuits, shares them
 * between models and draws up the opening from which a model starts.
 */
#include "net/worldmodel.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "ai/computersteering.h"
#include "map/circuit.h"
#include "map/floorobjectpictures.h"
#include "race/resultlines.h"
#include "shared/bytereader.h"
#include "shared/bytewriter.h"
#include "shared/circuitnames.h"

namespace Net {

namespace {
// No race of a few laps lasts anywhere near this long unless something is broken.
const sf::Time SECONDS_PER_LAP_LIMIT = sf::seconds(120.0f);
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;
constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ull;
// These limits apply to values read from bytes, before they are used or narrowed. LONGEST_TIME_US
// is 20000 seconds, and MOST_COUNT fits an int, so readCount's cast cannot overflow.
constexpr unsigned int MOST_LAPS_KEPT = 100;
constexpr std::uint64_t LONGEST_TIME_US = 20000000000ull;
constexpr std::uint64_t MOST_COUNT = 1000000;
constexpr unsigned int FLAG_FINISHED = 1u, FLAG_LEFT_COURSE = 2u;

// FNV-1a over the float's exact bits, lowest byte first. Taking the bytes by shifting makes the
// result independent of the machine's byte order. Values that compare equal can still differ here:
// 0.0 and -0.0 have different bits.
void mixFloat(std::uint64_t& hash, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int k = 0; k < 4; k++) {
        hash ^= (bits >> (8 * k)) & 0xFFu;
        hash *= FNV_PRIME;
    }
}

void writeTime(ByteWriter& out, const sf::Time& time) {
    // A negative time would wrap to a huge number, which readTime refuses.
    out.varint(static_cast<std::uint64_t>(time.asMicroseconds()));
}

sf::Time readTime(ByteReader& in) {
    const std::uint64_t us = in.varint("time");
    if (us > LONGEST_TIME_US) ByteReader::damaged("bad time");
    return sf::microseconds(static_cast<sf::Int64>(us));
}

int readCount(ByteReader& in) {
    const std::uint64_t count = in.varint("count");
    if (count > MOST_COUNT) ByteReader::damaged("bad count");
    return static_cast<int>(count);
}

// The headless race's results after the world's bytes: a client coming into a race under way
// knows of the karts already through.
void writeProgress(ByteWriter& out, const HeadlessRace::Progress& progress) {
    // readProgress reads these fields in exactly this order, so the two must be changed together.
    // The counts go out as single bytes.
    out.u8(static_cast<unsigned int>(progress.results.size()));
    for (const HeadlessDriverResult& r : progress.results) {
        out.u8(static_cast<unsigned int>(r.id));
        out.u8(static_cast<unsigned int>(r.gridPlace));
        out.u8((r.finished ? FLAG_FINISHED : 0u) | (r.leftCourse ? FLAG_LEFT_COURSE : 0u));
        writeTime(out, r.finishTime);
        out.u8(static_cast<unsigned int>(r.lapTimes.size()));
        for (const sf::Time& lap : r.lapTimes) writeTime(out, lap);
        out.varint(static_cast<std::uint64_t>(r.stuckRelocations));
        out.varint(static_cast<std::uint64_t>(r.falls));
        // No count is written: the reader fills as many entries as its own itemsUsed has, so both
        // sides must agree on that size.
        for (const int used : r.itemsUsed) out.varint(static_cast<std::uint64_t>(used));
        out.varint(static_cast<std::uint64_t>(r.hitsTaken));
    }
    out.u8(static_cast<unsigned int>(progress.finishingOrder.size()));
    for (const int id : progress.finishingOrder) out.u8(static_cast<unsigned int>(id));
    out.varint(progress.peakItemCount);
}

// Mixes the objects' states in list order, so the same states on different objects give a
// different value. Only getState() counts; other changes to an object go unnoticed.
std::uint64_t floorFingerprint(const RaceWorld& world) {
    std::uint64_t hash = FNV_OFFSET;
    for (const auto& object : world.getFloorObjects()) {
        hash = (hash ^ static_cast<std::uint64_t>(object->getState())) * FNV_PRIME;
    }
    return hash;
}

HeadlessRace::Progress readProgress(ByteReader& in) {
    HeadlessRace::Progress progress;
    const unsigned int count = in.u8();
    // A result for each driver is required, no more and no fewer; results() later looks them up by
    // driver id.
    if (count != static_cast<unsigned int>(NUM_DRIVERS)) ByteReader::damaged("bad results");
    for (unsigned int k = 0; k < count; k++) {
        HeadlessDriverResult r;
        r.id = static_cast<int>(in.u8());
        r.gridPlace = static_cast<int>(in.u8());
        const unsigned int flags = in.u8();
        // flags holds two bits, so 3 (finished and left the course) is the largest valid value.
        // gridPlace may equal NUM_DRIVERS, while an id must stay below it.
        if (r.id >= NUM_DRIVERS || r.gridPlace > NUM_DRIVERS || flags > 3) {
            ByteReader::damaged("bad result");
        }
        r.finished = (flags & FLAG_FINISHED) != 0;
        r.leftCourse = (flags & FLAG_LEFT_COURSE) != 0;
        r.finishTime = readTime(in);
        const unsigned int laps = in.u8();
        if (laps > MOST_LAPS_KEPT) ByteReader::damaged("bad laps");
        for (unsigned int lap = 0; lap < laps; lap++) r.lapTimes.push_back(readTime(in));
        r.stuckRelocations = readCount(in);
        r.falls = readCount(in);
        for (int& used : r.itemsUsed) used = readCount(in);
        r.hitsTaken = readCount(in);
        progress.results.push_back(r);
    }
    const unsigned int finishers = in.u8();
    if (finishers > count) ByteReader::damaged("bad finishers");
    for (unsigned int k = 0; k < finishers; k++) {
        const unsigned int id = in.u8();
        // The id becomes an index into the results in results(), so it must be below their count.
        if (id >= count) ByteReader::damaged("bad finisher");
        progress.finishingOrder.push_back(static_cast<int>(id));
    }
    progress.peakItemCount = static_cast<std::size_t>(readCount(in));
    return progress;
}
}  // namespace

// race.start has to come before the floor is read, and the fingerprint taken here is what the
// first takeFloorChanged compares with.
WorldModel::WorldModel(std::shared_ptr<const Circuit> circuit, const RaceStart& start)
    : opening(start.opening), race(start.opening), kept(KEPT_STEPS) {
    race.start(std::move(circuit));
    std::vector<std::uint8_t> humans = start.kartOfSeat;
    // Slots go by ascending kart number, not by seat: with kartOfSeat {5, 2}, slot 0 is kart 2 and
    // slot 1 is kart 5. The commands given to step must come in that order.
    std::sort(humans.begin(), humans.end());
    for (const std::uint8_t kart : humans) {
        const int player = opening.karts[kart].player;
        playerOfSlot.push_back(player == RaceOpening::COMPUTER ? 0
                                                               : static_cast<std::size_t>(player));
    }
    // Grows with the race: 5 laps give 600 seconds, after which finished() is true even if karts
    // are still out.
    limit = SECONDS_PER_LAP_LIMIT * static_cast<float>(opening.laps);
    floorShown = floorFingerprint(race.getWorld());
}

void WorldModel::step(const std::vector<ConfirmedCommand>& humans) {
    RaceStep::Input input;
    // Commands beyond the known slots are ignored; players without a command keep the input's
    // defaults.
    for (std::size_t slot = 0; slot < humans.size() && slot < playerOfSlot.size(); slot++) {
        input.players[playerOfSlot[slot]] = humans[slot].command;
        input.computerDrives[playerOfSlot[slot]] = humans[slot].computer;
    }
    // Each player's kart follows its own turn keys, the computer drivers player 1's.
    input.turnKeys = input.players[0];
    input.playersFollowOwnTurnKeys = true;
    // Steps run again after restoreKept get no event list, so their events are not reported twice.
    // With newestRun at 120 and the race put back to 110, steps 111 to 120 are silent and 121
    // reports again.
    const bool firstRun = steps() + 1 > newestRun;
    if (!fromSnapshot) {
        // inputs[n] is what takes the race from step n to n + 1. After a return to an earlier
        // step, the resize drops the inputs of the abandoned run. It must happen before race.step,
        // which moves steps() on.
        inputs.resize(steps());
        inputs.push_back(input);
    }
    race.step(input, firstRun ? &events : nullptr);
    if (firstRun) newestRun = steps();
}

// The swap leaves the list empty, so an event is handed over only once.
std::vector<KartEvent> WorldModel::takeEvents() {
    std::vector<KartEvent> taken;
    taken.swap(events);
    return taken;
}

// Compares with the previous call, not the previous step: a change undone in between gives false,
// and one brought about by restoreKept or decode counts too.
bool WorldModel::takeFloorChanged() {
    const std::uint64_t now = floorFingerprint(race.getWorld());
    const bool changed = now != floorShown;
    floorShown = now;
    return changed;
}

std::uint32_t WorldModel::steps() const {
    return static_cast<std::uint32_t>(race.getWorld().getStepCount());
}

bool WorldModel::finished() const { return race.allFinished() || race.now() >= limit; }

// Overwrites whatever had the same remainder, so a state lasts until the step KEPT_STEPS later is
// kept. The progress is saved along with the world because restoring the world alone would leave
// the results of the later steps standing.
void WorldModel::keep() {
    Kept& slot = kept[steps() % KEPT_STEPS];
    race.getWorld().save(slot.world);
    race.saveProgress(slot.progress);
    slot.step = steps();
    slot.valid = true;
}

// The stored step must match, since the slot may by now hold another step with the same remainder.
// newestRun and inputs are left alone here; step relies on newestRun to recognise a repeated step.
bool WorldModel::restoreKept(std::uint32_t step) {
    const Kept& slot = kept[step % KEPT_STEPS];
    if (!slot.valid || slot.step != step || !race.getWorld().restore(slot.world)) return false;
    race.restoreProgress(slot.progress);
    return true;
}

// Covers the world only, not the progress kept beside it.
std::uint64_t WorldModel::hash() const { return race.getWorld().hash(); }

// Does not look at the slot's step or validity: the caller must know that this step is still in
// the ring.
std::uint64_t WorldModel::keptHash(std::uint32_t step) const {
    return kept[step % KEPT_STEPS].world.hash();
}

// The layout is a 32-bit length, the world's bytes, then the progress up to the end. The length
// tells decode where the world stops.
std::string WorldModel::encode() const {
    const std::string world = race.getWorld().save().encode();
    ByteWriter out;
    out.u32(static_cast<std::uint32_t>(world.size()));
    out.raw(world);
    HeadlessRace::Progress progress;
    race.saveProgress(progress);
    writeProgress(out, progress);
    return out.bytes;
}

// Both parts are read in full, with no bytes left over, before the race is touched, so a message
// refused while being read leaves the race as it was.
bool WorldModel::decode(const std::string& bytes) {
    try {
        ByteReader in(bytes);
        const std::uint32_t size = in.u32();
        if (size > in.left()) return false;
        RaceSnapshot snapshot;
        if (!RaceSnapshot::decode(bytes.substr(4, size), snapshot)) return false;
        // The reader keeps a reference: the bytes after the world live as long as it does.
        const std::string after = bytes.substr(4 + static_cast<std::size_t>(size));
        ByteReader rest(after);
        const HeadlessRace::Progress progress = readProgress(rest);
        rest.expectEnd();
        if (!race.getWorld().restore(snapshot)) return false;
        race.restoreProgress(progress);
        // The inputs that led to this state are unknown, so the list from the start can no longer
        // be continued; step stops recording for good.
        fromSnapshot = true;
        inputs.clear();
        return true;
    } catch (const ByteReader::Refusal&) {
        return false;
    }
}

// Hashes one kart's position, angle, speeds and height, so that a difference can be tied to a
// kart. The order of the values is part of the hash. `kart` is an index into the drivers and must
// be in range.
std::uint64_t WorldModel::kartHash(std::uint8_t kart) const {
    const Driver& k = *race.getDrivers()[kart];
    std::uint64_t hash = FNV_OFFSET;
    for (const float value :
         {k.position.x, k.position.y, k.posAngle, k.speedForward, k.speedTurn, k.height}) {
        mixFloat(hash, value);
    }
    return hash;
}

KartCommand WorldModel::computerCommand(std::uint8_t kart) {
    // The steering may draw from the race's generator: the draw is put back, the race unchanged.
    RaceWorld& world = race.getWorld();
    // This has to be a copy: a reference would follow the steering's draws, and there would be
    // nothing to put back.
    const GameRandom::Generator saved = world.getRandom();
    const KartCommand command =
        ComputerSteering::steer(*race.getDrivers()[kart], world.getContext());
    world.getRandom() = saved;
    return command;
}

// Finishers come first, in finishing order, then the others in the order of the results with a
// finish step of 0. Skipping finished drivers in the second loop keeps them from being listed
// twice.
RaceEnd WorldModel::results() const {
    RaceEnd end;
    // Turns a driver's id into its index among the drivers; an id that is not found gives 0.
    const auto kartOf = [this](int id) {
        for (std::size_t k = 0; k < race.getDrivers().size(); k++) {
            if (race.getDrivers()[k]->id == id) return static_cast<std::uint8_t>(k);
        }
        return static_cast<std::uint8_t>(0);
    };
    const std::uint64_t step = static_cast<std::uint64_t>(FIXED_STEP.asMicroseconds());
    for (const int id : race.getFinishingOrder()) {
        const sf::Time time = race.getResults()[static_cast<std::size_t>(id)].finishTime;
        // The finish is given as a whole number of steps, the remainder dropped: at 16666
        // microseconds a step, a time of 100000 would be step 6.
        end.places.push_back(
            {kartOf(id), true,
             static_cast<std::uint32_t>(static_cast<std::uint64_t>(time.asMicroseconds()) / step)});
    }
    for (const HeadlessDriverResult& result : race.getResults()) {
        if (!result.finished) end.places.push_back({kartOf(result.id), false, 0});
    }
    end.lastStep = steps();
    return end;
}

std::string WorldModel::resultLines() const {
    return ResultLines::describe(race, opening.circuit, static_cast<int>(opening.ccOption),
                                 opening.laps);
}

WorldFactory::WorldFactory(std::string root) : root(std::move(root)) {
    FloorObjectPictures::loadOnce();
}

// The lock is held while loading, so two callers never load the same circuit twice, but a caller
// wanting another circuit waits as well. Failures are not stored, so the next call tries again.
// `index` must be valid for CIRCUIT_ASSET_NAMES.
std::shared_ptr<const Circuit> WorldFactory::circuit(int index, std::string& problem) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = circuits.find(index);
    if (found != circuits.end()) return found->second;
    const std::string folder =
        (root.empty() ? "" : root + "/") + CIRCUIT_ASSET_NAMES[static_cast<std::size_t>(index)];
    std::shared_ptr<Circuit> loaded = Circuit::load(folder, &problem);
    if (!loaded) return nullptr;
    // Done before the circuit is stored and shared, because from then on it is handed out as
    // const.
    loaded->loadGuidance();
    circuits[index] = loaded;
    return loaded;
}

// On failure the result is null and `problem` says why, either here for an unknown name or from
// circuit(). Models of the same circuit share one loaded copy.
std::unique_ptr<RaceModel> WorldFactory::create(const RaceStart& start, std::string& problem) {
    const std::optional<int> index = CircuitNames::find(start.opening.circuit);
    if (!index) {
        problem = start.opening.circuit + " is no circuit of this game";
        return nullptr;
    }
    std::shared_ptr<const Circuit> shared = circuit(*index, problem);
    if (!shared) return nullptr;
    return std::make_unique<WorldModel>(shared, start);
}

// Builds a temporary race only to take its opening, seeded anew from the random device on each
// call. Models made from that opening start from it and not from a new seed. `problem` stays local
// here; create asks for the circuit again and passes its own on.
RaceStart WorldFactory::open(const LobbySettings& settings,
                             const std::vector<std::uint8_t>& seatCharacters) {
    RaceStart start;
    std::string problem;
    std::shared_ptr<const Circuit> shared = circuit(settings.circuit, problem);
    std::random_device device;
    const std::vector<int> players(seatCharacters.begin(), seatCharacters.end());
    HeadlessRace race(static_cast<CCOption>(settings.cc), settings.laps, device(), players);
    if (shared) race.start(shared);
    start.opening = race.getOpening();
    start.opening.circuit = CircuitNames::folderName(settings.circuit);
    // A kart is its character's: drivers[c] is character c's.
    start.kartOfSeat = seatCharacters;
    return start;
}

}  // namespace Net
