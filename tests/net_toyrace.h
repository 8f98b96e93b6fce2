#pragma once

// A small race of its own for the online tests: eight karts on a ring of lanes, integer
// arithmetic only. Human karts follow their commands (accelerate, brake, change lane), the
// others a rule of their own with a generator in the race's state; karts in one lane close
// together bump and slow down, so what one kart does changes the others, as in the real race.
// It finishes when every kart has run its laps, or at a step limit. Cheap enough for hundreds of
// races a second, so the tests exercise the network's timing, rollbacks and repairs over many
// conditions, and the real race's own tests show the same on the real circuits.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/racemodel.h"
#include "race/racegrid.h"

namespace toyrace {

constexpr int KARTS = 8;
constexpr std::int32_t LAP = 100000;
constexpr int LANES = 3;
constexpr std::int32_t BUMP_DISTANCE = 400;
constexpr std::uint32_t STEP_LIMIT = 20000;

struct Kart {
    std::int32_t distance = 0;
    std::int32_t speed = 0;
    std::int32_t lane = 0;
    std::uint32_t finishStep = 0;
    std::int32_t computer = 1;
};

struct State {
    Kart karts[KARTS];
    std::uint32_t step = 0;
    std::uint32_t random = 1;
    std::uint32_t laps = 3;
    std::uint8_t order[KARTS] = {};
    std::uint32_t finishers = 0;
};

inline std::uint64_t fnv(const void* data, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; k++) {
        hash ^= bytes[k];
        hash *= 1099511628211ull;
    }
    return hash;
}

class ToyRace : public Net::RaceModel {
   public:
    ToyRace(const std::vector<std::uint8_t>& humanKarts, std::uint32_t laps, std::uint32_t seed,
            std::int32_t lapLength = LAP)
        : humans(humanKarts), lapLength(lapLength) {
        state.laps = laps;
        state.random = seed | 1u;
        for (int k = 0; k < KARTS; k++) {
            state.karts[k].lane = k % LANES;
            state.karts[k].distance = -(k * 150);
        }
        for (const std::uint8_t kart : humans) state.karts[kart].computer = 0;
    }

    void step(const std::vector<Net::ConfirmedCommand>& inputs) override {
        state.step++;
        for (int k = 0; k < KARTS; k++) {
            Kart& kart = state.karts[k];
            if (kart.finishStep != 0) continue;
            const int slot = slotOf(k);
            const bool computer = slot < 0 || inputs[static_cast<std::size_t>(slot)].computer;
            const KartCommand c =
                computer ? ruleFor(k) : inputs[static_cast<std::size_t>(slot)].command;
            drive(kart, c);
        }
        if (state.step >= skewFrom && state.step <= skewTo) state.karts[0].distance += 7;
        bump();
        for (int k = 0; k < KARTS; k++) {
            Kart& kart = state.karts[k];
            if (kart.finishStep == 0 &&
                kart.distance >= static_cast<std::int32_t>(state.laps) * lapLength) {
                kart.finishStep = state.step;
                state.order[state.finishers++] = static_cast<std::uint8_t>(k);
            }
        }
    }
    std::uint32_t steps() const override { return state.step; }
    bool finished() const override { return state.finishers == KARTS || state.step >= STEP_LIMIT; }
    void keep() override { kept[state.step % KEPT_STEPS] = state; }
    bool restoreKept(std::uint32_t step) override {
        const State& k = kept[step % KEPT_STEPS];
        if (k.step != step) return false;
        state = k;
        return true;
    }
    std::uint64_t hash() const override { return fnv(&state, sizeof state); }
    std::uint64_t keptHash(std::uint32_t step) const override {
        return fnv(&kept[step % KEPT_STEPS], sizeof(State));
    }
    std::string encode() const override {
        return std::string(reinterpret_cast<const char*>(&state), sizeof state);
    }
    bool decode(const std::string& bytes) override {
        if (bytes.size() != sizeof state) return false;
        std::memcpy(&state, bytes.data(), sizeof state);
        return true;
    }
    std::uint64_t kartHash(std::uint8_t kart) const override {
        return fnv(&state.karts[kart], sizeof(Kart));
    }
    KartCommand computerCommand(std::uint8_t kart) override {
        // The same rule as a computer kart, read without moving the generator.
        const std::uint32_t saved = state.random;
        const KartCommand c = ruleFor(kart);
        state.random = saved;
        return c;
    }
    Net::RaceEnd results() const override {
        Net::RaceEnd end;
        for (std::uint32_t k = 0; k < state.finishers; k++) {
            end.places.push_back({state.order[k], true, state.karts[state.order[k]].finishStep});
        }
        for (int k = 0; k < KARTS; k++) {
            if (state.karts[k].finishStep == 0) {
                end.places.push_back({static_cast<std::uint8_t>(k), false, 0});
            }
        }
        end.lastStep = state.step;
        return end;
    }
    std::string resultLines() const override {
        std::string lines;
        for (const Net::RaceEnd::Place& place : results().places) {
            lines += std::to_string(place.kart) + " " + std::to_string(place.finishStep) + "\n";
        }
        return lines;
    }
    // For a test that must show a repair: from now on, steps `from` to `to` of this race are
    // not run as everywhere else (kart 0 moves a little further), however often they are run.
    void skew(std::uint32_t from, std::uint32_t to) {
        skewFrom = from;
        skewTo = to;
    }

   private:
    int slotOf(int kart) const {
        for (std::size_t s = 0; s < humans.size(); s++) {
            if (humans[s] == kart) return static_cast<int>(s);
        }
        return -1;
    }
    std::uint32_t draw() {
        state.random = state.random * 1103515245u + 12345u;
        return (state.random >> 16) & 0x7FFFu;
    }
    KartCommand ruleFor(int kart) {
        KartCommand c;
        c.held = KartCommand::ACCELERATE;
        const std::uint32_t roll = draw() % 64;
        if (roll == 0) c.held |= KartCommand::TURN_LEFT;
        if (roll == 1) c.held |= KartCommand::TURN_RIGHT;
        if (roll == 2 && state.karts[kart].speed > 200) c.held = KartCommand::BRAKE;
        return c;
    }
    static void drive(Kart& kart, const KartCommand& c) {
        if (c.isHeld(KartCommand::ACCELERATE)) kart.speed += 3;
        if (c.isHeld(KartCommand::BRAKE)) kart.speed -= 6;
        kart.speed = kart.speed < 0 ? 0 : (kart.speed > 320 ? 320 : kart.speed);
        if (c.turnsLeft()) kart.lane = (kart.lane + LANES - 1) % LANES;
        if (c.turnsRight()) kart.lane = (kart.lane + 1) % LANES;
        kart.distance += kart.speed;
    }
    void bump() {
        for (int a = 0; a < KARTS; a++) {
            for (int b = a + 1; b < KARTS; b++) {
                Kart& ka = state.karts[a];
                Kart& kb = state.karts[b];
                const std::int32_t gap = ka.distance - kb.distance;
                if (ka.lane == kb.lane && gap < BUMP_DISTANCE && gap > -BUMP_DISTANCE &&
                    ka.finishStep == 0 && kb.finishStep == 0) {
                    (gap < 0 ? ka : kb).speed /= 2;
                }
            }
        }
    }

    std::vector<std::uint8_t> humans;
    std::int32_t lapLength;
    State state;
    std::vector<State> kept = std::vector<State>(KEPT_STEPS);
    std::uint32_t skewFrom = 1, skewTo = 0;
};

// Opens toy races as the server's lobby asks, with a real race's opening for the wire.
class ToyFactory : public Net::RaceFactory {
   public:
    std::unique_ptr<Net::RaceModel> create(const Net::RaceStart& start, std::string&) override {
        auto race = std::make_unique<ToyRace>(start.kartOfSeat, start.opening.laps,
                                              start.opening.randomState, lapLength);
        made.push_back(race.get());
        return race;
    }
    Net::RaceStart open(const Net::LobbySettings& settings,
                        const std::vector<std::uint8_t>& seatCharacters) override {
        Net::RaceStart start;
        start.opening.circuit = "toy";
        start.opening.laps = settings.laps;
        start.opening.randomState = 4242u + static_cast<std::uint32_t>(seatCharacters.size());
        for (int k = 0; k < RaceGrid::NUM_KARTS; k++) {
            RaceOpening::Kart kart;
            kart.character = k;
            start.opening.karts.push_back(kart);
            start.opening.grid.push_back(k);
        }
        start.kartOfSeat = seatCharacters;
        return start;
    }
    // Every race made, in order (they belong to their server or client).
    std::vector<ToyRace*> made;
    std::int32_t lapLength = LAP;
};

}  // namespace toyrace
