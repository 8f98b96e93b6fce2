#include "race/headlessrace.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "entities/vehicleproperties.h"
#include "map/circuit.h"
#include "map/floorobjectpictures.h"
#include "race/laptimes.h"
#include "race/racegrid.h"
#include "shared/gamerandom.h"

const sf::Time HeadlessRace::STEP = FIXED_STEP;

namespace {
// Fisher-Yates on the race's generator, so a seed replays the same race.
template <typename T>
void shuffle(T& values, GameRandom::Generator& draws) {
    for (std::size_t k = values.size() - 1; k > 0; k--) {
        std::swap(values[k], values[draws.next() % (k + 1)]);
    }
}
}  // namespace

HeadlessRace::HeadlessRace(CCOption ccOption, int lapsToRun, unsigned int seed,
                           std::vector<int> playerCharacters)
    : ccOption(ccOption),
      lapsToRun(lapsToRun),
      seed(seed),
      playerCharacters(std::move(playerCharacters)) {}

// Members are initialised in declaration order, which puts the opening after the fields copied out
// of it, so the move comes last.
HeadlessRace::HeadlessRace(RaceOpening opening)
    : ccOption(opening.ccOption),
      lapsToRun(opening.laps),
      seed(opening.randomState),
      fromOpening(true),
      opening(std::move(opening)) {}

HeadlessRace::~HeadlessRace() = default;

bool HeadlessRace::load(const std::string& circuitFolder) {
    FloorObjectPictures::load();
    std::shared_ptr<Circuit> circuit = Circuit::load(circuitFolder);
    if (!circuit) return false;  // it has said why
    circuit->loadGuidance();
    start(std::move(circuit));
    opening.circuit = std::filesystem::path(circuitFolder).filename().string();
    return true;
}

void HeadlessRace::start(std::shared_ptr<const Circuit> circuit) {
    // The class sets are the program's: a race set up on another thread must not rescale them
    // before every kart of this one has taken its copy.
    std::lock_guard<std::mutex> setup(VehicleProperties::setupMutex());
    GameRandom::Generator draws(seed);
    VehicleProperties::setScaleFactor(CC_SPEED_SCALE_FACTORS[ccOption],
                                      CC_PLAYER_CHARACTER_MULTIPLIERS[ccOption]);
    peakItemCount = 0;
    world.reset();
    if (fromOpening) {
        createDriversOfOpening();
    } else {
        createDrivers(draws);
    }
    std::vector<std::shared_ptr<Driver>> players;
    for (const int character : playerCharacters) players.push_back(drivers[character]);
    world = std::make_unique<RaceWorld>(std::move(circuit), drivers, positions, players, ccOption,
                                        lapsToRun, draws.getState());
    placeOnGrid();
    if (fromOpening) {
        // How each kart left the grid, as the start lights once gave it.
        for (std::size_t i = 0; i < drivers.size(); i++) {
            const RaceOpening::Kart& kart = opening.karts[i];
            drivers[i]->speedForward = kart.startSpeed;
            drivers[i]->speedTurn = kart.startTurn;
            if (kart.spunAtStart) drivers[i]->applyHit();
        }
        if (opening.series == RaceOpening::Series::TIME_TRIAL) {
            RaceStep::giveTimeTrialItems(*world, RaceStep::TIME_TRIAL_MUSHROOMS);
        }
        world->dropEvents();
        world->getRandom().seed(opening.randomState);
    } else {
        describeOpening();
    }
}

// The opening must hold one kart per place of the drivers array and a grid of them all; the
// replay reader checks both before a race is built from it.
void HeadlessRace::createDriversOfOpening() {
    // One cell per player number, with -1 for a number no kart has. If kart 3 is player 0 and
    // there is no other player, {3, -1} shrinks to {3} below; the player order is kept.
    playerCharacters.assign(RaceContext::MAX_PLAYERS, -1);
    for (int i = 0; i < RaceGrid::NUM_KARTS; i++) {
        const RaceOpening::Kart& kart = opening.karts[static_cast<std::size_t>(i)];
        drivers[i] = RaceGrid::makeKart(kart.character, kart.farVision, kart.itemProbModifier,
                                        kart.impediment, &positions);
        drivers[i]->controlType = DriverControlType::AI_GRADIENT;
        drivers[i]->takesPart = kart.takesPart;
        if (kart.playersHandling) drivers[i]->takePlayersHandling();
        if (kart.player != RaceOpening::COMPUTER) {
            // A player's kart may be steered by the computer: it keeps its AI control but is still
            // entered as that player's.
            if (!kart.computerSteered) drivers[i]->controlType = DriverControlType::PLAYER;
            playerCharacters[static_cast<std::size_t>(kart.player)] = i;
        }
    }
    playerCharacters.erase(std::remove(playerCharacters.begin(), playerCharacters.end(), -1),
                           playerCharacters.end());
    for (int place = 0; place < RaceGrid::NUM_KARTS; place++) {
        positions[place] = drivers[opening.grid[static_cast<std::size_t>(place)]].get();
    }
}

void HeadlessRace::describeOpening() {
    opening = RaceOpening::describe(drivers, positions, world->getContext(),
                                    world->getRandom().getState());
}

void HeadlessRace::createDrivers(GameRandom::Generator& draws) {
    std::array<int, RaceGrid::NUM_KARTS> slots = {0, 1, 2, 3, 4, 5, 6, 7};
    shuffle(slots, draws);
    for (int i = 0; i < RaceGrid::NUM_KARTS; i++) {
        drivers[i] = RaceGrid::makeDriver(i, slots[i], ccOption, &positions);
        drivers[i]->controlType = DriverControlType::AI_GRADIENT;
        positions[i] = drivers[i].get();
    }
    shuffle(positions, draws);
    for (const int character : playerCharacters) {
        Driver& player = *drivers[character];
        player.takePlayersHandling();
        player.controlType = DriverControlType::PLAYER;
    }
}

void HeadlessRace::placeOnGrid() {
    RaceGrid::placeOnGrid(world->getCircuit(), positions);
    results.assign(RaceGrid::NUM_KARTS, HeadlessDriverResult());
    finishingOrder.clear();
    for (int place = 1; place <= RaceGrid::NUM_KARTS; place++) {
        const Driver& driver = *positions[place - 1];
        results[driver.id].id = driver.id;
        results[driver.id].gridPlace = place;
    }
    // In a race the item panels refill whenever the player starts a new lap (a player's own
    // laps do it). When nobody plays, the kart on the player's grid place stands in for the
    // player.
    if (playerCharacters.empty()) {
        world->letRefillPanels(world->indexOf(positions[RaceGrid::NUM_KARTS - 1]));
    }
}

void HeadlessRace::step(const RaceStep::Input& input, std::vector<KartEvent>* events) {
    if (RaceStep::run(*world, STEP, input)) floorChanged = true;
    if (events) {
        const std::vector<KartEvent> taken = world->takeEvents();
        events->insert(events->end(), taken.begin(), taken.end());
    } else {
        // Nobody listens or watches.
        world->dropEvents();
    }
    recordProgress();
}

void HeadlessRace::stepZeroTime(const RaceStep::Input& input) {
    if (RaceStep::run(*world, sf::Time::Zero, input)) floorChanged = true;
    world->dropEvents();
    recordProgress();
}

// Reading clears the flag, so changes from several steps are reported once, together.
bool HeadlessRace::takeFloorChanged() {
    const bool changed = floorChanged;
    floorChanged = false;
    return changed;
}

void HeadlessRace::recordProgress() {
    const sf::Time now = this->now();
    world->refillPanelsOnNewLap();
    peakItemCount = std::max(peakItemCount, world->getItems().size());
    for (std::size_t i = 0; i < drivers.size(); i++) {
        HeadlessDriverResult& result = results[drivers[i]->id];
        result.itemsUsed = world->tallies[i].itemsUsed;
        result.hitsTaken = world->tallies[i].hitsTaken;
    }
    // In ranking order, so that karts finishing in the same step are listed as ranked.
    for (Driver* driver : positions) {
        HeadlessDriverResult& result = results[driver->id];
        const sf::Vector2f p = driver->position;
        if (p.x < 0.0f || p.x > 1.0f || p.y < 0.0f || p.y > 1.0f) result.leftCourse = true;
        result.stuckRelocations = driver->getStuckRelocations();
        result.falls = driver->getFalls();
        if (result.finished) continue;
        // Lap k is complete when the kart first starts lap k + 1.
        const int lapsDone = std::min(driver->maxLapSoFar - 1, lapsToRun);
        LapTimes::addCompletedLaps(result.lapTimes, lapsDone, now);
        if (driver->laps > lapsToRun) {
            result.finished = true;
            result.finishTime = now;
            finishingOrder.push_back(driver->id);
        }
    }
}

bool HeadlessRace::allFinished() const {
    return static_cast<int>(finishingOrder.size()) == static_cast<int>(drivers.size());
}

// Needs start() first, because now() reads the race step. The limit is tested before each step, so
// a step begun just short of it still runs whole.
bool HeadlessRace::runUntilFinished(const sf::Time& limit) {
    while (!allFinished() && now() < limit) step();
    return allFinished();
}
