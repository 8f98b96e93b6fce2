#include "states/replayplayback.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "app/game.h"
#include "audio/audio.h"
#include "gui/gui.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "map/floorobjectpictures.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "shared/definitions.h"
#include "states/racedemo.h"

namespace {

// Watched from behind, the camera keeps to the kart's back.
constexpr float BEHIND = PI;

RacePicture::Style playbackStyle(bool riding) {
    RacePicture::Style style;
    style.cameraIsPlayer = riding;
    style.particles = riding;
    style.icons = RacePicture::MinimapIcons::SHOWN_KARTS;
    // The finishers' column belongs to the end of a race the game runs, not to a replay.
    style.endRanks = false;
    return style;
}

std::string keyName(Key action) { return Input::getKeyCodeName(Input::get(action)); }

std::string speedText(int quarters, int perStep) {
    if (quarters >= perStep) return "x" + std::to_string(quarters / perStep);
    return quarters * 2 == perStep ? "x0.5" : "x0.25";
}

// Full while shown, then down to nothing over the fade.
sf::Uint8 fadingAlpha(const sf::Time& since, const sf::Time& shown, const sf::Time& fade) {
    if (since <= shown) return 255;
    if (since >= shown + fade) return 0;
    return static_cast<sf::Uint8>(255.0f * (1.0f - (since - shown) / fade));
}

sf::Color withAlpha(sf::Color colour, sf::Uint8 alpha) {
    colour.a = alpha;
    return colour;
}

}  // namespace

StateReplayPlayback::StateReplayPlayback(Game& game, Replay replay, std::string name,
                                         StopReport report)
    : State(game), replay(std::move(replay)), name(std::move(name)), report(std::move(report)) {}

bool StateReplayPlayback::init() {
    const int first = replay.opening.firstPlayerKart();
    followed = first < 0 ? 0 : static_cast<std::size_t>(first);
    camera = RaceGrid::makeCamera(sf::Vector2f(0.0f, 0.0f), VehicleProperties::GODMODE,
                                  &cameraRanking);
    // The tune playing stops before the course is read: its streaming thread must not report
    // to the graphics library's error stream while picture loading redirects it.
    Audio::stopMusic();
    FloorObjectPictures::load();
    if (!Map::loadCourse(std::string(ReplayPlayer::CIRCUITS_FOLDER) + "/" + replay.opening.circuit)) {
        stop("The replay " + name + " cannot be played: its circuit " + replay.opening.circuit +
                 " cannot be loaded",
             "its circuit is missing");
        return false;
    }
    Map::loadAI();
    return restart();
}

// A fresh race from the recording's opening on the course loaded (the course shows its floor
// as the fresh race has it: every coin back, every panel), and its scout at the grid.
bool StateReplayPlayback::restart() {
    player = std::make_unique<ReplayPlayer>(replay);
    player->start(Map::sharedCircuit());
    timeline = std::make_unique<ReplayTimeline>(replay);
    timeline->start(Map::sharedCircuit());
    wanted.reset();
    showRaceAnew();
    // The race is watched with its circuit's tune, from its start as the race had it.
    Audio::loadCircuit(std::string(ReplayPlayer::CIRCUITS_FOLDER) + "/" + replay.opening.circuit);
    Audio::play(Music::CIRCUIT_NORMAL, true);
    return true;
}

void StateReplayPlayback::showRaceAnew() {
    owed = sf::Time::Zero;
    shownClock = sf::Time::Zero;
    shownCoins = 0;
    shownItem = PowerUps::NONE;
    Gui::reset(true);
    buildPicture();
    redrawFloor();
    catchUpHud();
    moveCamera();
}

// Back to the list over the title, with the title's tune.
void StateReplayPlayback::leave() {
    stopped = true;
    Audio::stopMusic();
    Audio::play(Music::MENU_TITLE_SCREEN, true);
    game.popState();
}

void StateReplayPlayback::buildPicture() {
    const HeadlessRace& race = player->getRace();
    picture = std::make_unique<RacePicture>(playbackStyle(riding), race.getWorld(), followedKart(),
                                            race.getDrivers());
}

const std::shared_ptr<Driver>& StateReplayPlayback::followedKart() const {
    return player->getRace().getDrivers()[followed];
}

void StateReplayPlayback::stop(const std::string& why, const std::string& shortly) {
    if (stopped) return;
    std::cerr << why << std::endl;
    if (report) report(shortly);
    leave();
}

bool StateReplayPlayback::stepOnce() {
    const ReplayPlayer::Status status = player->step();
    if (status == ReplayPlayer::Status::DIVERGED) {
        const ReplayPlayer::Divergence& where = player->getDivergence();
        stop("The replay " + name + " differs from its recording at " +
                 ReplayPlayer::describe(where) + ": it stops there",
             where.final ? "stopped at the end"
                         : "stopped at checkpoint " + std::to_string(where.checkpoint));
        return false;
    }
    if (status == ReplayPlayer::Status::FINISHED) paused = true;
    return status == ReplayPlayer::Status::PLAYING;
}

// The HUD follows the race clock and the followed kart's place, coins and item, whatever the
// steps were (the replayed race hands on no events to show them by).
void StateReplayPlayback::catchUpHud() {
    const sf::Time now = player->getRace().now();
    if (now > shownClock) Gui::update(now - shownClock);
    shownClock = now;
    const Driver& kart = *followedKart();
    Gui::setRanking(kart.rank + 1);
    if (kart.coins != shownCoins) Gui::addCoin(kart.coins - shownCoins);
    shownCoins = kart.coins;
    // As the race showed them: without the roulette where the panels give nothing, faded until
    // the kart may use the item.
    const RaceContext& race = player->getRace().getWorld().getContext();
    if (kart.powerUp != shownItem) {
        Gui::setPowerUp(static_cast<int>(kart.powerUp), race.questionPanels);
    }
    shownItem = kart.powerUp;
    Gui::setItemReady(kart.powerUp == PowerUps::NONE || kart.canUsePowerUp());
    // The lap under way, until the kart is through.
    if (kart.laps > race.laps) {
        Gui::showLap(0, 0);
    } else {
        Gui::showLap(kart.maxLapSoFar, race.laps);
    }
}

bool StateReplayPlayback::update(const sf::Time&) {
    if (stopped) return false;
    timeline->scout(SCOUT_STEPS_PER_FRAME);
    return jumpIfScouted();
}

bool StateReplayPlayback::fixedUpdate(const sf::Time& deltaTime) {
    if (stopped) return false;
    sinceKey += deltaTime;
    sinceCaption += deltaTime;
    // While a jump waits the race holds where it is.
    if (!paused && !wanted) {
        owed += deltaTime * static_cast<sf::Int64>(QUARTERS[speed]);
        const sf::Time step = HeadlessRace::STEP * static_cast<sf::Int64>(QUARTERS_PER_STEP);
        while (owed >= step && !stopped) {
            owed -= step;
            if (!stepOnce()) break;
        }
    }
    if (stopped) return false;
    redrawFloor();
    catchUpHud();
    moveCamera();
    return true;
}

// Karts take coins and use panels as they race: the minimap shows it, as in the race.
void StateReplayPlayback::redrawFloor() {
    if (!Map::showFloorOf(player->getRace().getWorld())) return;
    Map::updateMinimap();
    picture->minimapChanged();
}

int StateReplayPlayback::currentLap() const {
    return std::clamp(followedKart()->laps, 1, replay.opening.laps);
}

void StateReplayPlayback::jumpToLap(int lap) {
    wanted = Jump{true, std::clamp(lap, 1, replay.opening.laps), 0};
}

void StateReplayPlayback::jumpToStep(std::uint64_t step) {
    wanted = Jump{false, 1, step};
}

int StateReplayPlayback::lapToBuildOn() const {
    return wanted && wanted->toLap ? wanted->lap : currentLap();
}

// Well into a lap, its start; just after it, the start of the lap before.
int StateReplayPlayback::lapBefore() const {
    if (wanted && wanted->toLap) return wanted->lap - 1;
    const int lap = currentLap();
    const std::optional<std::uint64_t> start =
        lap == 1 ? std::optional<std::uint64_t>(0) : timeline->lapStart(followed, lap);
    const bool wellInto = start && player->getStepsRun() >= *start + LAP_START_GRACE;
    return wellInto ? lap : lap - 1;
}

bool StateReplayPlayback::jumpIfScouted() {
    if (!wanted || stopped) return false;
    std::optional<std::uint64_t> step = wanted->step;
    // The first lap starts with the race (the karts cross the line just after the grid).
    if (wanted->toLap) step = wanted->lap == 1 ? 0 : timeline->lapStart(followed, wanted->lap);
    // A lap the kart never began: the end of the replay, once the scout has been there.
    if (!step && timeline->isScouted()) step = timeline->getScoutedSteps();
    if (!step || *step > timeline->getScoutedSteps()) return false;
    wanted.reset();
    if (!timeline->seek(*player, *step)) {
        stop("The replay " + name + " cannot be taken back to step " + std::to_string(*step),
             "its marks are damaged");
        return false;
    }
    if (player->getStatus() == ReplayPlayer::Status::DIVERGED) {
        // It reports the checkpoint it stopped at, as playing there would.
        stepOnce();
        return false;
    }
    if (player->getStatus() == ReplayPlayer::Status::FINISHED) paused = true;
    showRaceAnew();
    return true;
}

void StateReplayPlayback::followNextKart() {
    const RaceStep::DriverArray& drivers = player->getRace().getDrivers();
    for (std::size_t k = 1; k <= drivers.size(); k++) {
        const std::size_t next = (followed + k) % drivers.size();
        if (drivers[next]->takesPart) {
            followed = next;
            break;
        }
    }
    buildPicture();
    catchUpHud();
    sinceCaption = sf::Time::Zero;
}

void StateReplayPlayback::moveCamera() {
    if (riding) return;
    const Driver& kart = *followedKart();
    StateRaceDemo::followKart(*camera, kart, BEHIND);
}

void StateReplayPlayback::handleEvent(const sf::Event& event) {
    if (stopped) return;
    if (Input::anyPressed(event)) sinceKey = sf::Time::Zero;
    if (Input::pressed(event, Key::CANCEL)) {
        leave();
    } else if (Input::pressed(event, Key::ACCEPT)) {
        if (player->getStatus() == ReplayPlayer::Status::PLAYING) paused = !paused;
    } else if (Input::pressed(event, Key::MENU_UP)) {
        speed = std::min(speed + 1, QUARTERS.size() - 1);
    } else if (Input::pressed(event, Key::MENU_DOWN)) {
        speed = speed == 0 ? 0 : speed - 1;
    } else if (Input::pressed(event, Key::MENU_LEFT)) {
        jumpToLap(lapBefore());
    } else if (Input::pressed(event, Key::MENU_RIGHT)) {
        jumpToLap(lapToBuildOn() + 1);
    } else if (event.type == sf::Event::KeyPressed && event.key.code == BACK_KEY) {
        const std::uint64_t now = wanted && !wanted->toLap ? wanted->step : player->getStepsRun();
        jumpToStep(now > STEPS_BACK ? now - STEPS_BACK : 0);
    } else if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Tab) {
        followNextKart();
    } else if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Space) {
        riding = !riding;
        if (!riding) camera->position = followedKart()->position;
        buildPicture();
        moveCamera();
        sinceCaption = sf::Time::Zero;
    }
}

StateReplayPlayback::KeyLines StateReplayPlayback::keyLines() const {
    std::string lap = std::to_string(currentLap());
    if (wanted && wanted->toLap) {
        lap += std::string(" ") + GOING_TEXT + " " + std::to_string(wanted->lap);
    }
    std::string state = speedText(QUARTERS[speed], QUARTERS_PER_STEP) + "  lap " + lap + " of " +
                        std::to_string(replay.opening.laps);
    // A jump waiting says so in the lap; else the end or the pause is said.
    if (!wanted && player->getStatus() == ReplayPlayer::Status::FINISHED) {
        state = END_TEXT;
    } else if (!wanted && paused) {
        state += std::string("  ") + PAUSED_TEXT;
    }
    return {state,
            keyName(Key::ACCEPT) + " pause  " + keyName(Key::MENU_UP) + " " +
                keyName(Key::MENU_DOWN) + " speed",
            keyName(Key::MENU_LEFT) + " " + keyName(Key::MENU_RIGHT) + " lap  " +
                Input::getKeyCodeName(BACK_KEY) + " -5 s",
            "tab kart  space camera", keyName(Key::CANCEL) + " back"};
}

sf::Uint8 StateReplayPlayback::keysAlpha() const {
    // Paused, over or waiting for a jump, nothing moves under the panel and its first line
    // says why.
    if (paused || wanted || player->getStatus() != ReplayPlayer::Status::PLAYING) return 255;
    return fadingAlpha(sinceKey, KEYS_SHOWN, FADE);
}

std::string StateReplayPlayback::caption() const {
    return DRIVER_DISPLAY_NAMES[static_cast<std::size_t>(followedKart()->id)] + ", " +
           (riding ? RIDING_TEXT : BEHIND_TEXT);
}

sf::Uint8 StateReplayPlayback::captionAlpha() const {
    return fadingAlpha(sinceCaption, CAPTION_SHOWN, FADE);
}

void StateReplayPlayback::draw(sf::RenderTarget& target) {
    if (!picture || stopped) return;
    const std::shared_ptr<Driver>& kart = followedKart();
    picture->draw(target, riding ? kart : camera, sf::Color::White);
    const float scale = static_cast<float>(target.getSize().x) / NATIVE_WIDTH;
    drawCaption(target, scale);
    drawKeys(target, scale);
}

void StateReplayPlayback::drawKeys(sf::RenderTarget& target, float scale) const {
    const sf::Uint8 alpha = keysAlpha();
    if (alpha == 0) return;
    const KeyLines lines = keyLines();
    const float height = KEYS_LINE_GAP * static_cast<float>(lines.size()) + 2.0f;
    MenuPanel::draw(target,
                    {0.0f, (KEYS_TOP - 2.0f) * scale, static_cast<float>(target.getSize().x),
                     (height + 2.0f) * scale},
                    scale, alpha);
    for (std::size_t k = 0; k < lines.size(); k++) {
        TextUtils::write(target, lines[k],
                         {KEYS_LEFT * scale, (KEYS_TOP + KEYS_LINE_GAP * static_cast<float>(k)) * scale},
                         scale, withAlpha(k == 0 ? sf::Color::White : Color::MenuPrimaryOnFocus, alpha));
    }
}

// On a panel of its own, whatever the course under it.
void StateReplayPlayback::drawCaption(sf::RenderTarget& target, float scale) const {
    const sf::Uint8 alpha = captionAlpha();
    if (alpha == 0) return;
    const std::string text = caption();
    const sf::Vector2f middle(static_cast<float>(target.getSize().x) / 2.0f, CAPTION_TOP * scale);
    const sf::FloatRect glyphs = TextUtils::bounds(text.size(), middle, scale,
                                                   TextUtils::TextAlign::CENTER,
                                                   TextUtils::TextVerticalAlign::CENTER);
    const float margin = 3.0f * scale;
    MenuPanel::draw(target,
                    {glyphs.left - margin, glyphs.top - margin, glyphs.width + 2.0f * margin,
                     glyphs.height + 2.0f * margin},
                    scale, alpha);
    TextUtils::write(target, text, middle, scale, withAlpha(sf::Color::White, alpha), true,
                     TextUtils::TextAlign::CENTER, TextUtils::TextVerticalAlign::CENTER);
}
