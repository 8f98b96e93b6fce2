#include "states/racestart.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/game.h"
#include "audio/audio.h"
#include "gui/cloudmarshal.h"
#include "gui/hudsounds.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "input/playercontrols.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "shared/gamerandom.h"
#include "states/racefeedback.h"
#include "states/racepause.h"

const sf::Time StateRaceStart::ANIMATION_FORWARD_TIME = sf::seconds(8.75f);
const sf::Time StateRaceStart::ANIMATION_TURN_TIME = sf::seconds(10.0f);
const sf::Time StateRaceStart::ONLINE_LIGHTS_LEAD = sf::seconds(6.0f);
const std::array<float, 3> StateRaceStart::PROB_HIT_BY_CC = {0.95f, 0.975f, 1.0f};
const sf::Time StateRaceStart::MAX_ACCELERATING_TIME = sf::seconds(1.5f);
std::function<void()> StateRaceStart::loadGuidance = [] { Map::loadAI(); };

namespace {
constexpr float FACING_DOWN = PI / 2.0f;   // looking back at the grid
constexpr float FACING_UP = -PI / 2.0f;    // looking down the course, as the karts do

// The fly-over: a quarter circle round a corner of the course, a sweep along the left side,
// a drift across the middle, then the approach to the grid from ahead of it.
const sf::Time CIRCLE_END = sf::seconds(2.0f);
const sf::Time SWEEP_END = sf::seconds(4.0f);
const sf::Time DRIFT_END = sf::seconds(6.0f);
constexpr float CIRCLE_CENTRE = 0.8f;
constexpr float CIRCLE_RADIUS = 0.1f;
constexpr float SWEEP_X = 0.225f;
constexpr float SWEEP_Y = 0.475f;
constexpr float SWEEP_LENGTH = 0.1f;
constexpr float DRIFT_X = 0.3f;
constexpr float DRIFT_Y = 0.4f;
constexpr float DRIFT_LENGTH = 0.05f;
// The camera starts the approach this far ahead of the player's kart.
constexpr float APPROACH_DISTANCE = 0.2f;

const sf::Time MUSIC_FADE_TIME = sf::seconds(2.0f);

// Computer starts: a good start reaches 75 % to 99 % of top speed with up to 14 % of the top
// turning speed.
constexpr int START_SPEED_STEPS = 25;
constexpr int START_SPEED_MIN_PERCENT = 75;
constexpr float PERCENT = 100.0f;
constexpr int START_TURN_STEPS = 15;

// The titles: slid out to the left over the last two seconds before the turn ends.
const sf::Time TITLES_LEAVE = sf::seconds(8.0f);
// The titles move by one whole target width in this time, which ends together with the turn.
const sf::Time TITLES_LEAVE_TIME = sf::seconds(2.0f);
constexpr float TITLES_X = 0.04f;
constexpr float NAME_Y = 0.41f;
constexpr float SKIP_Y = 0.4592f;
constexpr float NAME_SCALE_WIDTH = 256.0f;
constexpr float SKIP_SCALE_WIDTH = 512.0f;

// The karts are seen from the camera; their icons all face up the grid.
RacePicture::Style startStyle() {
    RacePicture::Style style;
    style.cameraIsPlayer = false;
    style.itemSprites = false;
    style.particles = false;
    style.icons = RacePicture::MinimapIcons::ALL_KARTS_FACING_UP;
    style.endRanks = false;
    return style;
}
}  // namespace

StateRaceStart::StateRaceStart(Game& game, std::shared_ptr<RaceWorld> world,
                               const std::shared_ptr<Driver>& player, int circuit)
    : State(game),
      world(std::move(world)),
      player(player),
      circuit(circuit),
      picture(startStyle(), *this->world, player, this->world->getDrivers()) {}

// Blocks until the loader returns. Destroying a std::thread that is still joinable would end the
// program.
StateRaceStart::~StateRaceStart() {
    // Given up during the fly-over: the guidance data must be complete before anything else
    // touches the course.
    joinLoadingThread();
}

// Takes course pixels and keeps course units, the units cameraPose works in.
void StateRaceStart::init(const sf::Vector2f& gridPosition) {
    elapsed = sf::Time::Zero;
    acceleratingTime = sf::Time::Zero;
    playerPosition = gridPosition * Map::PIXELS_TO_NORMALISED;
    cameraDriver = RaceGrid::makeCamera(
        sf::Vector2f(playerPosition.x, playerPosition.y - APPROACH_DISTANCE),
        VehicleProperties::ACCELERATION, &cameraRanking);
    cameraDriver->setPositionAndReset(playerPosition, FACING_UP);

    revs.clear();
    // Player 1's rev kart is the camera itself, so the speed revved up on cameraDriver is the
    // speed the player starts with.
    revs.push_back(Rev{player, cameraDriver, PlayerControls(), sf::Time::Zero, playerPosition});

    asyncLoadFinished = false;
    startLightsShown = false;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier load is
    // waited for first.
    joinLoadingThread();
    loadingThread = std::thread(&StateRaceStart::asyncLoad, this, loadGuidance);
}

void StateRaceStart::addSecondPlayer(const std::shared_ptr<Driver>& second,
                                     const sf::Vector2f& gridPosition) {
    if (revs.size() != 1 || !second) return;
    revs[0].controls = PlayerControls(Input::PLAYER_1, Input::Pads::OWN);
    const sf::Vector2f position = gridPosition * Map::PIXELS_TO_NORMALISED;
    auto kart = RaceGrid::makeCamera(position, VehicleProperties::ACCELERATION, &secondRevRanking);
    kart->setPositionAndReset(position, FACING_UP);
    revs.push_back(Rev{second, kart, PlayerControls(Input::PLAYER_2, Input::Pads::OWN),
                       sf::Time::Zero, position});
    secondPicture =
        std::make_unique<RacePicture>(startStyle(), *world, second, world->getDrivers());
}

// Runs on the loading thread. The flag is set last and is atomic, so whoever reads true also sees
// everything the loader wrote. An empty loader counts as finished at once.
void StateRaceStart::asyncLoad(const std::function<void()>& load) {
    if (load) load();
    asyncLoadFinished = true;
}

// Can be called at any point and repeatedly: a thread never started or already joined is not
// joinable.
void StateRaceStart::joinLoadingThread() {
    if (loadingThread.joinable()) loadingThread.join();
}

// ---------------------------------------------------------------------------------------------
// The sequence

StateRaceStart::CameraPose StateRaceStart::cameraPose(const sf::Time& t,
                                                      const sf::Vector2f& playerPosition) {
    // Depends on its arguments alone, so skipping needs no more than a change of the clock. The
    // legs do not join up: the picture cuts from one to the next at 2, 4 and 6 s.
    CameraPose pose;
    if (t < CIRCLE_END) {
        // a runs from 0 to a quarter turn back, taking the camera from (0.8, 0.9) to (0.9, 0.8)
        // while the view turns with it.
        const float a = (t / CIRCLE_END) * (-PI / 2.0f);
        pose.position = sf::Vector2f(CIRCLE_CENTRE - CIRCLE_RADIUS * std::sin(a),
                                     CIRCLE_CENTRE + CIRCLE_RADIUS * std::cos(a));
        pose.angle = a;
    } else if (t < SWEEP_END) {
        const float u = (t - CIRCLE_END) / (SWEEP_END - CIRCLE_END);
        pose.position = sf::Vector2f(SWEEP_X, SWEEP_Y + SWEEP_LENGTH * (1.0f - u));
        // The view swings by a quarter turn, from 9/8 PI to 7/8 PI, as y falls from 0.575 to
        // 0.475.
        pose.angle = PI + PI / 8.0f - u * PI / 4.0f;
    } else if (t < DRIFT_END) {
        const float u = (t - SWEEP_END) / (DRIFT_END - SWEEP_END);
        pose.position = sf::Vector2f(DRIFT_X + DRIFT_LENGTH * u, DRIFT_Y + DRIFT_LENGTH * u);
        pose.angle = (1.0f - u) * PI / 4.0f;
    } else if (t < ANIMATION_FORWARD_TIME) {
        const float u = (t - DRIFT_END) / (ANIMATION_FORWARD_TIME - DRIFT_END);
        // Closes in over 2.75 s: from 0.2 ahead of the kart at 6 s, through 0.1 at 7.375 s, to the
        // kart's own place.
        pose.position = sf::Vector2f(playerPosition.x,
                                     playerPosition.y - APPROACH_DISTANCE * (1.0f - u));
        pose.angle = FACING_DOWN;
    } else {
        // Also the resting pose for all later times, while the lights or the loading are still
        // awaited.
        pose.position = playerPosition;
        pose.angle = FACING_UP;
        if (t < ANIMATION_TURN_TIME) {
            // Falls from PI / 2 through 0 at 9.375 s to -PI / 2, so it meets both the approach
            // before it and the resting angle after it.
            pose.angle = PI * (0.5f - (t - ANIMATION_FORWARD_TIME) /
                                          (ANIMATION_TURN_TIME - ANIMATION_FORWARD_TIME));
        }
    }
    return pose;
}

bool StateRaceStart::update(const sf::Time& deltaTime) {
    elapsed += deltaTime;
    pausePushedThisUpdate = false;
    Cloudmarshal::update(deltaTime);
    if (secondPicture) {
        // Player 2's official shows the same lights; player 1's alone is heard.
        const Cloudmarshal::Scope official(Input::PLAYER_2);
        const HudSounds::Muted muted;
        Cloudmarshal::update(deltaTime);
    }
    moveCamera();
    if (untilGreen) {
        keepToTheServer(deltaTime);
    } else if (elapsed >= ANIMATION_TURN_TIME) {
        waitForTheLights(deltaTime);
    }
    // The karts are off: the race below takes the engines and the listener over.
    if (raceStarted) return true;

    revEngines(deltaTime);
    return true;
}

// Each invisible kart revs like a kart on the grid; the player hears it as its own engine.
void StateRaceStart::revEngines(const sf::Time& deltaTime) {
    // Revving counts from the first update on, fly-over included, not just while the lights show.
    for (Rev& rev : revs) {
        const KartCommand command = rev.controls.heldNow();
        rev.kart->updateSpeed(deltaTime, command);
        // Only an unbroken hold counts: 1.4 s, a release and then 0.3 s leave 0.3 s, which is no
        // spin.
        rev.acceleratingTime = command.isHeld(KartCommand::ACCELERATE)
                                   ? rev.acceleratingTime + deltaTime
                                   : sf::Time::Zero;
    }
    acceleratingTime = revs.front().acceleratingTime;
    RaceFeedback::listenFrom(*cameraDriver);
    // Only player 1's engine is updated here. It sounds from the real kart's place but at the rev
    // kart's speed, since the real kart gets its speed only in startRace.
    Audio::updateEngine(player->position, player->height, cameraDriver->speedForward, 0.0f);
}

void StateRaceStart::moveCamera() {
    for (const Rev& rev : revs) {
        // Both players share the clock, so their views are the same until the approach, where each
        // heads for its own grid place.
        const CameraPose pose = cameraPose(elapsed, rev.gridPosition);
        rev.kart->position = pose.position;
        rev.kart->posAngle = pose.angle;
    }
}

void StateRaceStart::showLights() {
    Cloudmarshal::showStart();
    if (secondPicture) {
        const Cloudmarshal::Scope official(Input::PLAYER_2);
        Cloudmarshal::showStart();
    }
    startLightsShown = true;
}

void StateRaceStart::waitForTheLights(const sf::Time& deltaTime) {
    if (!startLightsShown && Cloudmarshal::isSleeping() && asyncLoadFinished) showLights();
    if (startLightsShown) Audio::fadeOut(Music::CIRCUIT_OPENING, deltaTime, MUSIC_FADE_TIME);
    if (Cloudmarshal::hasStarted() && asyncLoadFinished && !raceStarted) startRace();
}

void StateRaceStart::startRace() {
    raceStarted = true;
    joinLoadingThread();
    Audio::playEngines(true);
    Audio::play(Music::CIRCUIT_NORMAL, true);
    std::array<bool, 8> spun{};
    const RaceStep::DriverArray& drivers = world->getDrivers();
    for (std::size_t i = 0; i < drivers.size(); i++) {
        Driver& driver = *drivers[i];
        if (!driver.takesPart) continue;
        const auto rev = std::find_if(revs.begin(), revs.end(),
                                      [&](const Rev& r) { return r.player == drivers[i]; });
        spun[i] = rev != revs.end()
                      ? startPlayer(driver, rev->kart->speedForward, rev->acceleratingTime)
                      : startComputerDriver(driver, world->getContext().ccOption,
                                            world->getRandom());
    }
    openRecording(spun);
    // A player who held the throttle too long hears the spin.
    RaceFeedback(player.get(), world->getContext().laps).show(world->takeEvents());
    game.popState();
}

// Has to be called before the green light, as startRace opens the recording there; without a
// recording nothing is recorded.
void StateRaceStart::recordInto(std::shared_ptr<RaceRecording> recording,
                                RaceOpening::Series series) {
    this->recording = std::move(recording);
    this->series = series;
}

// A spun kart left the grid standing: the replay spins it again from there.
void StateRaceStart::openRecording(const std::array<bool, 8>& spun) {
    if (!recording) return;
    RaceOpening opening = RaceOpening::describe(world->getDrivers(), world->getRanking(),
                                                world->getContext(), world->getRandom().getState());
    // The circuit by its folder's name, as the headless race finds it under assets/circuit.
    opening.circuit =
        std::filesystem::path(CIRCUIT_ASSET_NAMES[static_cast<std::size_t>(circuit)]).filename();
    opening.series = series;
    for (std::size_t i = 0; i < opening.karts.size(); i++) {
        if (!spun[i]) continue;
        opening.karts[i].spunAtStart = true;
        opening.karts[i].startSpeed = 0.0f;
        opening.karts[i].startTurn = 0.0f;
    }
    recording->open(std::move(opening));
}

bool StateRaceStart::startPlayer(Driver& player, float revvedSpeed,
                                 const sf::Time& acceleratingTime) {
    // Exactly 1.5 s already spins. Below that, the revved speed is handed over whole.
    if (acceleratingTime < MAX_ACCELERATING_TIME) {
        player.speedForward = revvedSpeed;
        return false;
    }
    player.applyHit();
    return true;
}

bool StateRaceStart::startComputerDriver(Driver& driver, CCOption ccOption,
                                         GameRandom::Generator& random) {
    const float p =
        static_cast<float>(random.next() % START_SPEED_STEPS + START_SPEED_MIN_PERCENT) / PERCENT;
    const int r = random.next();
    if (PROB_HIT_BY_CC[ccOption] >= p) {
        driver.speedForward = p * driver.vehicle->maxNormalLinearSpeed;
        driver.speedTurn = (static_cast<float>(r % START_TURN_STEPS) / PERCENT) *
                           driver.vehicle->maxTurningAngularSpeed;
        return false;
    }
    driver.applyHit();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Keys

void StateRaceStart::followServer(std::function<std::int64_t()> microsecondsToGreen) {
    untilGreen = std::move(microsecondsToGreen);
    // The fly-over ends as the lights come; with less time than the lights need, it is skipped.
    const sf::Time toGreen = sf::microseconds(untilGreen());
    const sf::Time flyOverLeft = toGreen - ONLINE_LIGHTS_LEAD;
    elapsed = std::max(sf::Time::Zero, ANIMATION_TURN_TIME - std::max(sf::Time::Zero, flyOverLeft));
}

// The lights come ONLINE_LIGHTS_LEAD before the server's first step and go green on it; the
// race screen below then runs the steps the server's clock says.
void StateRaceStart::keepToTheServer(const sf::Time& deltaTime) {
    const float toGreen = static_cast<float>(untilGreen()) / 1e6f;
    if (!startLightsShown && toGreen <= ONLINE_LIGHTS_LEAD.asSeconds()) showLights();
    if (startLightsShown) {
        Cloudmarshal::timeStart(toGreen);
        if (secondPicture) {
            const Cloudmarshal::Scope official(Input::PLAYER_2);
            Cloudmarshal::timeStart(toGreen);
        }
        Audio::fadeOut(Music::CIRCUIT_OPENING, deltaTime, MUSIC_FADE_TIME);
    }
    if (toGreen > 0.0f || raceStarted) return;
    raceStarted = true;
    joinLoadingThread();
    Audio::playEngines(true);
    Audio::play(Music::CIRCUIT_NORMAL, true);
    game.popState();
}

void StateRaceStart::skipFlyOver() {
    // Only ever moves the clock forward; without the test, a later press would set it back to the
    // end of the turn.
    if (elapsed < ANIMATION_TURN_TIME) elapsed = ANIMATION_TURN_TIME;
}

void StateRaceStart::handleEvent(const sf::Event& event) {
    if (Input::pressed(event, Key::ACCEPT)) skipFlyOver();
    // An online race's start goes on whatever happens here.
    const auto request = StateRacePause::pauseRequest(event, revs.size());
    if (request && !pausePushedThisUpdate && !raceStarted && !untilGreen) openPause(*request);
}

void StateRaceStart::openPause(const StateRacePause::Players& who) {
    pausePushedThisUpdate = true;
    StateRacePause::open(game,
                         StateRacePause::takePicture(
                             game, [this](sf::RenderTarget& target) { draw(target); }),
                         retry, who);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void StateRaceStart::draw(sf::RenderTarget& target) {
    drawStart(target);
    if (overlay) overlay(target);
}

void StateRaceStart::drawStart(sf::RenderTarget& target) {
    // The titles stand where the lap counter stands, which would show through the gaps between
    // their letters: the lap comes once they have gone.
    const bool titlesShown = elapsed < ANIMATION_TURN_TIME;
    picture.showLapCounter(!titlesShown);
    if (secondPicture) secondPicture->showLapCounter(!titlesShown);
    if (!secondPicture) {
        picture.draw(target, cameraDriver, sf::Color::White);
        if (titlesShown) drawTitles(target);
        return;
    }
    RacePicture::drawSplit(target, picture, cameraDriver, *secondPicture, revs[1].kart,
                           sf::Color::White);
    if (!titlesShown) return;
    // The titles stand in each half where they stand in the one picture.
    const sf::View whole = target.getView();
    for (const std::size_t half : {Input::PLAYER_1, Input::PLAYER_2}) {
        target.setView(RacePicture::halfView(target, half));
        drawTitles(target);
    }
    target.setView(whole);
}

void StateRaceStart::drawTitles(sf::RenderTarget& target) const {
    const sf::Vector2f size(target.getSize());
    float x = TITLES_X;
    if (elapsed >= TITLES_LEAVE) x -= (elapsed - TITLES_LEAVE) / TITLES_LEAVE_TIME;
    const std::string skip = Input::getKeyCodeName(Input::get(Key::ACCEPT)) + " to skip >>";
    // Outlined: the course under them may be any colour (the sea, the road, the grass).
    TextUtils::writeOutlined(target, CIRCUIT_DISPLAY_NAMES[circuit], {x * size.x, NAME_Y * size.y},
                             size.x / NAME_SCALE_WIDTH, Color::MenuPrimaryOnFocus);
    TextUtils::writeOutlined(target, skip, {x * size.x, SKIP_Y * size.y},
                             size.x / SKIP_SCALE_WIDTH, Color::MenuPrimary);
}
