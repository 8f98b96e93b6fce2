/*
 * Turns a race's snapshot into a 64-bit hash, into bytes and back, and into the name of the first
 * value in which two of them differ. The visit functions are templates over a visitor:
 * Fingerprint, ValueList, Encoder and Decoder offer the same calls, so one walk serves reading and
 * writing alike. A value added to a visit function therefore reaches all four at once, and changes
 * both the hash and the byte layout that BYTES_VERSION stands for. Decoding lets earlier values
 * steer later ones: a list's size, a kart's presence and an item's kind must be visited before
 * what depends on them.
 */
#include "race/racesnapshot.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "shared/bytereader.h"
#include "shared/bytewriter.h"
#include "shared/definitions.h"

// Every value of a snapshot is visited in one fixed order by one function (visitSnapshot), for
// the fingerprint (each value's bits folded in) and for naming the first difference (each value
// listed with the part of the race and the field it is).

namespace {

// Not zero, so that leading zero values count too: from a hash of 0, folding in a 0 would give 0
// again.
constexpr std::uint64_t HASH_START = 14695981039346656037ull;
// An odd constant with its bits spread evenly (2^64 over the golden ratio).
constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ull;
constexpr unsigned int HALF_WORD = 32;

// A value as the 64 bits it is folded in with: integers and enums as they are, floats by their
// bits, times in microseconds, flags as 0 or 1.
std::uint64_t bitsOf(float value) {
    // Copied bit for bit, so 0.0f and -0.0f count as different although == calls them equal, and a
    // NaN matches another NaN with the same bits.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
std::uint64_t bitsOf(bool value) { return value ? 1u : 0u; }
std::uint64_t bitsOf(const sf::Time& value) {
    return static_cast<std::uint64_t>(value.asMicroseconds());
}
std::uint64_t bitsOf(const sf::Color& value) { return value.toInteger(); }
template <typename T>
std::uint64_t bitsOf(T value) {
    static_assert(std::is_integral<T>::value || std::is_enum<T>::value, "a plain value");
    // A negative integer is extended by its sign: -1 becomes 64 one bits, whatever the width of
    // its type.
    return static_cast<std::uint64_t>(value);
}

// Folds every value into a 64-bit hash, a value at a time: mixed in by a multiplication, its high
// half folded down so that every bit of a value reaches the low ones.
class Fingerprint {
   public:
    // The parts are named only where a difference is named.
    template <typename Name>
    void part(Name&&) {}
    // The size is folded in ahead of the entries, so the same entries split differently between
    // two neighbouring lists do not fold alike: 1, 2 and 3 give 2,1,2,1,3 or 1,1,2,2,3.
    template <typename List>
    void sized(const char* name, const List& list) {
        (*this)(name, list.size());
    }
    // Nothing to do when reading from a snapshot: the state already has the shape of its kind.
    // Only the Decoder has to make it.
    void shapeState(const ItemSnapshot&) {}
    template <typename T>
    void operator()(const char*, const T& value) {
        add(bitsOf(value));
    }
    // Chosen over the template above for vectors, which bitsOf() could not take: x and y go in as
    // two floats.
    void operator()(const char* name, const sf::Vector2f& value) {
        (*this)(name, value.x);
        (*this)(name, value.y);
    }
    std::uint64_t result() const { return hash; }

   private:
    void add(std::uint64_t bits) {
        // Both steps can be undone, the multiplication because MIX is odd, so two different hashes
        // never merge here. Snapshots whose walks differ in exactly one value therefore always get
        // different fingerprints; an even MIX would lose the top bit.
        hash = (hash ^ bits) * MIX;
        hash ^= hash >> HALF_WORD;
    }
    std::uint64_t hash = HASH_START;
};

// Every value with the part of the race and the field it is.
class ValueList {
   public:
    struct Entry {
        // Index into parts: the part named last before this value was visited.
        std::size_t part;
        // Not copied: the name has to outlive the list, as the string literals of the visit
        // functions do.
        const char* field;
        std::uint64_t bits;
    };

    template <typename Name>
    void part(Name&& name) {
        parts.push_back(name());
    }
    template <typename List>
    void sized(const char* name, const List& list) {
        (*this)(name, list.size());
    }
    void shapeState(const ItemSnapshot&) {}
    template <typename T>
    void operator()(const char* field, const T& value) {
        // Needs a part to have been named already, or the index would wrap around. visitSnapshot()
        // names "race" before its first value.
        entries.push_back({parts.size() - 1, field, bitsOf(value)});
    }
    void operator()(const char* field, const sf::Vector2f& value) {
        // Both halves carry the same field name, so a difference in y is reported just like one in
        // x.
        entries.push_back({parts.size() - 1, field, bitsOf(value.x)});
        entries.push_back({parts.size() - 1, field, bitsOf(value.y)});
    }

    std::vector<std::string> parts;
    std::vector<Entry> entries;
};

// The largest value an enumeration of a snapshot holds.
template <typename T>
std::uint64_t largestOf() {
    // These bounds are what the Decoder accepts. An enumerator added behind the one named here
    // would be written by the Encoder and then refused on reading until the bound moves along.
    if constexpr (std::is_same<T, ItemKind>::value) {
        return static_cast<std::uint64_t>(ItemKind::EFFECT_SPARKLES);
    } else if constexpr (std::is_same<T, PowerUps>::value) {
        return static_cast<std::uint64_t>(NUM_POWER_UPS - 1);
    } else if constexpr (std::is_same<T, DriverControlType>::value) {
        return static_cast<std::uint64_t>(DriverControlType::PLAYER);
    } else {
        return UINT64_MAX;
    }
}

// Integers are written seven bits a byte, the signed ones zigzagged first (small either way).
template <typename T>
std::uint64_t zigzag(T value) {
    const auto wide = static_cast<std::int64_t>(value);
    // The sign moves into bit 0, so that 0, -1, 1, -2 become 0, 1, 2, 3. For -2 the left shift
    // gives -4 and the right shift all ones, and the xor of the two is 3. Without this, a small
    // negative number would fill all 64 bits and take ten bytes at seven bits each.
    return (static_cast<std::uint64_t>(wide) << 1) ^ static_cast<std::uint64_t>(wide >> 63);
}
std::int64_t unzigzag(std::uint64_t value) {
    // Undoes zigzag(): for 3, the shift gives 1 and bit 0 gives the mask -1, and 1 ^ -1 is -2
    // again.
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1u);
}

// Writes every value as bytes.
class Encoder {
   public:
    template <typename Name>
    void part(Name&&) {}
    template <typename List>
    void sized(const char*, const List& list) {
        // Written ahead of the entries, where Decoder::sized() needs it to make room for them.
        out.varint(list.size());
    }
    void shapeState(const ItemSnapshot&) {}
    void operator()(const char*, bool value) { out.u8(value ? 1u : 0u); }
    // Needed beside the template below: std::is_signed holds for float as well, and zigzag() would
    // cut the fraction off.
    void operator()(const char*, float value) { out.f32(value); }
    void operator()(const char*, const sf::Vector2f& value) {
        out.f32(value.x);
        out.f32(value.y);
    }
    void operator()(const char*, const sf::Time& value) { out.varint(zigzag(value.asMicroseconds())); }
    void operator()(const char*, const sf::Color& value) { out.u32(value.toInteger()); }
    template <typename T>
    void operator()(const char*, const T& value) {
        if constexpr (std::is_enum<T>::value) {
            out.varint(static_cast<std::uint64_t>(value));
        } else if constexpr (std::is_signed<T>::value) {
            out.varint(zigzag(value));
        } else {
            out.varint(static_cast<std::uint64_t>(value));
        }
    }

    // Open to RaceSnapshot::encode(), which writes the version before the visit and takes the
    // bytes after it.
    ByteWriter out;
};

// Reads every value back, checked.
class Decoder {
   public:
    explicit Decoder(const std::string& bytes) : in(bytes) {}

    template <typename Name>
    void part(Name&&) {}
    // A list holds at least a byte for each of its entries: none is longer than what is left.
    template <typename List>
    void sized(const char* name, List& list) {
        const std::uint64_t size = in.varint(name);
        // Has to come before the resize, so that a damaged size is refused instead of asking for a
        // huge amount of memory. With 10 bytes left, a size of 10 passes and 11 does not.
        if (size > in.left()) ByteReader::damaged(std::string("bad ") + name);
        list.resize(static_cast<std::size_t>(size));
    }
    void shapeState(ItemSnapshot& item) {
        // std::visit in visitItem() goes by the type the variant holds, not by the kind. The
        // alternative that belongs to the kind just read must therefore be in place before the
        // values are read into it, replacing whatever the item held.
        switch (item.kind) {
            case ItemKind::BANANA:
                item.state = BananaState();
                break;
            case ItemKind::GREEN_SHELL:
                item.state = GreenShellState();
                break;
            case ItemKind::RED_SHELL:
                item.state = RedShellState();
                break;
            case ItemKind::EFFECT_BREAK:
                item.state = EffectBreakState();
                break;
            case ItemKind::EFFECT_COIN:
                item.state = EffectCoinState();
                break;
            case ItemKind::EFFECT_DROWN:
                item.state = EffectDrownState();
                break;
            case ItemKind::EFFECT_SPARKLES:
                item.state = EffectSparklesState();
                break;
            default:
                // A kind without values of its own: visitState() has no branch for std::monostate
                // and visits nothing.
                item.state = std::monostate();
                break;
        }
    }
    void operator()(const char* name, bool& value) {
        const unsigned int byte = in.u8();
        // Without this check a byte of 2 would quietly be read as false.
        if (byte > 1) ByteReader::damaged(std::string("bad ") + name);
        value = byte == 1;
    }
    // Any float the race can hold, the odd ones included: the race decides what they mean.
    void operator()(const char*, float& value) {
        const std::uint32_t bits = in.u32();
        std::memcpy(&value, &bits, sizeof value);
    }
    void operator()(const char* name, sf::Vector2f& value) {
        (*this)(name, value.x);
        (*this)(name, value.y);
    }
    void operator()(const char* name, sf::Time& value) {
        value = sf::microseconds(unzigzag(in.varint(name)));
    }
    void operator()(const char*, sf::Color& value) { value = sf::Color(in.u32()); }
    template <typename T>
    void operator()(const char* name, T& value) {
        const std::uint64_t read = in.varint(name);
        if constexpr (std::is_enum<T>::value) {
            // Compared in full width before the cast, which could wrap a large number onto a kind
            // that exists: in an enumeration held in one byte, 257 would become 1.
            if (read > largestOf<T>()) ByteReader::damaged(std::string("bad ") + name);
            value = static_cast<T>(read);
        } else if constexpr (std::is_signed<T>::value) {
            const std::int64_t signedValue = unzigzag(read);
            // Checked in 64 bits before narrowing: for a 32-bit int, 2147483648 is refused instead
            // of turning into the lowest negative number.
            if (signedValue < std::numeric_limits<T>::min() ||
                signedValue > std::numeric_limits<T>::max()) {
                ByteReader::damaged(std::string("bad ") + name);
            }
            value = static_cast<T>(signedValue);
        } else {
            // For a std::uint8_t this refuses from 256 on; for a 64-bit value such as the step
            // count every number fits.
            if (read > std::numeric_limits<T>::max()) ByteReader::damaged(std::string("bad ") + name);
            value = static_cast<T>(read);
        }
    }

    // Open to RaceSnapshot::decode(), which reads the version before the visit and checks for the
    // end after it.
    ByteReader in;
};

const char* itemKindName(ItemKind kind) {
    switch (kind) {
        case ItemKind::BANANA:
            return "Banana";
        case ItemKind::GREEN_SHELL:
            return "GreenShell";
        case ItemKind::RED_SHELL:
            return "RedShell";
        case ItemKind::EFFECT_BREAK:
            return "EffectBreak";
        case ItemKind::EFFECT_COIN:
            return "EffectCoin";
        case ItemKind::EFFECT_DROWN:
            return "EffectDrown";
        case ItemKind::EFFECT_SPARKLES:
            return "EffectSparkles";
        default:
            return "none";
    }
}

std::string kartName(std::size_t index, int character) {
    // The decoder accepts any number the character's type can hold, so it is checked here before
    // it indexes the names.
    const bool known = character >= 0 && character < static_cast<int>(DRIVER_DISPLAY_NAMES.size());
    return "kart " + std::to_string(index) + " (" +
           (known ? DRIVER_DISPLAY_NAMES[static_cast<std::size_t>(character)] : "?") + ")";
}

// K is const when a snapshot is hashed, listed or encoded and plain when it is decoded, hence the
// auto& throughout. The kart's pose is not visited, so it is missing from the bytes as well as
// from the hash, and decode() leaves the pose `into` already had.
template <typename V, typename K>
void visitKart(V& v, K& k) {
    v("character", k.character);
    v("position", k.position);
    v("height", k.height);
    auto& s = k.kart;
    v("laps", s.laps);
    v("maxLapSoFar", s.maxLapSoFar);
    v("lastGradientPosition", s.lastGradientPosition);
    v("directionCounter", s.directionCounter);
    v("coins", s.coins);
    v("powerUp", s.powerUp);
    v("itemUsableTime", s.itemUsableTime);
    // The size goes first: when decoding, this call resizes the list and the loop after it fills
    // exactly that many entries. The other lists work the same way.
    v.sized("followedPath.size", s.followedPath);
    for (auto& sample : s.followedPath) v("followedPath", sample);
    v.sized("followedPathLaps.size", s.followedPathLaps);
    for (auto& lap : s.followedPathLaps) v("followedPathLaps", lap);
    v.sized("lapStarts.size", s.lapStarts);
    for (auto& start : s.lapStarts) v("lapStarts", start);
    v("lastFollowedPathUpdate", s.lastFollowedPathUpdate);
    v("state", s.state);
    for (auto& end : s.stateEnd) v("stateEnd", end);
    v("posAngle", s.posAngle);
    v("flightAngle", s.flightAngle);
    v("speedForward", s.speedForward);
    v("speedTurn", s.speedTurn);
    v("heightSpeed", s.heightSpeed);
    v("heldByOfficial", s.heldByOfficial);
    v("falling", s.falling);
    v("driftPending", s.driftPending);
    v("flyingFromRamp", s.flyingFromRamp);
    v("goingForward", s.goingForward);
    v("bounceMomentum", s.bounceMomentum);
    v("collisionMomentum", s.collisionMomentum);
    v("controlType", s.controlType);
    v("takesPart", s.takesPart);
    v("rank", s.rank);
    auto& inner = k.inner;
    v("stuckRelocations", inner.stuckRelocations);
    v("falls", inner.falls);
    // These two types list their own values, so a change in their visitValues() changes the hash
    // and the bytes here too.
    FallFade::visitValues(inner.fallFade, v);
    Rescue::visitValues(inner.rescue, v);
    v("brakeSquealed", inner.brakeSquealed);
    v("skidding", inner.skidding);
    v("hopKeyDown", inner.hopKeyDown);
    v("rescueKeyHeld", inner.rescueKeyHeld);
    v("rescueKeyReleased", inner.rescueKeyReleased);
    v("rescueCalled", inner.rescueCalled);
    auto& look = k.look;
    v("look.state", look.state);
    v("look.starTime", look.starTime);
    v("look.starHue", look.starHue);
    v("look.baseScale", look.baseScale);
    v("look.fallScale", look.fallScale);
    v("look.spinIndex", look.spinIndex);
    v("look.smokeIndex", look.smokeIndex);
    v("look.wobblePhase", look.wobblePhase);
    v("look.bumpPhase", look.bumpPhase);
    v("look.smashTime", look.smashTime);
    v("look.smallTime", look.smallTime);
    v("look.drifting", look.drifting);
    v("look.offset", look.offset);
}

// An item kind's own values.
template <typename V, typename S>
void visitState(V& v, S& s) {
    using State = std::remove_const_t<S>;
    // State is S without its const. With a const snapshot, S is const BananaState, and a
    // comparison with S itself would match no branch, leaving the item's values out without a
    // word.
    if constexpr (std::is_same<State, BananaState>::value) {
        v("speed", s.speed);
        v("verticalSpeed", s.verticalSpeed);
    } else if constexpr (std::is_same<State, GreenShellState>::value) {
        v("speed", s.speed);
        v("verticalSpeed", s.verticalSpeed);
        v("bouncesLeft", s.bouncesLeft);
    } else if constexpr (std::is_same<State, RedShellState>::value) {
        v("chasing", s.chasing);
        v("graceUpdates", s.graceUpdates);
        v("speed", s.speed);
        v("flightTime", s.flightTime);
        v("homingSpeed", s.homingSpeed);
        v("launchPosition", s.launchPosition);
    } else if constexpr (std::is_same<State, EffectBreakState>::value) {
        v("verticalSpeed", s.verticalSpeed);
        v("broken", s.broken);
    } else if constexpr (std::is_same<State, EffectCoinState>::value) {
        v("localHeight", s.localHeight);
        v("delay", s.delay);
        v("gained", s.gained);
        v("verticalSpeed", s.verticalSpeed);
        v("horizontalSpeed", s.horizontalSpeed);
        v("angle", s.angle);
        v("elapsed", s.elapsed);
        v("frame", s.frame);
        v("chimePending", s.chimePending);
        v("shown", s.shown);
    } else if constexpr (std::is_same<State, EffectDrownState>::value) {
        v("tint", s.tint);
        v("elapsed", s.elapsed);
        v("frame", s.frame);
    } else if constexpr (std::is_same<State, EffectSparklesState>::value) {
        v("elapsed", s.elapsed);
        v("frame", s.frame);
    }
}

template <typename V, typename I>
void visitItem(V& v, I& item) {
    v("kind", item.kind);
    // Read back, the state takes the shape of the kind read.
    v.shapeState(item);
    v("position", item.position);
    v("height", item.height);
    v("used", item.used);
    v("kart", item.kart);
    std::visit([&v](auto& state) { visitState(v, state); }, item.state);
}

template <typename V, typename S>
void visitSnapshot(V& v, S& s) {
    v.part([] { return std::string("race"); });
    v("now", s.now);
    v("questionPanels", s.questionPanels);
    v("steps", s.steps);
    v("random", s.random);
    v("nextItemCheck", s.nextItemCheck);
    // An array of fixed length, as are the ranking and the cell starts: no size goes ahead of its
    // entries.
    for (auto& mushrooms : s.spareMushrooms) v("spareMushrooms", mushrooms);
    v("panelRefiller", s.panelRefiller);
    v("refillerLaps", s.refillerLaps);
    v.part([] { return std::string("ranking"); });
    for (auto& kart : s.ranking) v("kart", kart);
    for (std::size_t k = 0; k < RaceSnapshot::NUM_KARTS; k++) {
        v.part([&] { return kartName(k, s.karts[k].character); });
        v("present", s.kartPresent[k]);
        // An absent kart is this one flag and nothing more. Whatever its slot still holds changes
        // neither hash nor bytes, and decode() leaves the slot and its tallies as they were in
        // `into`.
        if (!s.kartPresent[k]) continue;
        visitKart(v, s.karts[k]);
        for (auto& used : s.tallies[k].itemsUsed) v("itemsUsed", used);
        v("hitsTaken", s.tallies[k].hitsTaken);
    }
    v.part([] { return std::string("floor objects"); });
    v.sized("count", s.floorStates);
    for (std::size_t k = 0; k < s.floorStates.size(); k++) {
        v.part([k] { return "floor object " + std::to_string(k); });
        v("state", s.floorStates[k]);
    }
    v.part([] { return std::string("floor objects queued"); });
    v.sized("count", s.floorQueue);
    for (auto& queued : s.floorQueue) v("object", queued);
    v.part([] { return std::string("land under the coins and panels"); });
    v.sized("count", s.specialLands);
    for (auto& land : s.specialLands) v("land", land);
    v.part([] { return std::string("wall objects"); });
    v.sized("count", s.walls);
    for (std::size_t k = 0; k < s.walls.size(); k++) {
        v.part([k] { return "wall object " + std::to_string(k); });
        v("height", s.walls[k].height);
        v("phase", s.walls[k].phase);
        v("timer", s.walls[k].timer);
    }
    v.part([] { return std::string("items"); });
    v.sized("count", s.items);
    for (std::size_t k = 0; k < s.items.size(); k++) {
        v.part([&] { return "item " + std::to_string(k) + " (" + itemKindName(s.items[k].kind) + ")"; });
        visitItem(v, s.items[k]);
    }
    v.part([] { return std::string("collision cells"); });
    for (auto& start : s.cellStarts) v("cellStart", start);
    v.sized("entries", s.cellEntries);
    for (auto& entry : s.cellEntries) v("entry", entry);
    v("wallCellsCleared", s.wallCellsCleared);
}

}  // namespace

// Different hashes prove a difference, while equal ones only make equality very likely;
// firstDifference() compares the values themselves.
std::uint64_t RaceSnapshot::hash() const {
    Fingerprint fingerprint;
    visitSnapshot(fingerprint, *this);
    return fingerprint.result();
}

std::string RaceSnapshot::firstDifference(const RaceSnapshot& a, const RaceSnapshot& b) {
    ValueList first, second;
    visitSnapshot(first, a);
    visitSnapshot(second, b);
    const std::size_t common = std::min(first.entries.size(), second.entries.size());
    for (std::size_t k = 0; k < common; k++) {
        const ValueList::Entry& x = first.entries[k];
        const ValueList::Entry& y = second.entries[k];
        // Equal bits under different names count as a difference as well, since the two walks have
        // then gone separate ways.
        if (x.bits == y.bits && std::strcmp(x.field, y.field) == 0) continue;
        // The part is named as snapshot a has it: if item 2 is a banana in a and a red shell in b,
        // and nothing before it differs, the answer is "item 2 (Banana) kind".
        return first.parts[x.part] + " " + x.field;
    }
    if (first.entries.size() == second.entries.size()) return "";
    // Here all shared entries match and one list goes on, so its first extra entry is the
    // difference. The index `common` is valid in the longer list only because equal sizes have
    // already returned.
    const ValueList& longer = first.entries.size() > common ? first : second;
    return longer.parts[longer.entries[common].part] + " " + longer.entries[common].field;
}

std::string RaceSnapshot::encode() const {
    Encoder encoder;
    // Written outside the visit and first, so that decode() can refuse another layout before it
    // reads a single value.
    encoder.out.u16(BYTES_VERSION);
    visitSnapshot(encoder, *this);
    return encoder.out.bytes;
}

bool RaceSnapshot::decode(const std::string& bytes, RaceSnapshot& into, std::string* problem) {
    // Values go straight into `into` as they are read, so a refusal halfway leaves it partly
    // overwritten. Only ByteReader::Refusal becomes a false; any other exception, such as
    // std::bad_alloc from a resize, goes on to the caller.
    try {
        Decoder decoder(bytes);
        if (decoder.in.u16() != BYTES_VERSION) ByteReader::damaged("another version");
        visitSnapshot(decoder, into);
        decoder.in.expectEnd();
        return true;
    } catch (const ByteReader::Refusal& refusal) {
        if (problem) *problem = refusal.what();
        return false;
    }
}

std::size_t RaceSnapshot::byteSize() const {
    // Covers the fixed arrays and the vector objects themselves; what the vectors hold elsewhere
    // is added below. That goes by capacity(), not size(), since reserved room takes memory too.
    std::size_t bytes = sizeof(RaceSnapshot);
    // Absent karts are counted as well, because the lists in their slots may still hold memory.
    for (std::size_t k = 0; k < NUM_KARTS; k++) {
        const KartState& kart = karts[k].kart;
        bytes += kart.followedPath.capacity() * sizeof(sf::Vector2f) +
                 kart.followedPathLaps.capacity() * sizeof(int) +
                 kart.lapStarts.capacity() * sizeof(int);
    }
    // The element types are spelled out by hand and have to follow the lists' declarations when
    // those change.
    bytes += floorStates.capacity() * sizeof(std::uint8_t) +
             floorQueue.capacity() * sizeof(std::uint16_t) +
             specialLands.capacity() * sizeof(std::uint8_t) +
             walls.capacity() * sizeof(WallObjectState) + items.capacity() * sizeof(ItemSnapshot) +
             cellEntries.capacity() * sizeof(std::uint16_t);
    return bytes;
}
