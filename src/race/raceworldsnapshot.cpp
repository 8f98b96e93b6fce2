// A race saved into a snapshot and brought back from one.
#include <algorithm>
#include <array>

#include "race/raceworld.h"

namespace {
// A collision cell entry is one 16-bit number for karts and items alike: values below this are
// kart indices, and item k is stored as FIRST_ITEM_ENTRY + k. If there were 8 karts, entry 3 would
// be kart 3 and entry 10 would be item 2. entryOf() writes this numbering while objectOf() and
// fitsCourse() read it, so the three must change together.
constexpr std::uint16_t FIRST_ITEM_ENTRY = static_cast<std::uint16_t>(RaceSnapshot::NUM_KARTS);
}  // namespace

// Fills a snapshot that may have been used before, so its lists are resized or cleared, not just
// appended to. Karts, floor objects and items are named by index, because an address would mean
// nothing to a later restore. State added here also needs its line in restore(), and a check in
// fits() when it is used as an index.
void RaceWorld::save(RaceSnapshot& snapshot) const {
    snapshot.now = context.now;
    snapshot.questionPanels = context.questionPanels;
    snapshot.steps = steps;
    snapshot.random = random.getState();
    snapshot.nextItemCheck = nextItemCheck;
    snapshot.tallies = tallies;
    snapshot.spareMushrooms = spareMushrooms;
    snapshot.panelRefiller = panelRefiller;
    snapshot.refillerLaps = refillerLaps;
    for (std::size_t k = 0; k < ranking.size(); k++) snapshot.ranking[k] = indexOf(ranking[k]);
    for (std::size_t k = 0; k < drivers.size(); k++) {
        snapshot.kartPresent[k] = drivers[k] != nullptr;
        // For an empty place karts[k] keeps whatever it held before; readers must look at
        // kartPresent[k] first.
        if (drivers[k]) drivers[k]->save(snapshot.karts[k]);
    }

    snapshot.floorStates.resize(floorObjects.size());
    for (std::size_t k = 0; k < floorObjects.size(); k++) {
        snapshot.floorStates[k] = static_cast<std::uint8_t>(floorObjects[k]->state);
    }
    // The waiting floor changes are saved as positions in floorObjects, in queue order, so that
    // restore() can push them back in the same order.
    snapshot.floorQueue.clear();
    for (std::size_t k = 0; k < floorChanges.size(); k++) {
        const auto queued = std::find_if(
            floorObjects.begin(), floorObjects.end(),
            [&](const std::shared_ptr<FloorObject>& object) { return object.get() == floorChanges[k]; });
        snapshot.floorQueue.push_back(static_cast<std::uint16_t>(queued - floorObjects.begin()));
    }
    snapshot.specialLands.resize(specialCells.size());
    for (std::size_t k = 0; k < specialCells.size(); k++) {
        // A special cell is one flat number, split by division and remainder: on a grid 100 wide,
        // cell 205 would be lands[2][5].
        const int cell = specialCells[k];
        snapshot.specialLands[k] = static_cast<std::uint8_t>(
            lands[cell / Map::LAND_GRID_SIZE][cell % Map::LAND_GRID_SIZE]);
    }

    snapshot.walls.resize(wallObjects.size());
    for (std::size_t k = 0; k < wallObjects.size(); k++) wallObjects[k]->save(snapshot.walls[k]);
    snapshot.items.resize(items.size());
    for (std::size_t k = 0; k < items.size(); k++) {
        if (items[k]) {
            items[k]->save(snapshot.items[k], *this);
        } else {
            // A reused snapshot may still hold an older item at this place, so an empty one is
            // written over it.
            snapshot.items[k] = ItemSnapshot();
        }
    }
    saveCells(snapshot);
}

RaceSnapshot RaceWorld::save() const {
    RaceSnapshot snapshot;
    save(snapshot);
    return snapshot;
}

std::uint64_t RaceWorld::hash() const {
    // The member `hashed` serves as a scratch snapshot whose storage is reused; each call
    // overwrites what the last one left there.
    save(hashed);
    return hashed.hash();
}

bool RaceWorld::restore(const RaceSnapshot& snapshot) {
    // Checked before the first assignment, so a refused snapshot leaves the race exactly as it
    // was.
    if (!fits(snapshot)) return false;
    context.now = snapshot.now;
    context.questionPanels = snapshot.questionPanels;
    // Events are not part of the snapshot, so those left from before the restore are dropped, not
    // carried into the restored race.
    context.events.clear();
    steps = snapshot.steps;
    random.seed(snapshot.random);
    nextItemCheck = snapshot.nextItemCheck;
    tallies = snapshot.tallies;
    spareMushrooms = snapshot.spareMushrooms;
    panelRefiller = snapshot.panelRefiller;
    refillerLaps = snapshot.refillerLaps;
    for (std::size_t k = 0; k < ranking.size(); k++) ranking[k] = kartAt(snapshot.ranking[k]);
    for (std::size_t k = 0; k < drivers.size(); k++) {
        if (drivers[k] && snapshot.kartPresent[k]) drivers[k]->restore(snapshot.karts[k]);
    }

    // fits() has already required equal counts, here and for the special lands and walls below, so
    // the smaller count is the whole list.
    const std::size_t floors = std::min(floorObjects.size(), snapshot.floorStates.size());
    for (std::size_t k = 0; k < floors; k++) {
        floorObjects[k]->state = static_cast<FloorObjectState>(snapshot.floorStates[k]);
    }
    floorChanges.clear();
    for (const std::uint16_t queued : snapshot.floorQueue) {
        if (queued < floorObjects.size()) floorChanges.push(floorObjects[queued].get());
    }
    const std::size_t cells = std::min(specialCells.size(), snapshot.specialLands.size());
    for (std::size_t k = 0; k < cells; k++) {
        const int cell = specialCells[k];
        lands[cell / Map::LAND_GRID_SIZE][cell % Map::LAND_GRID_SIZE] =
            static_cast<MapLand>(snapshot.specialLands[k]);
    }

    const std::size_t walls = std::min(wallObjects.size(), snapshot.walls.size());
    for (std::size_t k = 0; k < walls; k++) wallObjects[k]->restore(snapshot.walls[k]);
    // Items must come before cells. restoreItems() may replace or drop objects that the dynamic
    // cells still point to, and restoreCells() then clears those raw pointers and looks the
    // objects up afresh. In the other order the cells would keep pointers to items that are gone.
    restoreItems(snapshot);
    restoreCells(snapshot);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whether a snapshot fits: every index it holds names a kart, item or object of this race, every
// state one that exists, so that the steps after a restore index nothing that is not there.

bool RaceWorld::fits(const RaceSnapshot& snapshot) const {
    return fitsKarts(snapshot) && fitsCourse(snapshot);
}

bool RaceWorld::fitsKarts(const RaceSnapshot& snapshot) const {
    const auto isKart = [&](int index) { return kartAt(index) != nullptr; };
    std::array<bool, RaceSnapshot::NUM_KARTS> ranked{};
    for (std::size_t k = 0; k < ranking.size(); k++) {
        const int index = snapshot.ranking[k];
        // An empty place stays empty, and every kart holds one place.
        if ((index == RaceSnapshot::NO_KART) != (ranking[k] == nullptr)) return false;
        if (index == RaceSnapshot::NO_KART) continue;
        // isKart() is asked first so that `ranked` is indexed only by the number of an existing
        // kart. A kart named twice, as in 3, 1, 3, is refused at its second place.
        if (!isKart(index) || ranked[static_cast<std::size_t>(index)]) return false;
        ranked[static_cast<std::size_t>(index)] = true;
    }
    if (snapshot.panelRefiller != RaceSnapshot::NO_KART && !isKart(snapshot.panelRefiller)) {
        return false;
    }
    for (std::size_t k = 0; k < drivers.size(); k++) {
        // A restore writes into the drivers that exist and neither creates nor removes one, so the
        // same places must be taken in both.
        if (snapshot.kartPresent[k] != (drivers[k] != nullptr)) return false;
        if (!drivers[k]) continue;
        const KartState& kart = snapshot.karts[k].kart;
        // The path is read back from its first sample, lap by lap.
        if (kart.followedPath.empty() || kart.followedPathLaps.size() != kart.followedPath.size()) {
            return false;
        }
        // Lap starts are positions in followedPath: with 50 samples, 0 to 49 pass and 50 is
        // refused.
        for (const int start : kart.lapStarts) {
            if (start < 0 || static_cast<std::size_t>(start) >= kart.followedPath.size()) return false;
        }
        const int look = snapshot.karts[k].look.state;
        if (look < KartLookState::GO_RIGHT || look > KartLookState::HIT) return false;
    }
    return true;
}

bool RaceWorld::fitsCourse(const RaceSnapshot& snapshot) const {
    // These lists are restored entry by entry into objects the race already has, so their lengths
    // must match. The number of items is not compared, because restoreItems() resizes that list to
    // the saved one.
    if (snapshot.floorStates.size() != floorObjects.size() ||
        snapshot.specialLands.size() != specialCells.size() ||
        snapshot.walls.size() != wallObjects.size()) {
        return false;
    }
    for (const std::uint8_t state : snapshot.floorStates) {
        if (state > static_cast<std::uint8_t>(FloorObjectState::INACTIVE)) return false;
    }
    for (const std::uint16_t queued : snapshot.floorQueue) {
        if (queued >= floorObjects.size()) return false;
    }
    for (const std::uint8_t land : snapshot.specialLands) {
        if (land > static_cast<std::uint8_t>(MapLand::GRADIENT_LINK)) return false;
    }
    for (const ItemSnapshot& item : snapshot.items) {
        if (item.kart != RaceSnapshot::NO_KART && !kartAt(item.kart)) return false;
    }
    // The starts may not decrease and the last must equal the number of entries, which keeps the
    // range of each cell inside cellEntries. With 5 entries, starts 0, 2, 2, 5 pass, while 0, 3,
    // 2, 5 are refused.
    const std::size_t entries = snapshot.cellEntries.size();
    for (std::size_t cell = 0; cell + 1 < snapshot.cellStarts.size(); cell++) {
        if (snapshot.cellStarts[cell] > snapshot.cellStarts[cell + 1]) return false;
    }
    if (snapshot.cellStarts.back() != entries) return false;
    for (const std::uint16_t entry : snapshot.cellEntries) {
        const bool kart = entry < FIRST_ITEM_ENTRY && kartAt(entry);
        // For a kart's entry this wraps round to a huge number, which is why anItem tests the
        // entry against FIRST_ITEM_ENTRY before using it.
        const std::size_t item = entry - FIRST_ITEM_ENTRY;
        const bool anItem = entry >= FIRST_ITEM_ENTRY && item < snapshot.items.size() &&
                            snapshot.items[item].kind != ItemKind::NONE;
        if (!kart && !anItem) return false;
    }
    return true;
}

// An item of the same kind at the same place takes the saved state; any other place gets a
// fresh item of the saved kind (or none).
void RaceWorld::restoreItems(const RaceSnapshot& snapshot) {
    items.resize(snapshot.items.size());
    for (std::size_t k = 0; k < items.size(); k++) {
        const ItemSnapshot& saved = snapshot.items[k];
        if (saved.kind == ItemKind::NONE) {
            items[k] = nullptr;
            continue;
        }
        // An item of the right kind is kept as the same object, so its address stays valid;
        // otherwise the old one is released from this place.
        if (!items[k] || items[k]->kind() != saved.kind) items[k] = Item::blank(saved.kind);
        items[k]->world = this;
        items[k]->restore(saved, *this);
    }
}

// ---------------------------------------------------------------------------------------------
// Collision cells

std::uint16_t RaceWorld::entryOf(const WallObject* object) const {
    for (std::size_t k = 0; k < drivers.size(); k++) {
        if (drivers[k].get() == object) return static_cast<std::uint16_t>(k);
    }
    for (std::size_t k = 0; k < items.size(); k++) {
        if (items[k].get() == object) return static_cast<std::uint16_t>(FIRST_ITEM_ENTRY + k);
    }
    // A cell holds this race's karts and items only.
    return UINT16_MAX;
}

WallObject* RaceWorld::objectOf(std::uint16_t entry) const {
    if (entry < FIRST_ITEM_ENTRY) return kartAt(entry);
    const std::size_t item = entry - FIRST_ITEM_ENTRY;
    // Null for a place past the end or without an item; restoreCells() leaves such an entry out.
    return item < items.size() ? items[item].get() : nullptr;
}

void RaceWorld::saveCells(RaceSnapshot& snapshot) const {
    snapshot.cellEntries.clear();
    for (std::size_t cell = 0; cell < cells.dynamicCells.size(); cell++) {
        // The entries of a cell run from its own start up to the start of the next. Cells holding
        // 2, 0 and 3 objects get the starts 0, 2 and 2, and the closing value below is 5.
        snapshot.cellStarts[cell] = static_cast<std::uint16_t>(snapshot.cellEntries.size());
        for (const WallObject* object : cells.dynamicCells[cell]) {
            snapshot.cellEntries.push_back(entryOf(object));
        }
    }
    // cellStarts has one element more than there are cells, so that the last cell also has an end
    // to read.
    snapshot.cellStarts.back() = static_cast<std::uint16_t>(snapshot.cellEntries.size());
    snapshot.wallCellsCleared = wallCellsCleared;
}

void RaceWorld::restoreCells(const RaceSnapshot& snapshot) {
    for (std::size_t cell = 0; cell < cells.dynamicCells.size(); cell++) {
        CollisionHashMap::Cell& entries = cells.dynamicCells[cell];
        entries.clear();
        for (std::size_t k = snapshot.cellStarts[cell]; k < snapshot.cellStarts[cell + 1]; k++) {
            if (WallObject* object = objectOf(snapshot.cellEntries[k])) entries.push_back(object);
        }
    }
    // The static cells are rebuilt only when the flag differs, which spares most of the work when
    // it does not. If the snapshot had them cleared, emptying them is enough; if it did not, every
    // wall object is registered again.
    if (snapshot.wallCellsCleared != wallCellsCleared) {
        cells.resetStatic();
        if (!snapshot.wallCellsCleared) {
            for (const auto& object : wallObjects) cells.registerStatic(object.get());
        }
        wallCellsCleared = snapshot.wallCellsCleared;
    }
}
