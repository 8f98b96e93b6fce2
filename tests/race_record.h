#pragma once

// An exact record of a finished race, for comparing races bit for bit with a recording kept in
// tests/fixtures/: every kart's place, character, grid place, finish time and lap times in
// microseconds, what it did on the way, and a hash of every kart's final position, heading,
// speeds and height.

#include <SFML/System/Time.hpp>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "entities/driver.h"
#include "race/headlessrace.h"
#include "shared/definitions.h"

namespace racerecord {

// FNV-1a over the bytes of the values hashed, in the order given.
class StateHash {
   public:
    void add(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int k = 0; k < 4; k++) addByte(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
    void add(int value) { add(static_cast<float>(value)); }
    std::uint64_t value() const { return hash; }

   private:
    void addByte(std::uint8_t byte) {
        hash ^= byte;
        hash *= PRIME;
    }
    static constexpr std::uint64_t OFFSET = 14695981039346656037ull;
    static constexpr std::uint64_t PRIME = 1099511628211ull;
    std::uint64_t hash = OFFSET;
};

// The motion state of every kart, in the order of the array.
template <typename Karts>
std::uint64_t kartStateHash(const Karts& karts) {
    StateHash hash;
    for (const auto& kart : karts) {
        hash.add(kart->position.x);
        hash.add(kart->position.y);
        hash.add(kart->posAngle);
        hash.add(kart->speedForward);
        hash.add(kart->speedTurn);
        hash.add(kart->height);
        hash.add(kart->coins);
    }
    return hash.value();
}

// A circuit's folder name, "maple_meadows_1" and the like.
inline std::string circuitName(int circuit) {
    const std::string& folder = CIRCUIT_ASSET_NAMES[circuit];
    return folder.substr(folder.rfind('/') + 1);
}

// The name of a test over a (circuit, engine class) pair.
inline std::string raceName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return circuitName(std::get<0>(info.param)) + "_" + CC_OPTION_TEXTS[std::get<1>(info.param)];
}

inline std::string micros(const sf::Time& time) { return std::to_string(time.asMicroseconds()); }

// One line per kart in finishing order (unfinished karts last, marked "-"), then the hash of
// the karts' state.
template <typename Karts>
std::string describe(const std::string& name, const std::vector<HeadlessDriverResult>& results,
                     const std::vector<int>& finishingOrder, const Karts& karts) {
    std::ostringstream out;
    int place = 1;
    std::vector<int> order = finishingOrder;
    for (const HeadlessDriverResult& result : results) {
        if (!result.finished) order.push_back(result.id);
    }
    for (const int id : order) {
        const HeadlessDriverResult& result = results[id];
        out << name << ' ' << (result.finished ? std::to_string(place++) : std::string("-"))
            << " id=" << result.id << " grid=" << result.gridPlace
            << " t=" << (result.finished ? micros(result.finishTime) : std::string("none"))
            << " laps";
        for (const sf::Time& lap : result.lapTimes) out << ' ' << micros(lap);
        out << " relocations=" << result.stuckRelocations << " falls=" << result.falls
            << " hits=" << result.hitsTaken << " items";
        for (const int count : result.itemsUsed) out << ' ' << count;
        out << '\n';
    }
    out << name << " state " << std::hex << std::setw(16) << std::setfill('0')
        << kartStateHash(karts) << '\n';
    return out.str();
}

inline std::string describe(const std::string& name, const HeadlessRace& race) {
    return describe(name, race.getResults(), race.getFinishingOrder(), race.getDrivers());
}

// The lines of a recording that begin with the name and a space.
inline std::string recorded(const std::string& file, const std::string& name) {
    std::ifstream in(file);
    std::string line, lines;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size() + 1, name + ' ') == 0) lines += line + '\n';
    }
    return lines;
}

}  // namespace racerecord
