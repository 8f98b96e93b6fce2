#pragma once

#include <SFML/System/Time.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "entities/collisionhashmap.h"
#include "entities/driver.h"
#include "entities/itemstate.h"
#include "entities/wallobject.h"
#include "race/racecontext.h"

// A race's whole state at one moment, as plain values: what RaceWorld::save() keeps and
// RaceWorld::restore() brings back exactly. Nothing in it points into a race: karts and items
// are named by their index (the karts' in the drivers array, the items' in the course's list),
// floor and wall objects by their place in the circuit's lists. It restores into the race it
// came from, or any race made from the same opening on the same circuit.
//
// What a race only shows (the course picture with its floor, the sprites) is not state: the
// screens derive it from the race after a restore. Events are what a step hands on, not state:
// a snapshot is taken between steps, and a restored race has none pending.
//
// The fingerprint (hash) covers every value a race's steps read or change; how the karts'
// pictures stood (KartSnapshot::pose) is kept but not fingerprinted, since drawing changes it.
struct RaceSnapshot {
    static constexpr std::size_t NUM_KARTS = 8;
    static constexpr int NO_KART = -1;

    // The race: its clock, its step count, its generator, what the step keeps between steps.
    sf::Time now;
    bool questionPanels = true;
    std::uint64_t steps = 0;
    std::uint32_t random = 0;
    sf::Time nextItemCheck;
    std::array<KartTally, NUM_KARTS> tallies{};
    std::array<int, RaceContext::MAX_PLAYERS> spareMushrooms{};
    int panelRefiller = NO_KART;
    int refillerLaps = 0;
    // Kart indices, by place (NO_KART: an empty place).
    std::array<int, NUM_KARTS> ranking{};

    // By index in the drivers array; a place without a kart holds none.
    std::array<bool, NUM_KARTS> kartPresent{};
    std::array<KartSnapshot, NUM_KARTS> karts;

    // The floor objects' states, in the circuit's order, those queued to write their land (by
    // index), and the land of every cell a coin or panel covers (in the race's list of them).
    std::vector<std::uint8_t> floorStates;
    std::vector<std::uint16_t> floorQueue;
    std::vector<std::uint8_t> specialLands;

    std::vector<WallObjectState> walls;
    std::vector<ItemSnapshot> items;

    // The collision cells: the dynamic cells' contents (kart index, or NUM_KARTS plus the item's
    // index), cell after cell, each cell's entries starting at cellStarts[cell]; and whether the
    // wall objects' cells were emptied at the end of the race.
    std::array<std::uint16_t, CollisionHashMap::NUM_CELLS + 1> cellStarts{};
    std::vector<std::uint16_t> cellEntries;
    bool wallCellsCleared = false;

    // The fingerprint of the race (every value folded into 64 bits, in a fixed order).
    std::uint64_t hash() const;
    // The first value in which two snapshots differ, named by the part of the race it belongs
    // to ("kart 3 (fennick) speedForward", "item 2 (RedShell) graceUpdates", "floor object 12
    // state"); empty when they are the same.
    static std::string firstDifference(const RaceSnapshot& a, const RaceSnapshot& b);
    // Memory the snapshot takes, in bytes (its own and what its lists hold).
    std::size_t byteSize() const;

    // The snapshot as bytes (for the wire: little-endian, integers seven bits a byte, floats by
    // their bits), and back. decode() checks every value it reads (lists no longer than the
    // bytes left, kinds and states that exist, nothing after the end); false with `problem` set
    // ("is cut short", "is damaged (bad item kind)") when the bytes are no snapshot, `into`
    // then holding anything. Whether it fits a race is RaceWorld::restore's to check.
    std::string encode() const;
    static bool decode(const std::string& bytes, RaceSnapshot& into, std::string* problem = nullptr);
    // The version of the bytes encode() writes.
    static constexpr unsigned int BYTES_VERSION = 1;
};
