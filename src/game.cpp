/*
 * Owns the window and a stack of states, and runs frames on the top state until the window is
 * closed. A frame handles events, updates once by the elapsed time and then as often as the fixed
 * step fits, draws if anything changed and displays. Pushes take effect at once, but pops are only
 * counted and carried out at the end of the frame. Setting exitRequested leads to shutDown(),
 * which also stops the audio and saves the settings.
 */
#include "game.h"

#include <SFML/System/Clock.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <iostream>

#include "audio/audio.h"
#include "entities/cloudmarshal.h"
#include "gui/gui.h"
#include "input/input.h"
#include "map/map.h"
#include "settings.h"
#include "shutdownsignal.h"
#include "states/initload.h"

namespace {
constexpr unsigned int BITS_PER_PIXEL = 32;
}  // namespace

Game::Game(int nativeWidth, int nativeHeight, int updatesPerSecond)
    : nativeWidth(nativeWidth),
      nativeHeight(nativeHeight),
      updatesPerSecond(updatesPerSecond),
      frameTimer(updatesPerSecond) {
    Settings::tryLoadSettings();  // the window size depends on it
    updateResolution();
    Map::setGameWindow(*this);
    Input::setWindow(&window);
    auto initialState = std::make_shared<StateInitLoad>(*this);
    initialState->init();
    pushState(initialState);
}

Game::~Game() {
    Input::setWindow(nullptr);
    Map::instance.gameWindow = nullptr;  // the window dies with the game
}

// May run in the middle of a frame: run() tests isOpen() only between frames, so closing and
// reopening here does not end the game. The window object stays the same, which keeps the pointer
// given to Input valid.
void Game::updateResolution() {
    if (window.isOpen()) {
        window.close();
    }
    unsigned int width, height;
    getCurrentResolution(width, height);
    window.create(sf::VideoMode(width, height, BITS_PER_PIXEL), WINDOW_TITLE,
                  sf::Style::Titlebar | sf::Style::Close);
    window.setFramerateLimit(updatesPerSecond);
    Gui::setWindowSize(window.getSize());
    Cloudmarshal::setWindowSize(window.getSize());
}

void Game::getCurrentResolution(unsigned int& width, unsigned int& height) const {
    const auto multiplier = static_cast<unsigned int>(Settings::instance.resolutionMultiplier);
    // A native size of 256 by 224 with a multiplier of 3 gives 768 by 672.
    width = static_cast<unsigned int>(nativeWidth) * multiplier;
    height = static_cast<unsigned int>(nativeHeight) * multiplier;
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
        // A dropped frame adds nothing to the fixed steps; its events and pending pops wait for
        // the next frame.
        return;
    }

    pollEvents(*state);
    bool changed = state->update(deltaTime);
    frameTimer.accumulate(deltaTime);
    while (frameTimer.takeFixedStep()) {
        // fixedUpdate() must stand left of the ||, or it would be skipped once changed is true.
        changed = state->fixedUpdate(frameTimer.getFixedStep()) || changed;
    }
    if (changed) {
        state->draw(window);
    }
    // Called even when nothing was drawn, because the frame rate limit does its waiting in here.
    window.display();

    handleTryPop();
    if (exitRequested) {
        shutDown();
    }
}

void Game::pollEvents(State& state) {
    sf::Event event;
    while (window.pollEvent(event)) {
        state.handleEvent(event);
        if (event.type == sf::Event::Closed) {
            exitRequested = true;
        }
    }
    // Ctrl+C or kill from a terminal ends the game the way closing the window does.
    if (ShutdownSignal::requested()) {
        exitRequested = true;
    }
}

void Game::pushState(const std::shared_ptr<State>& state) { stateStack.push_back(state); }

// Pops are taken from the top when the frame ends, so a state pushed after this call is the first
// to go.
void Game::popState() { pendingPops++; }

void Game::popStatesUntil(unsigned int n) {
    // Signed, because an unsigned difference would wrap when n exceeds the stack's size. The
    // result replaces earlier pending pops: 5 states with n = 2 leave 3 pops, with n = 7 none.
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
            // Goes on counting down, so that surplus pops do not carry over.
            continue;
        }
        stateStack.pop_back();
        if (stateStack.empty()) {
            exitRequested = true;
        }
    }
}

void Game::shutDown() {
    // The open window serves as the flag that keeps the settings from being saved twice.
    if (!window.isOpen()) {
        return;  // already shut down
    }
    window.close();
    Audio::stopMusic();
    Audio::stopSFX();
    Audio::stopEngines();
    Settings::saveSettings();
}
