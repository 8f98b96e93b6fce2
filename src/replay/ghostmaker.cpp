#include "replay/ghostmaker.h"

#include <iostream>
#include <set>

#include "race/headlessrace.h"
#include "race/racegrid.h"
#include "replay/replayrecorder.h"

const sf::Time GhostMaker::LIMIT_PER_LAP = sf::seconds(120.0f);

namespace {
// The generator's state the run starts from: any fixed value makes the same run every time.
constexpr std::uint32_t RUN_SEED = 1;

RaceOpening openingOf(const std::string& circuit, CCOption ccOption, int laps, int slot) {
    RaceOpening opening;
    opening.circuit = circuit;
    opening.ccOption = ccOption;
    opening.series = RaceOpening::Series::TIME_TRIAL;
    opening.laps = laps;
    opening.randomState = RUN_SEED;
    for (int character = 0; character < RaceGrid::NUM_KARTS; character++) {
        RaceOpening::Kart kart;
        kart.character = character;
        kart.farVision = RaceGrid::FAR_VISIONS[ccOption][slot];
        kart.itemProbModifier = static_cast<float>(RaceGrid::ITEM_PROB_MODS[ccOption][slot]);
        kart.impediment = RaceGrid::IMPEDIMENTS[ccOption][slot];
        const bool driving = character == GhostMaker::CHARACTER;
        kart.playersHandling = driving;
        kart.takesPart = driving;
        opening.karts.push_back(kart);
        opening.grid.push_back(character);
    }
    // Alone, from the first place, as a player's time trial starts.
    std::swap(opening.grid[0], opening.grid[GhostMaker::CHARACTER]);
    return opening;
}

// The run of one strength slot; nothing when the kart does not finish in time.
// loaded: false when the circuit could not be raced (it has said why).
std::optional<Replay> runOf(const RaceOpening& opening, const std::string& circuitsFolder,
                            bool& loaded) {
    HeadlessRace race(opening);
    loaded = race.load(circuitsFolder + "/" + opening.circuit);
    if (!loaded) return std::nullopt;
    ReplayRecorder recorder(race.getOpening());
    const RaceStep::Input nobody;
    const sf::Time limit = GhostMaker::LIMIT_PER_LAP * static_cast<float>(opening.laps);
    const HeadlessDriverResult& result = race.getResults()[GhostMaker::CHARACTER];
    while (!result.finished && race.now() < limit) {
        race.step(nobody);
        recorder.recordStep(nobody, false, race.getDrivers());
    }
    if (!result.finished) return std::nullopt;
    return recorder.getReplay();
}

sf::Time finishOf(const Replay& replay) {
    return FIXED_STEP * static_cast<sf::Int64>(replay.totalSteps());
}
}  // namespace

std::optional<Replay> GhostMaker::record(const std::string& circuitsFolder,
                                         const std::string& circuit, CCOption ccOption, int laps) {
    std::optional<Replay> best;
    std::set<int> farVisionsTried;
    for (int slot = 0; slot < RaceGrid::NUM_KARTS; slot++) {
        // Alone on the course, the far vision is the only strength that changes the line.
        if (!farVisionsTried.insert(RaceGrid::FAR_VISIONS[ccOption][slot]).second) continue;
        bool loaded = false;
        std::optional<Replay> run =
            runOf(openingOf(circuit, ccOption, laps, slot), circuitsFolder, loaded);
        if (!loaded) return std::nullopt;
        if (run && (!best || finishOf(*run) < finishOf(*best))) best = std::move(run);
    }
    if (!best) {
        std::cerr << "No ghost could be made on " << circuit << ": no run finished" << std::endl;
    }
    return best;
}
