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

std::string keyName(Key action) { return Input::getKeyCodeName(Input::get(action)); }

std::string speedText(int quarters, int perStep) {
    if (quarters >= perStep) return "x" + std::to_string(quarters / perStep);
    return quarters * 2 == perStep ? "x0.5" : "x0.25";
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
    owed = sf::Time::Zero;
    const int first = replay.opening.firstPlayerKart();
    viewer = std::make_unique<RaceViewer>(player->getRace().getWorld(),
                                          first < 0 ? 0 : static_cast<std::size_t>(first));
    // The race is watched with its circuit's tune, from its start as the race had it.
    Audio::loadCircuit(std::string(ReplayPlayer::CIRCUITS_FOLDER) + "/" + replay.opening.circuit);
    Audio::play(Music::CIRCUIT_NORMAL, true);
    return true;
}

void StateReplayPlayback::showRaceAnew() {
    owed = sf::Time::Zero;
    viewer->showAnew();
}

// Back to the list over the title, with the title's tune.
void StateReplayPlayback::leave() {
    stopped = true;
    Audio::stopMusic();
    Audio::play(Music::MENU_TITLE_SCREEN, true);
    game.popState();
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

bool StateReplayPlayback::update(const sf::Time&) {
    if (stopped) return false;
    timeline->scout(SCOUT_STEPS_PER_FRAME);
    return jumpIfScouted();
}

bool StateReplayPlayback::fixedUpdate(const sf::Time& deltaTime) {
    if (stopped) return false;
    sinceKey += deltaTime;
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
    viewer->catchUp(deltaTime);
    return true;
}

int StateReplayPlayback::currentLap() const {
    return std::clamp(viewer->followedKart()->laps, 1, replay.opening.laps);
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
        lap == 1 ? std::optional<std::uint64_t>(0) : timeline->lapStart(viewer->getFollowed(), lap);
    const bool wellInto = start && player->getStepsRun() >= *start + LAP_START_GRACE;
    return wellInto ? lap : lap - 1;
}

bool StateReplayPlayback::jumpIfScouted() {
    if (!wanted || stopped) return false;
    std::optional<std::uint64_t> step = wanted->step;
    // The first lap starts with the race (the karts cross the line just after the grid).
    if (wanted->toLap) {
        step = wanted->lap == 1 ? 0 : timeline->lapStart(viewer->getFollowed(), wanted->lap);
    }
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
        viewer->followNextKart();
    } else if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Space) {
        viewer->toggleRiding();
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
    return RaceViewer::fadingAlpha(sinceKey, KEYS_SHOWN);
}

void StateReplayPlayback::draw(sf::RenderTarget& target) {
    if (!viewer || stopped) return;
    viewer->draw(target);
    drawKeys(target, static_cast<float>(target.getSize().x) / NATIVE_WIDTH);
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
