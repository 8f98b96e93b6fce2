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
// as the fresh race has it: every coin back, every panel).
bool StateReplayPlayback::restart() {
    // Again from the start, on the kart followed (player 1's at first).
    const int first = replay.opening.firstPlayerKart();
    const std::size_t followed =
        viewer ? viewer->getFollowed() : static_cast<std::size_t>(first < 0 ? 0 : first);
    const bool riding = !viewer || viewer->isRiding();
    viewer.reset();
    player = std::make_unique<ReplayPlayer>(replay);
    player->start(Map::sharedCircuit());
    owed = sf::Time::Zero;
    viewer = std::make_unique<RaceViewer>(player->getRace().getWorld(), followed);
    if (!riding) viewer->toggleRiding();
    // The race is watched with its circuit's tune, from its start as the race had it.
    Audio::loadCircuit(std::string(ReplayPlayer::CIRCUITS_FOLDER) + "/" + replay.opening.circuit);
    Audio::play(Music::CIRCUIT_NORMAL, true);
    return true;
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

bool StateReplayPlayback::fixedUpdate(const sf::Time& deltaTime) {
    if (stopped) return false;
    sinceKey += deltaTime;

    if (!paused) {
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
    return std::clamp(followedKart()->laps, 1, replay.opening.laps);
}

void StateReplayPlayback::jumpToLap(int lap) {
    lap = std::clamp(lap, 1, replay.opening.laps);
    if (lap <= currentLap() && !restart()) return;
    // The first lap starts with the race (the karts cross the line just after the grid).
    const int lapsDone = lap == 1 ? 0 : lap;
    while (followedKart()->laps < lapsDone && !stopped && stepOnce()) {
    }
    if (stopped) return;
    owed = sf::Time::Zero;
    viewer->catchUp(sf::Time::Zero);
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
        jumpToLap(currentLap() - 1);
    } else if (Input::pressed(event, Key::MENU_RIGHT)) {
        jumpToLap(currentLap() + 1);
    } else if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Tab) {
        viewer->followNextKart();
    } else if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Space) {
        viewer->toggleRiding();
    }
}

std::array<std::string, 4> StateReplayPlayback::keyLines() const {
    std::string state = speedText(QUARTERS[speed], QUARTERS_PER_STEP) + "  lap " + std::to_string(currentLap()) +
                        " of " + std::to_string(replay.opening.laps);
    if (player->getStatus() == ReplayPlayer::Status::FINISHED) {
        state = END_TEXT;
    } else if (paused) {
        state += std::string("  ") + PAUSED_TEXT;
    }
    return {state,
            keyName(Key::ACCEPT) + " pause  " + keyName(Key::MENU_UP) + " " +
                keyName(Key::MENU_DOWN) + " speed",
            keyName(Key::MENU_LEFT) + " " + keyName(Key::MENU_RIGHT) + " lap  tab kart",
            "space camera  " + keyName(Key::CANCEL) + " back"};
}

sf::Uint8 StateReplayPlayback::keysAlpha() const {
    // Paused or over, nothing moves under the panel and its first line says why.
    if (paused || player->getStatus() != ReplayPlayer::Status::PLAYING) return 255;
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
    const std::array<std::string, 4> lines = keyLines();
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

