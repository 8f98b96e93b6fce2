/*
 * Runs single races one after another and shows the player's place between them. startRace()
 * builds eight new drivers, orders the grid and pushes the race above this state. The accept key
 * only sets a flag, which update() acts on. The drivers and positions arrays are shared with the
 * race and keep its outcome for draw() until the next start replaces them.
 */
#include "states/quickrace.h"

#include <algorithm>

#include "audio/audio.h"
#include "definitions.h"
#include "game.h"
#include "gamerandom.h"
#include "gui/gui.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "racegrid.h"
#include "states/racesetup.h"

namespace {
constexpr float TEXT_SCALE_WIDTH = 256.0f;
// Text rows are fractions of a picture 224 high, so they scale with the target: on one 448 high
// this is row 180.
constexpr float PLACE_ROW = 90.0f / 224.0f;
constexpr float HINT_ROW = 120.0f / 224.0f;
constexpr float TITLE_HINT_ROW = 136.0f / 224.0f;
}  // namespace

StateQuickRace::StateQuickRace(Game& game, RaceCircuit circuit, CCOption ccOption)
    : State(game), circuit(circuit), ccOption(ccOption) {}

void StateQuickRace::createDrivers() {
    // Set before any driver is made, so that makeDriver() and makePlayer() both run with this
    // engine class's factors.
    VehicleProperties::setScaleFactor(CC_SPEED_SCALE_FACTORS[ccOption],
                                      CC_PLAYER_CHARACTER_MULTIPLIERS[ccOption]);
    std::array<int, RaceGrid::NUM_KARTS> slots = {0, 1, 2, 3, 4, 5, 6, 7};
    std::shuffle(slots.begin(), slots.end(), randGen);
    for (int i = 0; i < RaceGrid::NUM_KARTS; i++) {
        // Every driver gets the address of this state's positions array, so the array must stay in
        // place as long as the drivers use it.
        drivers[i] = RaceGrid::makeDriver(i, slots[i], ccOption, &positions);
        drivers[i]->controlType = DriverControlType::AI_GRADIENT;
        positions[i] = drivers[i].get();
    }
    Driver& player = *drivers[PLAYER_CHARACTER];
    player.vehicle = &player.vehicle->makePlayer();
}

// The player last, the computer drivers before it in random order.
void StateQuickRace::orderGrid() {
    Driver* player = drivers[PLAYER_CHARACTER].get();
    // createDrivers() must have filled the positions, since the result of the search is used
    // unchecked. The player starts at index 0 and trades places with driver 7.
    std::swap(*std::find(positions.begin(), positions.end(), player),
              positions[PLAYER_GRID_PLACE - 1]);
    // A shuffle of indices 0 to 6: each k swaps with a random j from 0 to k, so the player at
    // index 7 is not touched.
    for (int k = 1; k < PLAYER_GRID_PLACE - 1; k++) {
        const int j = rand15() % (k + 1);
        if (j != k) std::swap(positions[k], positions[j]);
    }
}

void StateQuickRace::startRace() {
    raceRequested = false;
    // Lets update() stop the engines once more after this race.
    enginesStopped = false;
    racesStarted++;
    // The results tune stops before anything is read from disk: its streaming thread must not
    // report to the graphics library's error stream while picture loading redirects it.
    Audio::stopMusic();
    createDrivers();
    orderGrid();
    Gui::reset(true);
    RaceSetup::pushRace(game, drivers, positions, drivers[PLAYER_CHARACTER], circuit, ccOption);
}

void StateQuickRace::handleEvent(const sf::Event& event) {
    // Several presses before the next update still start just one race.
    if (Input::pressed(event, Key::ACCEPT)) raceRequested = true;
    // Everything above the bottom state goes: it then shows a fresh title.
    if (Input::pressed(event, Key::CANCEL)) game.popStatesUntil(1);
}

bool StateQuickRace::update(const sf::Time&) {
    if (raceRequested) {
        startRace();
        return false;
    }
    // Back from a race: the results stay up until the player asks for the next one.
    if (!enginesStopped) {
        Audio::stopEngines();
        enginesStopped = true;
    }
    return true;
}

void StateQuickRace::draw(sf::RenderTarget& target) {
    target.clear(sf::Color::Black);
    // There are no drivers until the first startRace(), so the screen stays black.
    if (!drivers[PLAYER_CHARACTER]) return;
    const sf::Vector2f size(target.getSize());
    const float scale = size.x / TEXT_SCALE_WIDTH;
    const Driver& player = *drivers[PLAYER_CHARACTER];
    // Ranks count from 0.
    const std::string place = "place " + std::to_string(player.rank + 1);
    TextUtils::write(target, place, {size.x / 2.0f, size.y * PLACE_ROW}, scale, sf::Color::White,
                     true, TextUtils::TextAlign::CENTER);
    const std::string accept = Input::getKeyCodeName(Input::get(Key::ACCEPT));
    TextUtils::write(target, "press " + accept + " to race again",
                     {size.x / 2.0f, size.y * HINT_ROW}, scale, sf::Color::White, true,
                     TextUtils::TextAlign::CENTER);
    const std::string cancel = Input::getKeyCodeName(Input::get(Key::CANCEL));
    TextUtils::write(target, cancel + " for the title", {size.x / 2.0f, size.y * TITLE_HINT_ROW},
                     scale, sf::Color::White, true, TextUtils::TextAlign::CENTER);
}
