#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Time.hpp>

#include <deque>
#include <memory>

#include "frametimer.h"
#include "state.h"

// Owns the only window, runs the fixed-step loop and keeps the stack of screens.
// Pushes take effect at once; pops are carried out at the end of the frame.
class Game {
   public:
    Game(int nativeWidth, int nativeHeight, int updatesPerSecond);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Runs frames until the window is closed.
    void run();

    // One frame of the loop for the given clock reading. run() feeds it the real clock; tests
    // feed it chosen readings.
    void runFrame(sf::Time clockReading);

    void pushState(const std::shared_ptr<State>& state);
    void popState();
    void popStatesUntil(unsigned int n);

    void updateResolution();
    void getCurrentResolution(unsigned int& width, unsigned int& height) const;
    const sf::RenderWindow& getWindow() const { return window; }

    bool isExitRequested() const { return exitRequested; }
    std::size_t getStackSize() const { return stateStack.size(); }
    std::shared_ptr<State> getTopState() const;
    sf::Time getAccumulatedTime() const { return frameTimer.getAccumulator(); }

    static constexpr const char* WINDOW_TITLE = "Rallora";

   private:
    void pollEvents(State& state);
    void handleTryPop();
    void shutDown();

    int nativeWidth, nativeHeight;
    sf::RenderWindow window;
    int updatesPerSecond;
    bool exitRequested = false;
    int pendingPops = 0;
    std::deque<std::shared_ptr<State>> stateStack;
    FrameTimer frameTimer;
};
