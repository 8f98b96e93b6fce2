/*
 * Drives a series of races as a state machine: each update carries out one step and sets the next,
 * and a step that pushes a screen leaves the following step for when the manager is on top again.
 * Control runs from the character selection through the first grid to race set-up and its
 * aftermath, loops back for a retry or a further grand prix race, and ends by leaving the stack.
 * The steps share `positions`, which holds the grid going into a race and the finishing order
 * coming out of it. `init` must run before the first update, because it creates the drivers that
 * `setPlayer` dereferences.
 */
#include "states/racemanager.h"

#include <algorithm>

#include "app/game.h"
#include "audio/audio.h"
#include "entities/vehicleproperties.h"
#include "gui/cloudmarshal.h"
#include "gui/gui.h"
#include "map/map.h"
#include "race/racecontext.h"
#include "race/racegrid.h"
#include "saved/records.h"
#include "shared/gamerandom.h"
#include "states/congratulations.h"
#include "states/gpstandings.h"
#include "states/playerselection.h"
#include "states/racesetup.h"
#include "states/racestart.h"
#include "states/titlenotice.h"

// The player count is forced into range here, so a count of 0 becomes 1 and the rest of the class
// only has to ask whether it is above 1.
StateRaceManager::StateRaceManager(Game& game, RaceMode raceMode, CCOption ccOption,
                                   std::size_t players)
    : State(game),
      raceMode(raceMode),
      ccOption(ccOption),
      players(std::clamp<std::size_t>(players, 1, RaceContext::MAX_LOCAL_PLAYERS)) {
    for (auto& entry : gpPoints) entry = {nullptr, 0};
}

// Starts a series from scratch. Clearing `raceCircuit` makes `getCurrentCircuit` fall back to the
// circuit of the coming race until one is set up.
void StateRaceManager::init(float speedScale, float playerCharacterMultiplier,
                            RaceCircuit circuit, RaceCup raceCup) {
    VehicleProperties::setScaleFactor(speedScale, playerCharacterMultiplier);
    Cloudmarshal::reset();
    Gui::reset(true);
    // The circuit and the cup are checked so that a wrong value cannot index past their tables.
    chosenCircuit = static_cast<RaceCircuit>(std::clamp(static_cast<int>(circuit), 0, NUM_CIRCUITS - 1));
    cup = static_cast<RaceCup>(std::clamp(static_cast<int>(raceCup), 0, NUM_CUPS - 1));
    raceCircuit.reset();
    racesRun = 0;
    createDrivers();
    currentState = CHOOSE_PLAYER;
}

// Every character keeps its handling; only which strength slot it races in is drawn anew for
// each series.
void StateRaceManager::createDrivers() {
    std::array<int, NUM_DRIVERS> slots;
    // The slots start as 0, 1, 2 and so on and are then shuffled, so each strength is handed out
    // exactly once. If `slots[0]` ends up as 5, character 0 races in strength slot 5.
    for (int i = 0; i < NUM_DRIVERS; i++) slots[i] = i;
    std::shuffle(slots.begin(), slots.end(), GameRandom::seriesShuffle());
    for (int i = 0; i < NUM_DRIVERS; i++) {
        drivers[i] = RaceGrid::makeDriver(i, slots[i], ccOption, &positions);
        // `positions` and `gpPoints` hold plain pointers into `drivers`, which owns the karts.
        // Both must be refilled whenever the drivers are replaced, or they would point at
        // destroyed ones.
        positions[i] = drivers[i].get();
        gpPoints[i] = {drivers[i].get(), 0};
    }
}

// Both indices are clamped before they are used to index `drivers`. The grid is built by swapping
// entries within `positions`, so every driver stays in it exactly once.
void StateRaceManager::setPlayer() {
    playerIndex = std::clamp(playerIndex, 0, NUM_DRIVERS - 1);
    secondPlayerIndex = std::clamp(secondPlayerIndex, 0, NUM_DRIVERS - 1);
    for (const auto& driver : drivers) driver->controlType = DriverControlType::AI_GRADIENT;
    const std::vector<std::shared_ptr<Driver>> karts = playerKarts();
    for (const auto& kart : karts) kart->takePlayersHandling();

    // Alone in a time trial, the player starts from the first place.
    if (raceMode == RaceMode::TIME_TRIAL) {
        std::swap(*std::find(positions.begin(), positions.end(), karts.front().get()),
                  positions[0]);
        return;
    }
    // The players start last (player 1 before player 2); the computer drivers before them in
    // random order.
    int last = PLAYER_FIRST_GRID_PLACE - 1;
    // Walks the karts backwards, filling the grid from its end. With eight places and two players,
    // player 2 goes to index 7 and player 1 to index 6, which leaves `last` at 5, the last place
    // held by a computer driver.
    for (auto kart = karts.rbegin(); kart != karts.rend(); ++kart, last--) {
        std::swap(*std::find(positions.begin(), positions.end(), kart->get()), positions[last]);
    }
    // A Fisher-Yates shuffle of places 0 to `last` only, so the players' places behind them are
    // not disturbed.
    for (int k = 1; k <= last; k++) {
        const int j = rand15() % (k + 1);
        if (j != k) std::swap(positions[k], positions[j]);
    }
}

std::vector<std::shared_ptr<Driver>> StateRaceManager::playerKarts() const {
    std::vector<std::shared_ptr<Driver>> karts{drivers[playerIndex]};
    if (players > 1) karts.push_back(drivers[secondPlayerIndex]);
    return karts;
}

std::vector<int> StateRaceManager::getPlayerIndices() const {
    std::vector<int> indices{playerIndex};
    if (players > 1) indices.push_back(secondPlayerIndex);
    return indices;
}

// `setUpRace` decides between racing and leaving: a refused circuit goes straight to LEAVE without
// a ceremony.
bool StateRaceManager::update(const sf::Time&) {
    switch (currentState) {
        case CHOOSE_PLAYER:
            choosePlayer();
            currentState = SET_PLAYER;
            break;
        case SET_PLAYER:
            setPlayer();
            currentState = SET_UP_RACE;
            break;
        case SET_UP_RACE:
            currentState = setUpRace() ? AFTER_RACE : LEAVE;
            break;
        case AFTER_RACE:
            afterRace();
            break;
        case CEREMONY:
            showCeremony();
            currentState = LEAVE;
            break;
        case LEAVE:
            // The title menu below goes too; the bottom state then brings a fresh one.
            game.popState();
            game.popState();
            // Moving on to LEFT keeps a further update from asking for the two pops again, which
            // would take more states off the stack.
            currentState = LEFT;
            break;
        case LEFT:
            break;
    }
    return true;
}

void StateRaceManager::choosePlayer() {
    Audio::play(Music::MENU_PLAYER_CIRCUIT, true);
    // The selection gets the addresses of the index members, which is how the choice reaches
    // `setPlayer` in the next step.
    auto selection =
        players > 1
            ? std::make_shared<StatePlayerSelection>(game, &playerIndex, &secondPlayerIndex,
                                                     &earlyAccept)
            : std::make_shared<StatePlayerSelection>(game, &playerIndex, &earlyAccept);
    selection->init();
    selection->keepKeysAhead(keysAhead);
    // Cleared once handed over, so the same presses cannot count a second time.
    keysAhead.clear();
    game.pushState(selection);
}

void StateRaceManager::handleEvent(const sf::Event& event) { earlyAccept.see(event); }

bool StateRaceManager::mayRetry() const {
    return raceMode != RaceMode::GRAND_PRIX || racesRun == 0;
}

// Only raises the flag and pops the screens. The state is already AFTER_RACE by then, so the next
// update runs `afterRace`, which sees the flag and restores the grid.
void StateRaceManager::retryRace() {
    Audio::stopEngines();
    Audio::stopMusic();
    Audio::stopSFX();
    retryRequested = true;
    game.popStatesUntil(ownStackSize);
}

RaceCircuit StateRaceManager::nextCircuit() const {
    if (raceMode != RaceMode::GRAND_PRIX) return chosenCircuit;
    // `racesRun` counts finished races, so it is also the index of the next one. After the last
    // race it equals GRAND_PRIX_RACES, one past the cup's row, and the minimum keeps the index
    // inside: with five races, 5 becomes 4.
    const int race = std::min(racesRun, GRAND_PRIX_RACES - 1);
    return CUP_CIRCUITS[static_cast<std::size_t>(cup)][static_cast<std::size_t>(race)];
}

RaceCircuit StateRaceManager::getCurrentCircuit() const {
    return raceCircuit.value_or(nextCircuit());
}

bool StateRaceManager::setUpRace() {
    const RaceCircuit circuit = nextCircuit();
    raceCircuit = circuit;
    // The request is read and cleared in one go. Left set, it would make `afterRace` repeat the
    // race even when it was run to its end.
    const bool retrying = retryRequested;
    retryRequested = false;
    // The grid and the stack depth must be taken before `pushRace`: the race reorders `positions`,
    // and its screens make the stack deeper than the level a retry returns to.
    raceGrid = positions;
    ownStackSize = static_cast<unsigned int>(game.getStackSize());
    const std::vector<std::shared_ptr<Driver>> karts = playerKarts();
    std::function<void()> retry = nullptr;
    // The callback captures `this`, so it may only be called while the manager exists. When a
    // retry is not allowed it stays empty, and the pause menu leaves out its retry line.
    if (mayRetry()) retry = [this]() { retryRace(); };
    const auto start = RaceSetup::pushRace(game, drivers, positions, karts, circuit, ccOption,
                                           raceMode, std::move(retry));
    if (!start) {
        TitleNotice::post(TitleNotice::circuitRefused(circuit, Map::getLoadProblem()));
        return false;
    }
    // A retry starts at the lights; so does a race whose fly-over an early accept skipped.
    if (earlyAccept.take() || retrying) start->skipFlyOver();
    // Comes after `pushRace` so that it overrides the control the set-up gave the players' karts.
    if (computerSteersPlayer) {
        for (const auto& kart : karts) kart->controlType = DriverControlType::AI_GRADIENT;
    }
    return true;
}

// A retry returns before `racesRun` is raised, so the repeated race keeps its circuit and does not
// count twice. After a finished race the count goes up first, because `isLastRace` relies on it:
// with five races it turns true when the count goes from 4 to 5.
void StateRaceManager::afterRace() {
    Audio::stopEngines();
    if (retryRequested) {
        // The same race again, from the grid it started on.
        positions = raceGrid;
        currentState = SET_UP_RACE;
        return;
    }
    racesRun++;
    if (raceMode == RaceMode::GRAND_PRIX) {
        if (isLastRace()) currentState = CEREMONY;
        auto standings = std::make_shared<StateGPStandings>(game, positions, gpPoints,
                                                            getCurrentCircuit(), playerIndex);
        if (players > 1) standings->setSecondPlayer(secondPlayerIndex);
        standings->init();
        game.pushState(standings);
        if (!isLastRace()) currentState = SET_UP_RACE;
    } else if (raceMode == RaceMode::VERSUS) {
        // The ceremony shows the race's finishing order.
        for (int k = 0; k < NUM_DRIVERS; k++) gpPoints[k] = {positions[k], 0};
        currentState = CEREMONY;
    } else {
        // A time trial has no ceremony: its results and records were the end (the results'
        // line that races again is a retry).
        currentState = LEAVE;
    }
}

// The cup's trophy, if the better placed player won one, is kept with the records.
void StateRaceManager::recordTrophy() const {
    // Starts from the worst place, and the minimum then keeps the better player's: with players at
    // indices 2 and 4 of the standings, places 3 and 5 give 3. This relies on `gpPoints` being
    // sorted with the leader first.
    int bestPlace = NUM_DRIVERS;
    for (const int character : getPlayerIndices()) {
        for (int k = 0; k < NUM_DRIVERS; k++) {
            if (gpPoints[k].first && gpPoints[k].first->id == character) {
                bestPlace = std::min(bestPlace, k + 1);
            }
        }
    }
    Records::recordTrophy(cup, ccOption, bestPlace);
}

// The trophy is recorded before the ceremony is pushed, and only for a grand prix. In a versus
// race `gpPoints` carries just the finishing order, with every driver at 0 points.
void StateRaceManager::showCeremony() {
    if (raceMode == RaceMode::GRAND_PRIX) recordTrophy();
    auto ceremony = std::make_shared<StateCongratulations>(game, getCurrentCircuit(), raceMode,
                                                           ccOption, playerIndex);
    if (players > 1) ceremony->setSecondPlayer(secondPlayerIndex);
    ceremony->init(gpPoints);
    game.pushState(ceremony);
}
