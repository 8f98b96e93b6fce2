#include "app/game.h"

#include <SFML/System/Clock.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <algorithm>
#include <iostream>

#include "app/shutdownsignal.h"
#include "app/windowicon.h"
#include "audio/audio.h"
#include "gui/cloudmarshal.h"
#include "gui/gui.h"
#include "input/input.h"
#include "map/map.h"
#include "replay/ghostfiles.h"
#include "replay/racerecording.h"
#include "replay/replaylibrary.h"
#include "saved/preferences.h"
#include "saved/records.h"
#include "saved/settings.h"
#include "shared/atomicfile.h"
#include "states/initload.h"

namespace {
constexpr unsigned int BITS_PER_PIXEL = 32;
}  // namespace

Game::Game(int nativeWidth, int nativeHeight, int updatesPerSecond,
           const CommandLine::Options& commandLine)
    : nativeWidth(nativeWidth),
      nativeHeight(nativeHeight),
      updatesPerSecond(updatesPerSecond),
      frameTimer(updatesPerSecond) {
    Settings::tryLoadSettings();  // the window size depends on it
    Preferences::load();          // and on full screen
    Records::load();
    // The player's files clean up after saves a kill cut short as they are read; the races the
    // game keeps are read later, and cleaned up after now.
    finishInterruptedSaves(RaceRecording::getLastRacePath());
    ReplayLibrary::cleanUpInterruptedSaves();
    GhostFiles::cleanUpInterruptedSaves();
    CommandLine::apply(commandLine);
    joinRequest = commandLine.join;
    updateResolution();
    Map::setGameWindow(*this);
    Input::setWindow(&window);
    auto initialState = std::make_shared<StateInitLoad>(*this);
    initialState->init();
    pushState(initialState);
}

std::optional<Net::ServerAddress> Game::takeJoinRequest() {
    std::optional<Net::ServerAddress> taken = joinRequest;
    joinRequest.reset();
    return taken;
}

Game::~Game() {
    Input::setWindow(nullptr);
    Map::instance.gameWindow = nullptr;  // the window dies with the game
}

void Game::updateResolution() {
    // A window made anew mid-run shows a black canvas until its screen draws again.
    const bool remade = window.isOpen();
    if (remade) {
        window.close();
    }
    const sf::Vector2u native = nativeSize();
    if (Preferences::isFullscreen()) {
        window.create(sf::VideoMode::getDesktopMode(), WINDOW_TITLE, sf::Style::Fullscreen);
        // The screen decides: the desktop mode may have been refused for another.
        multiplier = Letterbox::largestMultiplier(window.getSize(), native);
    } else {
        // The settings file may ask for a scale the settings menu would refuse.
        const sf::VideoMode screen = sf::VideoMode::getDesktopMode();
        Settings::fitToScreen(native, {screen.width, screen.height});
        const auto settingsMultiplier =
            static_cast<unsigned int>(Settings::instance.resolutionMultiplier);
        window.create(sf::VideoMode(native.x * settingsMultiplier, native.y * settingsMultiplier,
                                    BITS_PER_PIXEL),
                      WINDOW_TITLE, sf::Style::Titlebar | sf::Style::Close);
        multiplier = settingsMultiplier;
        centreOnScreen();
    }
    WindowIcon::apply(window);
    window.setMouseCursorVisible(!Preferences::isFullscreen());
    window.setFramerateLimit(updatesPerSecond);
    resizeCanvas();
    redrawRequested = remade;
}

// Back from full screen a window would otherwise open wherever the full screen left it.
void Game::centreOnScreen() {
    const sf::VideoMode screen = sf::VideoMode::getDesktopMode();
    const sf::Vector2i corner = Letterbox::placement({screen.width, screen.height}, window.getSize());
    window.setPosition({std::max(0, corner.x), std::max(0, corner.y)});
}

// The canvas at the multiplier in use, or the largest below it the graphics driver can make.
void Game::resizeCanvas() {
    bool made = letterbox.resize(nativeSize() * multiplier);
    while (!made && multiplier > 1) {
        multiplier--;
        made = letterbox.resize(nativeSize() * multiplier);
    }
    if (!made) {
        std::cerr << "Error: cannot make the game's picture" << std::endl;
    }
    const sf::Vector2u size = letterbox.getSize();
    Gui::setWindowSize(size);
    Cloudmarshal::setWindowSize(size);
    // A course on show keeps its minimap at the size screens draw at.
    if (Map::instance.gameWindow == &letterbox.getCanvas() && !Map::getCourse().empty()) {
        Map::updateMinimap();
    }
}

sf::Vector2u Game::nativeSize() const {
    return {static_cast<unsigned int>(nativeWidth), static_cast<unsigned int>(nativeHeight)};
}

void Game::getCurrentResolution(unsigned int& width, unsigned int& height) const {
    width = static_cast<unsigned int>(nativeWidth) * multiplier;
    height = static_cast<unsigned int>(nativeHeight) * multiplier;
}

void Game::toggleFullscreen() {
    Preferences::setFullscreen(!Preferences::isFullscreen());
    updateResolution();
}

bool Game::isFullscreenToggle(const sf::Event& event) {
    return event.type == sf::Event::KeyPressed &&
           (event.key.code == Input::FULLSCREEN_KEY ||
            (event.key.code == sf::Keyboard::Enter && event.key.alt));
}

void Game::run() {
    sf::Clock clock;
    while (window.isOpen()) {
        runFrame(clock.getElapsedTime());
    }
}

void Game::runFrame(sf::Time clockReading) {
    if (stateStack.empty()) {
        exitRequested = true;
        shutDown();
        return;
    }
    // The whole frame talks to this state, even if it pushes another one meanwhile.
    const std::shared_ptr<State> state = stateStack.back();

    const sf::Time deltaTime = frameTimer.measure(clockReading);
    if (FrameTimer::isDropped(deltaTime)) {
        return;
    }

    pollEvents(*state);
    bool changed = state->update(deltaTime);
    frameTimer.accumulate(deltaTime);
    while (frameTimer.takeFixedStep()) {
        changed = state->fixedUpdate(frameTimer.getFixedStep()) || changed;
    }
    if (changed || redrawRequested) {
        redrawRequested = false;
        state->draw(letterbox.getCanvas());
    }
    letterbox.present(window);
    window.display();

    handleTryPop();
    if (exitRequested) {
        shutDown();
    }
}

void Game::pollEvents(State& state) {
    sf::Event event;
    while (window.pollEvent(event)) {
        dispatchEvent(state, event);
    }
    // Ctrl+C or kill from a terminal ends the game the way closing the window does.
    if (ShutdownSignal::requested()) {
        exitRequested = true;
    }
}

void Game::deliverEvent(const sf::Event& event) {
    if (const std::shared_ptr<State> state = getTopState()) {
        dispatchEvent(*state, event);
    }
}

void Game::dispatchEvent(State& state, const sf::Event& event) {
    // Full screen is the game's own key on every screen; no screen sees it.
    if (isFullscreenToggle(event)) {
        toggleFullscreen();
        return;
    }
    for (const sf::Event& translated : Input::translate(event)) {
        state.handleEvent(translated);
    }
    if (event.type == sf::Event::Closed) {
        exitRequested = true;
    }
}

void Game::pushState(const std::shared_ptr<State>& state) { stateStack.push_back(state); }

void Game::popState() { pendingPops++; }

void Game::popStatesUntil(unsigned int n) {
    const int remaining = static_cast<int>(stateStack.size()) - static_cast<int>(n);
    pendingPops = remaining > 0 ? remaining : 0;
}

std::shared_ptr<State> Game::getTopState() const {
    return stateStack.empty() ? nullptr : stateStack.back();
}

void Game::handleTryPop() {
    while (pendingPops > 0) {
        pendingPops--;
        if (stateStack.empty()) {
            std::cerr << "Error: Popped too many states" << std::endl;
            exitRequested = true;
            continue;
        }
        stateStack.pop_back();
        if (stateStack.empty()) {
            exitRequested = true;
        }
    }
}

void Game::shutDown() {
    if (!window.isOpen()) {
        return;  // already shut down
    }
    window.close();
    Audio::stopMusic();
    Audio::stopSFX();
    Audio::stopEngines();
    Settings::saveSettings();
    Preferences::save();
}
