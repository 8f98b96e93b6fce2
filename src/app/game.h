#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Time.hpp>

#include <deque>
#include <memory>
#include <optional>

#include "app/commandline.h"
#include "app/frametimer.h"
#include "app/letterbox.h"
#include "app/state.h"

// Owns the only window, runs the fixed-step loop and keeps the stack of screens.
// Pushes take effect at once; pops are carried out at the end of the frame.
//
// Screens draw into a canvas of the native size times a whole number (the settings' scale in a
// window, the largest that fits in full screen), which every frame is shown centred in the
// window with black borders around it. F11 and Alt+Enter switch full screen on any screen.
class Game {
   public:
    // The command line's choices override the settings and preferences just read.
    Game(int nativeWidth, int nativeHeight, int updatesPerSecond,
         const CommandLine::Options& commandLine = CommandLine::Options());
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

    // (Re)creates the window: full screen when the preferences say so, else the native size
    // times the settings' multiplier; then the canvas at the native size times the multiplier
    // in use.
    void updateResolution();
    // The size screens draw at: the canvas's, the native size times the multiplier in use.
    void getCurrentResolution(unsigned int& width, unsigned int& height) const;
    const sf::RenderWindow& getWindow() const { return window; }
    // What the screens draw into; copy this, not the window, to keep a picture of the screen.
    const sf::RenderTexture& getCanvas() const { return letterbox.getCanvas(); }
    unsigned int getMultiplier() const { return multiplier; }

    // Switches between the window and full screen and keeps the choice in the preferences.
    void toggleFullscreen();
    // F11, or Enter with Alt held.
    static bool isFullscreenToggle(const sf::Event& event);

    // Hands one window event to the top state as the loop does (tests feed events here).
    void deliverEvent(const sf::Event& event);

    bool isExitRequested() const { return exitRequested; }
    std::size_t getStackSize() const { return stateStack.size(); }
    std::shared_ptr<State> getTopState() const;
    sf::Time getAccumulatedTime() const { return frameTimer.getAccumulator(); }

    // The server the command line asked to join (once: taken, it is gone).
    std::optional<Net::ServerAddress> takeJoinRequest();

    static constexpr const char* WINDOW_TITLE = "Rallora";

   private:
    void pollEvents(State& state);
    void dispatchEvent(State& state, const sf::Event& event);
    void resizeCanvas();
    void centreOnScreen();
    sf::Vector2u nativeSize() const;
    void handleTryPop();
    void shutDown();

    int nativeWidth, nativeHeight;
    sf::RenderWindow window;
    Letterbox letterbox;
    unsigned int multiplier = 1;
    // Set when the window was made anew: the next frame draws even an idle screen.
    bool redrawRequested = false;
    int updatesPerSecond;
    bool exitRequested = false;
    int pendingPops = 0;
    std::deque<std::shared_ptr<State>> stateStack;
    FrameTimer frameTimer;
    // --join's server, until the first title takes it.
    std::optional<Net::ServerAddress> joinRequest;
};
