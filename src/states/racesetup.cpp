#include "states/racesetup.h"

#include <algorithm>
#include <filesystem>

#include "app/game.h"
#include "audio/audio.h"
#include "gui/cloudmarshal.h"
#include "gui/gui.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "replay/ghostfiles.h"
#include "saved/records.h"
#include "states/race.h"
#include "states/raceend.h"
#include "states/racestart.h"

std::shared_ptr<StateRaceStart> RaceSetup::pushRace(
    Game& game, const DriverArray& drivers, RaceRankingArray& positions,
    const std::vector<std::shared_ptr<Driver>>& players, int circuit, CCOption ccOption,
    RaceMode raceMode, std::function<void()> retry) {
    if (players.empty()) return nullptr;
    // Before the circuit: the ghost's run is played on a course of its own.
    const std::shared_ptr<GhostKart> ghost =
        raceMode == RaceMode::TIME_TRIAL ? ghostFor(circuit, ccOption) : nullptr;
    if (!loadCircuit(circuit)) return nullptr;
    const std::shared_ptr<Driver>& player = players.front();
    for (const auto& kart : players) kart->controlType = DriverControlType::PLAYER;
    RaceGrid::placeOnGrid(Map::getCircuit(), positions);
    const sf::Vector2f gridPosition = gridPositionOf(positions, player.get());
    if (ghost) ghost->standBesideOnTheGrid(ghostGridOffset());

    // The race the three screens share: its clock runs from the green light to the end of the
    // results, and the computer drivers pace themselves against player 1.
    auto world = std::make_shared<RaceWorld>(Map::sharedCircuit(), drivers, positions, players,
                                             ccOption);
    showStartOnTheHud(positions, players, world->getContext().laps);
    if (raceMode == RaceMode::TIME_TRIAL) leavePlayerAlone(drivers, player, *world);
    const bool second = players.size() > 1;
    auto end = std::make_shared<StateRaceEnd>(game, world, player);
    end->init();
    if (ghost) end->setGhost(ghost);
    end->setRetry(retry);
    game.pushState(end);

    auto race = std::make_shared<StateRace>(game, world, player, drivers);
    if (second) race->addSecondPlayer(players[1]);
    race->init();
    if (ghost) race->setGhost(ghost);
    race->setRetry(retry);
    if (raceMode == RaceMode::TIME_TRIAL) {
        race->showLapTimes(Records::best(static_cast<RaceCircuit>(circuit), ccOption).lap);
    }
    game.pushState(race);
    end->keepRecords(static_cast<RaceCircuit>(circuit), ccOption, race->getPlayerTimes());
    if (second) end->addSecondPlayer(players[1], race->getPlayerTimes(1));

    Audio::play(Music::CIRCUIT_OPENING, false);
    placeEngines(drivers, gridPosition * Map::PIXELS_TO_NORMALISED, player->id);

    // The race is recorded as it runs and kept as the last race when it ends; the results offer
    // to save it.
    auto recording = std::make_shared<RaceRecording>();
    race->recordInto(recording);
    if (raceMode == RaceMode::TIME_TRIAL) end->showLapTable();
    if (raceMode == RaceMode::TIME_TRIAL && retry) end->offerRaceAgain(retry);
    end->offerReplay(recording);
    auto start = std::make_shared<StateRaceStart>(game, world, player, circuit);
    start->recordInto(recording, seriesOf(raceMode));
    start->init(gridPosition);
    if (ghost) start->setGhost(ghost);
    start->setRetry(retry);
    if (second) start->addSecondPlayer(players[1], gridPositionOf(positions, players[1].get()));
    game.pushState(start);
    return start;
}

std::shared_ptr<GhostKart> RaceSetup::ghostFor(int circuit, CCOption ccOption) {
    // Playing the run reads the course's pictures: the tune stops first (see loadCircuit).
    Audio::stopMusic();
    const std::string folder =
        std::filesystem::path(CIRCUIT_ASSET_NAMES[static_cast<std::size_t>(circuit)]).filename();
    std::optional<GhostTrack> track = GhostFiles::forRace(folder, ccOption);
    return track ? std::make_shared<GhostKart>(std::move(*track)) : nullptr;
}

RaceOpening::Series RaceSetup::seriesOf(RaceMode raceMode) {
    switch (raceMode) {
        case RaceMode::GRAND_PRIX: return RaceOpening::Series::GRAND_PRIX;
        case RaceMode::TIME_TRIAL: return RaceOpening::Series::TIME_TRIAL;
        default: return RaceOpening::Series::VERSUS;
    }
}

sf::Vector2f RaceSetup::gridPositionOf(const RaceRankingArray& positions, const Driver* kart) {
    const auto place = std::find(positions.begin(), positions.end(), kart);
    const int gridPlace =
        place == positions.end() ? 1 : static_cast<int>(place - positions.begin()) + 1;
    return Map::getPlayerInitialPosition(gridPlace);
}

bool RaceSetup::loadCircuit(int circuit) {
    // The tune before the race stops before anything is read from disk: its streaming thread
    // must not report to the graphics library's error stream while picture loading redirects it.
    Audio::stopMusic();
    const std::string& folder = CIRCUIT_ASSET_NAMES[circuit];
    if (!Map::loadCourse(folder)) return false;
    Audio::loadCircuit(folder);
    Cloudmarshal::reset();
    Gui::reset(false);
    return true;
}

void RaceSetup::placeEngines(const DriverArray& drivers, const sf::Vector2f& listener,
                             int playerCharacter) {
    Audio::updateListener(listener, RaceGrid::START_ANGLE, 0.0f);
    for (unsigned int i = 0; i < drivers.size(); i++) {
        Audio::updateEngine(i, drivers[i]->position, drivers[i]->height, 0.0f, 0.0f);
    }
    Audio::playEngines(static_cast<unsigned int>(playerCharacter), false);
    for (unsigned int i = 0; i < drivers.size(); i++) {
        if (!drivers[i]->takesPart) Audio::setEngineVolume(i, 0.0f);
    }
}

// The player's box shows the first mushroom from the first picture, as the race will: no
// roulette, and faded until it can be used.
void RaceSetup::leavePlayerAlone(const DriverArray& drivers, const std::shared_ptr<Driver>& player,
                                 RaceWorld& world) {
    for (const auto& driver : drivers) driver->takesPart = driver == player;
    RaceStep::giveTimeTrialItems(world, RaceStep::TIME_TRIAL_MUSHROOMS);
    Gui::setPowerUp(static_cast<int>(player->powerUp), false);
    Gui::setItemReady(player->canUsePowerUp());
}

void RaceSetup::showStartOnTheHud(const RaceRankingArray& positions,
                                  const std::vector<std::shared_ptr<Driver>>& players, int laps) {
    constexpr int FIRST_LAP = 1;
    for (std::size_t n = 0; n < players.size(); n++) {
        const auto place = std::find(positions.begin(), positions.end(), players[n].get());
        const Gui::Scope hud(n);
        Gui::showGridPlace(static_cast<int>(place - positions.begin()) + 1);
        Gui::showLap(FIRST_LAP, laps);
    }
}

// A time trial's player starts from the first place. Its ghost stands a row ahead, half-way
// to the other column: in sight of the camera behind the player's kart, clear of it and of the
// HUD at the view's sides.
sf::Vector2f RaceSetup::ghostGridOffset() {
    constexpr int FIRST = 1, AHEAD_OF_IT = 0;
    const sf::Vector2f toTheOtherColumn =
        Map::getPlayerInitialPosition(AHEAD_OF_IT) - Map::getPlayerInitialPosition(FIRST);
    return sf::Vector2f(toTheOtherColumn.x / 2.0f, toTheOtherColumn.y) * Map::PIXELS_TO_NORMALISED;
}
