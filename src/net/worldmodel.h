#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/racemodel.h"
#include "race/headlessrace.h"
#include "race/racesnapshot.h"

class Circuit;

namespace Net {

// The game's race as an online race's model: a headless race on a shared circuit, built from the
// race start's opening, whose human karts take the confirmed commands (the computer steering for
// a player away). It keeps the world and the headless race's results as they stood after each of
// its last KEPT_STEPS steps.
class WorldModel : public RaceModel {
   public:
    WorldModel(std::shared_ptr<const Circuit> circuit, const RaceStart& start);

    void step(const std::vector<ConfirmedCommand>& humans) override;
    std::uint32_t steps() const override;
    bool finished() const override;
    void keep() override;
    bool restoreKept(std::uint32_t step) override;
    std::uint64_t hash() const override;
    std::uint64_t keptHash(std::uint32_t step) const override;
    std::string encode() const override;
    bool decode(const std::string& bytes) override;
    std::uint64_t kartHash(std::uint8_t kart) const override;
    KartCommand computerCommand(std::uint8_t kart) override;
    RaceEnd results() const override;
    std::string resultLines() const override;

    const HeadlessRace& getRace() const { return race; }
    // What a race screen draws: the same world for the whole race (a rollback or a snapshot puts
    // it back in place). The screens only read it.
    RaceWorld& world() { return race.getWorld(); }
    const RaceWorld& world() const { return race.getWorld(); }
    // The events of the steps run for the first time since the last call. A step run again
    // after a rollback raises none: its sounds were heard and its notices shown when it first
    // ran.
    std::vector<KartEvent> takeEvents();
    // Whether the floor (coins, panels) differs from what it was at the last call: after a step
    // that changed it, and after a rollback or snapshot that put it back otherwise.
    bool takeFloorChanged();
    // The input of each step the race stands after, in order (a rollback rewrites those it runs
    // again): with the opening, the race as a replay has it. Empty once a snapshot put the race
    // where it stands (the steps before it were never run here).
    const std::vector<RaceStep::Input>& stepInputs() const { return inputs; }

   private:
    struct Kept {
        std::uint32_t step = 0;
        bool valid = false;
        RaceSnapshot world;
        HeadlessRace::Progress progress;
    };

    RaceOpening opening;
    HeadlessRace race;
    // By slot (the human karts by increasing index): the player number the step knows it by.
    std::vector<std::size_t> playerOfSlot;
    sf::Time limit;
    std::vector<Kept> kept;
    std::uint32_t newestRun = 0;
    std::vector<KartEvent> events;
    std::uint64_t floorShown;
    std::vector<RaceStep::Input> inputs;
    bool fromSnapshot = false;
};

// Makes the game's races for a server and its clients: each circuit loaded once, its guidance
// field with it, and shared by every race on it, whatever thread asks. The floor objects take
// their size on the course from their pictures, so the first factory of the process reads
// those (from the working folder's assets/, as the game does): a server or a bot that never
// draws races exactly as the game does.
class WorldFactory : public RaceFactory {
   public:

    explicit WorldFactory(std::string root = "");
    std::unique_ptr<RaceModel> create(const RaceStart& start, std::string& problem) override;
    RaceStart open(const LobbySettings& settings,
                   const std::vector<std::uint8_t>& seatCharacters) override;

   private:
    std::shared_ptr<const Circuit> circuit(int index, std::string& problem);

    std::string root;
    std::mutex mutex;
    std::map<int, std::shared_ptr<const Circuit>> circuits;
};

}  // namespace Net
