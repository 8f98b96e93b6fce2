#include "states/raceend.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <utility>

#include "app/game.h"
#include "gui/cloudmarshal.h"
#include "gui/endranks.h"
#include "gui/minimappanel.h"
#include "gui/gui.h"
#include "input/input.h"
#include "input/playercontrols.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "replay/replaylibrary.h"
#include "saved/records.h"
#include "states/race.h"
#include "states/racefeedback.h"
#include "states/racepause.h"

// The turn and the retreat start together. The turn is done at 3.5 s and the retreat at 6 s, which
// leaves four seconds of settled view before the results may end by themselves.
const sf::Time StateRaceEnd::ANIMATION_TURN_TIME = sf::seconds(3.5f);
const sf::Time StateRaceEnd::ANIMATION_ZOOM_OUT_TIME = sf::seconds(6.0f);
const sf::Time StateRaceEnd::ANIMATION_TOTAL_TIME = sf::seconds(10.0f);

namespace {
// All eight karts are seen from the camera; every one has its minimap icon.
RacePicture::Style endStyle() {
    RacePicture::Style style;
    style.cameraIsPlayer = false;
    style.particles = false;
    style.icons = RacePicture::MinimapIcons::ALL_KARTS;
    return style;
}
}  // namespace

StateRaceEnd::StateRaceEnd(Game& game, std::shared_ptr<RaceWorld> world,
                           const std::shared_ptr<Driver>& player)
    : State(game),
      world(std::move(world)),
      player(player),
      picture(endStyle(), *this->world, player, this->world->getDrivers()) {}

void StateRaceEnd::init() {
    elapsed = sf::Time::Zero;
    choices.add(ResultsChoices::CONTINUE_TEXT, [this]() {
        endResults();
        return std::string();
    });
    cameraDriver = RaceGrid::makeCamera(sf::Vector2f(0.0f, 0.0f), VehicleProperties::GODMODE,
                                        &cameraRanking);
    finishTimes.emplace(StateRace::getEndRanking(), player->id);
    // As wide as the table over the minimap above it (a second player sets its own span).
    choices.setSpan(MinimapPanel::LEFT, MinimapPanel::RIGHT);
}

void StateRaceEnd::setGhost(std::shared_ptr<GhostKart> raced) {
    ghost = raced;
    picture.setGhost(std::move(raced));
}

void StateRaceEnd::offerRaceAgain(std::function<void()> raceAgain) {
    raceAgainLine = choices.size();
    choices.add(ResultsChoices::RETRY_TEXT, [this, raceAgain = std::move(raceAgain)]() {
        // The series takes the results away itself: they must not pop themselves as well.
        done = true;
        raceAgain();
        return std::string();
    });
}

// The next race's ghost is the faster of the player's best run and the shipped one (the
// player's when as fast): this run, when it was kept as the player's and is no slower than the
// ghost it raced.
std::string StateRaceEnd::raceAgainText(bool keptAsGhost, std::optional<sf::Time> runTime,
                                        bool ghostRaced, std::optional<sf::Time> ghostFinish) {
    if (!ghostRaced) {
        return keptAsGhost ? ResultsChoices::RACE_NEW_GHOST_TEXT : ResultsChoices::RETRY_TEXT;
    }
    const bool beatIt = runTime && (!ghostFinish || *runTime <= *ghostFinish);
    return keptAsGhost && beatIt ? ResultsChoices::RACE_NEW_GHOST_TEXT
                                 : ResultsChoices::RACE_GHOST_AGAIN_TEXT;
}

void StateRaceEnd::showLapTable() { lapTableWanted = true; }

std::optional<sf::Time> StateRaceEnd::ghostFinish() const {
    if (!ghost) return std::nullopt;
    return ghost->getTrack().lapLineTime(world->getContext().laps);
}

std::string StateRaceEnd::raceAgainTextNow() const {
    std::optional<sf::Time> runTime;
    if (playerTimes && playerTimes->isFinished()) runTime = playerTimes->getTotal();
    return raceAgainText(recording && recording->wasKeptAsGhost(), runTime, ghost != nullptr,
                         ghostFinish());
}

void StateRaceEnd::keepRecords(RaceCircuit circuit, CCOption ccOption,
                               std::shared_ptr<const LapTimes> playerTimes) {
    this->circuit = circuit;
    this->ccOption = ccOption;
    this->playerTimes = std::move(playerTimes);
}

void StateRaceEnd::addSecondPlayer(const std::shared_ptr<Driver>& second,
                                   std::shared_ptr<const LapTimes> times) {
    secondPlayer = second;
    secondTimes = std::move(times);
    secondCamera = RaceGrid::makeCamera(sf::Vector2f(0.0f, 0.0f), VehicleProperties::GODMODE,
                                        &secondCameraRanking);
    secondPicture = std::make_unique<RacePicture>(endStyle(), *world, second, world->getDrivers());
    choices.setSpan(TWO_PLAYER_CHOICES_LEFT, TWO_PLAYER_CHOICES_RIGHT);
    waitForChoice = true;
}

// The ending test in fixedUpdate is strict, so the results close in the next step that takes any
// time: from 4 s the clock jumps to 10 s, and that step passes it. The maximum keeps a clock that
// is already further on from going back.
void StateRaceEnd::endResults() {
    waitForChoice = false;
    elapsed = std::max(elapsed, ANIMATION_TOTAL_TIME);
}

void StateRaceEnd::offerReplay(std::shared_ptr<const RaceRecording> raceRecording) {
    recording = std::move(raceRecording);
    choices.add(ResultsChoices::SAVE_REPLAY_TEXT, [this]() { return saveReplay(); });
}

// savedReplay remembers the first file written, so choosing again writes no second one and still
// answers that the replay is saved. After a failed save it stays empty, and another choice tries
// again.
std::string StateRaceEnd::saveReplay() {
    const ReplayRecorder* recorder = recording ? recording->getRecorder() : nullptr;
    if (!savedReplay && recorder && recorder->getSteps() > 0) {
        const auto path = ReplayLibrary::save(recorder->getReplay(), std::time(nullptr));
        if (path) savedReplay = path->string();
    } else if (!savedReplay) {
        std::cerr << "The replay cannot be saved: the race was not recorded" << std::endl;
    }
    return savedReplay ? ResultsChoices::REPLAY_SAVED_TEXT : ResultsChoices::REPLAY_NOT_SAVED_TEXT;
}

// Once: only a finished race is a result (a player stopped in last place has no race time).
// Player 2's finish is entered first, so that the panel shows player 1's against the records
// as they stand after both.
void StateRaceEnd::enterRecords() {
    if (recordsEntered || !playerTimes) return;
    recordsEntered = true;
    if (raceAgainLine) choices.setText(*raceAgainLine, raceAgainTextNow());
    if (!runner->playersDroveThemselves()) return;
    if (secondTimes && secondTimes->isFinished()) {
        const sf::Time total = secondTimes->getTotal();
        const std::vector<sf::Time>& laps = secondTimes->getLaps();
        const Records::Outcome outcome = Records::recordRace(circuit, ccOption, total, laps);
        secondRecordPanel.emplace(total, RecordPanel::fastest(laps), outcome,
                                  Records::best(circuit, ccOption));
    }
    if (!playerTimes->isFinished()) return;
    const sf::Time total = playerTimes->getTotal();
    const std::vector<sf::Time>& laps = playerTimes->getLaps();
    if (lapTableWanted) lapTable.emplace(laps, total, ghostFinish());
    const Records::Outcome outcome = Records::recordRace(circuit, ccOption, total, laps);
    recordPanel.emplace(total, RecordPanel::fastest(laps), outcome,
                        Records::best(circuit, ccOption));
}

StateRaceEnd::CameraPose StateRaceEnd::cameraPose(const sf::Time& elapsed,
                                                  const sf::Vector2f& kartPosition,
                                                  float kartAngle) {
    // Both shares stop at 1. At 3 s the turn is 0.86 of half a circle, about 154 degrees, and the
    // camera is half of CAMERA_DISTANCE ahead of the kart. Fully turned, it looks back at the kart
    // from the front. The pose is worked out afresh from the kart, so the camera does not lag
    // behind it.
    const float turn = std::min(elapsed / ANIMATION_TURN_TIME, 1.0f);
    const float zoom = std::min(elapsed / ANIMATION_ZOOM_OUT_TIME, 1.0f);
    CameraPose pose;
    pose.position = kartPosition + zoom * CAMERA_DISTANCE *
                                       sf::Vector2f(std::cos(kartAngle), std::sin(kartAngle));
    pose.angle = kartAngle + turn * PI;
    return pose;
}

bool StateRaceEnd::fixedUpdate(const sf::Time& deltaTime) {
    enterRecords();
    elapsed += deltaTime;
    pausePushedThisStep = false;

    // The karts drive on and their timers keep running; every kart's turn damping still
    // follows the player's turn keys. Nobody hears them now but their engines.
    runner->runAfterFinish(*world, deltaTime, heldCommands());
    if (secondPlayer) {
        RaceFeedback::moveEngines(world->getDrivers(), *player, *secondPlayer);
    } else {
        RaceFeedback::moveEngines(world->getDrivers());
    }
    RaceFeedback::listenFrom(*player);
    followPlayer();
    StateRace::refreshEndRanking(world->getRanking(), world->getContext().now);
    // Karts still pick up coins behind the results: the course and the minimap show it.
    if (Map::showFloorOf(*world)) {
        Map::updateMinimap();
        picture.minimapChanged();
    }

    Cloudmarshal::update(deltaTime);
    EndRanks::update(deltaTime);
    Gui::updateAfterFinish(deltaTime);
    if (secondPlayer) {
        const Cloudmarshal::Scope official(Input::PLAYER_2);
        const Gui::Scope hud(Input::PLAYER_2);
        Cloudmarshal::update(deltaTime);
        Gui::updateAfterFinish(deltaTime);
    }
    // An online race's results stay until its server's race is over.
    if (elapsed > ANIMATION_TOTAL_TIME && !done && !waitForChoice && runner->isOver()) {
        done = true;
        Cloudmarshal::showUntil(0.0f, deltaTime);
        if (secondPlayer) {
            const Cloudmarshal::Scope official(Input::PLAYER_2);
            Cloudmarshal::showUntil(0.0f, deltaTime);
        }
        game.popState();
    }
    RaceFeedback::listenFrom(*player);
    return true;
}

RaceStep::Input StateRaceEnd::heldCommands() const {
    if (!secondPlayer) return RaceStep::Input::forPlayer(PlayerControls::held());
    return RaceStep::Input::forPlayers(
        PlayerControls(Input::PLAYER_1, Input::Pads::OWN).heldNow(),
        PlayerControls(Input::PLAYER_2, Input::Pads::OWN).heldNow());
}

void StateRaceEnd::followPlayer() {
    turnCamera(*cameraDriver, *player, elapsed);
    if (secondPlayer) turnCamera(*secondCamera, *secondPlayer, elapsed);
}

void StateRaceEnd::turnCamera(Driver& camera, const Driver& kart, const sf::Time& elapsed) {
    const CameraPose pose = cameraPose(elapsed, kart.position, kart.posAngle);
    camera.position = pose.position;
    camera.posAngle = pose.angle;
}

// Both players work the same list of choices, so a press by either counts. Player 2's controls are
// asked only when there is a second player.
bool StateRaceEnd::pressedByAnyPlayer(const sf::Event& event, Key action) const {
    if (Input::pressed(event, action)) return true;
    return secondPlayer && Input::pressed(event, action, Input::PLAYER_2, Input::Pads::OWN);
}

void StateRaceEnd::handleChoices(const sf::Event& event) {
    if (done) return;
    if (!choicesShown()) {
        // The return below keeps the press that cuts the animation short from choosing something
        // too. With waitForChoice unset, the next timed step ends the results; with it set, they
        // stay.
        if (pressedByAnyPlayer(event, Key::ACCEPT)) elapsed = ANIMATION_TOTAL_TIME;
        return;
    }
    if (pressedByAnyPlayer(event, Key::ACCEPT)) {
        choices.choose();
    } else if (pressedByAnyPlayer(event, Key::MENU_UP)) {
        // Moving through the choices stops the clock from closing the results under a player who
        // is still deciding. From then on it takes endResults to close them.
        waitForChoice = true;
        choices.move(-1);
    } else if (pressedByAnyPlayer(event, Key::MENU_DOWN)) {
        waitForChoice = true;
        choices.move(1);
    }
}

void StateRaceEnd::handleEvent(const sf::Event& event) {
    handleChoices(event);
    const std::size_t players = secondPlayer ? 2 : 1;
    const auto request = StateRacePause::pauseRequest(event, players);
    // An online race goes on behind its results: nothing pauses it.
    if (request && !pausePushedThisStep && !done && runner->pauses()) openPause(*request);
}

void StateRaceEnd::openPause(const StateRacePause::Players& who) {
    fixedUpdate(sf::Time::Zero);
    // Raised after the zero-time step, which clears it like every step does.
    pausePushedThisStep = true;
    StateRacePause::open(game,
                         StateRacePause::takePicture(
                             game, [this](sf::RenderTarget& target) { draw(target); }),
                         retry, who);
}

ScreenLayout StateRaceEnd::layout(const sf::Vector2f& size) const {
    ScreenLayout shown;
    Gui::layout(shown);
    if (!Cloudmarshal::isSleeping()) {
        shown.add("official", Cloudmarshal::getSprite().getGlobalBounds());
    }
    EndRanks::layout(shown, size);
    if (recordPanel) recordPanel->layout(shown, size);
    if (lapTable) lapTable->layout(shown, size);
    if (names && choicesShown()) {
        names->layout(shown, size);
    } else if (showsFinishTimes()) {
        finishTimes->layout(shown, size);
    }
    if (choicesShown()) choices.layout(shown, size);
    // While the camera swings round and backs away the kart crosses the picture; once it stands
    // still in front of the kart, the kart keeps its place.
    if (elapsed >= ANIMATION_ZOOM_OUT_TIME && player->isVisible()) {
        shown.add("player's kart", player->getSprite().getGlobalBounds());
    }
    return shown;
}

void StateRaceEnd::draw(sf::RenderTarget& target) {
    drawResults(target);
    if (overlay) overlay(target);
}

void StateRaceEnd::drawResults(sf::RenderTarget& target) {
    if (!secondPlayer) {
        picture.draw(target, cameraDriver, sf::Color::White);
        if (recordPanel) recordPanel->draw(target, elapsed);
        if (lapTable) lapTable->draw(target);
        // An online race names its finishers in the place of their times.
        if (names) {
            names->draw(target);
        } else if (showsFinishTimes()) {
            finishTimes->draw(target);
        }
        choices.draw(target);
        return;
    }
    secondPicture->showEndRanks(!choicesShown());
    RacePicture::drawSplit(target, picture, cameraDriver, *secondPicture, secondCamera,
                           sf::Color::White);
    // Each player's times over the records, in their own half.
    const sf::View whole = target.getView();
    const std::array<const std::optional<RecordPanel>*, 2> panels = {&recordPanel,
                                                                     &secondRecordPanel};
    for (std::size_t half = 0; half < panels.size(); half++) {
        if (!*panels[half] || (half == Input::PLAYER_2 && choicesShown())) continue;
        target.setView(RacePicture::halfView(target, half));
        (*panels[half])->draw(target, elapsed);
    }
    target.setView(whole);
    if (choicesShown()) {
        if (names) names->draw(target);
        choices.draw(target);
    }
}
