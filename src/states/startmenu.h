#pragma once

#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>

#include <cstddef>
#include <optional>
#include <vector>

#include "audio/audio.h"
#include "input/input.h"
#include "input/keysahead.h"
#include "input/rebinding.h"
#include "shared/definitions.h"
#include "states/onlinemenu.h"

// What the title screen shows: a resting menu, a panel change under way, or a fade.
enum class StartMenuState : int {
    FADE_IN = 0,
    TITLE = 1,
    DEMO_FADE_OUT = 2,
    TITLE_TO_MENU = 3,
    MENU = 4,
    MENU_TO_CC = 5,
    CC = 6,
    CC_TO_MENU = 7,
    CC_TO_CIRCUIT = 8,
    CIRCUIT = 9,
    CIRCUIT_TO_CC = 10,
    MENU_TO_CONTROLS = 11,
    CONTROLS = 12,
    CONTROLS_TO_MENU = 13,
    MENU_TO_SETTINGS = 14,
    SETTINGS = 15,
    SETTINGS_TO_MENU = 16,
    MENU_TO_TITLE = 17,
    RACE_FADE_OUT = 18,
    EXIT_QUESTION = 19,
    CC_TO_CUP = 20,
    CUP = 21,
    CUP_TO_CC = 22,
    MENU_TO_ONLINE = 23,
    ONLINE = 24,
    ONLINE_TO_MENU = 25,
};

// The title screen's flat state machine: which menu is shown, the highlighted line, the panel
// animations, and what the player chose. Its transitions are key presses and the ends of timed
// panel animations. Everything it does outside itself (sounds, the circuit preview, the window
// scale, launching a series or the demo, leaving the game) goes through its Host, so it runs
// without a window; volumes, the window scale and the key and pad bindings it changes in place.
class StartMenu {
   public:
    // Seconds.
    static constexpr float TIME_FADE_TOTAL = 0.5f;
    static constexpr float TIME_DEMO_WAIT = 10.0f;
    // Opening (and closing) time of each panel.
    static constexpr float TIME_MENU_TWEEN = 0.25f;
    static constexpr float TIME_CC_TWEEN = 0.25f;
    static constexpr float TIME_CIRCUIT_TWEEN = 0.25f;
    static constexpr float TIME_CUP_TWEEN = 0.25f;
    static constexpr float TIME_CONTROLS_TWEEN = 0.5f;
    static constexpr float TIME_SETTINGS_TWEEN = 0.25f;
    static constexpr float TIME_ONLINE_TWEEN = 0.25f;
    // An action that gave up its key to the one just bound, taking that one's old key, flashes
    // its line this long, lit and unlit in turns.
    static constexpr float TIME_EXCHANGE_SHOWN = 2.0f;
    static constexpr float TIME_EXCHANGE_FLASH = 0.25f;
    // Why a key was refused shows this long.
    static constexpr float TIME_REFUSAL_SHOWN = 2.0f;

    // grand prix, versus, time trial, 2 players, online, replays, controls, settings
    static constexpr int MENU_LINES = 8;
    static constexpr int MENU_GRAND_PRIX = 0;
    static constexpr int MENU_VERSUS = 1;
    static constexpr int MENU_TIME_TRIAL = 2;
    static constexpr int MENU_TWO_PLAYERS = 3;
    static constexpr int MENU_ONLINE = 4;
    static constexpr int MENU_REPLAYS = 5;
    static constexpr int MENU_CONTROLS = 6;
    static constexpr int MENU_SETTINGS = 7;
    // "2 players" opens these two lines in the same panel.
    static constexpr int TWO_PLAYER_LINES = 2;  // grand prix, versus
    // "online" opens these: host, join, watch, how many play here, the names.
    static constexpr int ONLINE_LINES = 5;
    static constexpr int ONLINE_HOST = 0;
    static constexpr int ONLINE_JOIN = 1;
    static constexpr int ONLINE_WATCH = 2;
    static constexpr int ONLINE_PLAYERS = 3;
    static constexpr int ONLINE_NAMES = 4;
    static constexpr int CC_LINES = 3;
    // A grand prix chooses its cup; versus and time trial choose from every circuit, shown a cup
    // at a time: up and down go through them in the cups' order, left and right to the next cup.
    static constexpr int CUP_LINES = NUM_CUPS;
    static constexpr int CIRCUIT_LINES = NUM_CIRCUITS;
    static constexpr int SETTINGS_LINES = 5;
    static constexpr int SETTING_MUSIC_VOLUME = 0;
    static constexpr int SETTING_SFX_VOLUME = 1;
    static constexpr int SETTING_RESOLUTION = 2;
    static constexpr int SETTING_FULLSCREEN = 3;
    static constexpr int SETTING_PAUSE_ON_FOCUS_LOSS = 4;
    static constexpr int EXIT_YES = 0;
    static constexpr int EXIT_NO = 1;
    static constexpr float VOLUME_STEP = 0.05f;

    // The title screen's ties to the rest of the game.
    class Host {
       public:
        virtual ~Host() = default;
        virtual void playSound(SFX sfx) = 0;
        // Shows the circuit's preview (the course singleton then holds that circuit).
        virtual void loadPreview(RaceCircuit circuit) = 0;
        virtual bool isPreviewLoaded() const = 0;
        // The background load of the demo circuit has finished.
        virtual bool isDemoCircuitLoaded() const = 0;
        // Whether the game has an attract-mode demo to hand over to.
        virtual bool isDemoAvailable() const = 0;
        virtual void startDemo() = 0;
        // The circuit of a versus race or time trial, the cup of a grand prix.
        virtual void launchSeries(RaceMode raceMode, CCOption ccOption, RaceCircuit circuit,
                                  RaceCup cup) = 0;
        // The same for two players sharing the screen.
        virtual void launchTwoPlayerSeries(RaceMode raceMode, CCOption ccOption,
                                           RaceCircuit circuit, RaceCup cup) = 0;
        // Opens the list of replays over the title; the main menu is there again after it.
        virtual void openReplays() = 0;
        // Hosts, joins or watches an online race over the title; the online lines are there
        // again after it.
        virtual void startOnline(const OnlineMenu::Request& request) = 0;
        virtual void exitGame() = 0;
        // Recreates the window for the window scale now in the settings.
        virtual void applyResolution() = 0;
        // Switches between the window and full screen (as F11 does).
        virtual void toggleFullscreen() = 0;
        virtual unsigned int getDesktopHeight() const = 0;
    };

    // The title fades in first: keys pressed meanwhile count for it.
    explicit StartMenu(Host& host);

    void handleEvent(const sf::Event& event);
    void update(const sf::Time& deltaTime);
    // Goes straight to joining this server (the game was started with --join): the names are
    // asked first when they are not known.
    void joinAtOnce(const Net::ServerAddress& server);

    StartMenuState getState() const { return menuState; }
    float getStateSeconds() const { return stateTime.asSeconds(); }
    int getCursor() const { return cursor; }
    bool isWaitingForKey() const { return waitingForKey; }
    // The action that took the old key (or pad button) of the one just bound, while that is
    // shown; whether it was a pad button; whether its line is lit at this moment.
    std::optional<Key> getExchangedAction() const;
    // Whose action that is (player 1 or 2, as Input numbers them).
    std::size_t getExchangedPlayer() const { return exchangedPlayer; }
    // Whose keys the controls panel shows and binds: Left and Right turn between the players.
    std::size_t getControlsPlayer() const { return controlsPlayer; }
    bool isExchangeByPad() const { return exchangeByPad; }
    // Why the last key pressed for a binding was refused, while that is shown.
    Rebinding::Refusal getRefusal() const;
    bool isExchangeLit() const;
    RaceMode getRaceMode() const { return raceMode; }
    // Whether the main menu shows the two-player lines (and a series chosen there is for two).
    bool isTwoPlayers() const { return twoPlayers; }
    // Whether the main menu shows the online lines.
    bool isOnlineLines() const { return onlineLines; }
    const OnlineMenu& getOnline() const { return online; }
    RaceCircuit getCircuit() const { return circuit; }
    RaceCup getCup() const { return cup; }
    // The circuit of a line of the circuit menu (the cups' circuits in order), and the cup whose
    // circuits the menu shows with the cursor on that line.
    static RaceCircuit circuitOfLine(int line);
    static RaceCup cupOfLine(int line);
    CCOption getCCOption() const { return ccOption; }
    // The karts parade while the title fades in and while it waits.
    bool showsParade() const;
    // The keys pressed while the title faded out to the series: they count for its first
    // screen (the driver selection). The menu keeps them no longer.
    std::vector<sf::Event> takeKeysAhead() { return keysAhead.take(); }
    // A menu that waits for keys (not a panel change or a fade).
    static bool isResting(StartMenuState state);

   private:
    enum class MenuKey { NONE, ACCEPT, BACK, UP, DOWN, LEFT, RIGHT };
    static MenuKey menuKey(const sf::Event& event);

    void changeState(StartMenuState next);
    // The menu keys of an event (its state's handler), once the menu is resting.
    void dispatch(const sf::Event& event);
    // Keys pressed during the panel change just ended, for the menu now shown.
    void replayKeysAhead();
    // Pressing the menu's cancel key while a key is awaited gives the capture up, unless that
    // key is the line's own default (pause and cancel are on Escape from the start).
    bool cancelsCapture(const sf::Event& event, MenuKey key) const;
    void moveCursor(MenuKey key, int lines);
    void handleTitle(MenuKey key);
    void handleMainMenu(MenuKey key);
    void handleTwoPlayerLines(MenuKey key);
    void handleOnlineLines(MenuKey key);
    void openOnline(OnlineMenu::Purpose purpose);
    void followOnline(OnlineMenu::Result result);
    void handleEngineClass(MenuKey key);
    void handleCup(MenuKey key);
    void handleCircuit(MenuKey key);
    void handleControls(const sf::Event& event, MenuKey key);
    bool rebind(const sf::Event& event);
    static bool isPadDirection(const sf::Event& event);
    void handleSettings(MenuKey key);
    void changeVolume(int line, MenuKey key);
    void changeResolution(MenuKey key);
    void toggleSetting(int line);
    void handleExitQuestion(MenuKey key);

    // The panel change in progress ends after its time: the next state, or the same state when
    // nothing is due.
    StartMenuState timedTransition() const;
    void waitOnTitle();
    void launchWhenReady();

    Host& host;
    StartMenuState menuState = StartMenuState::FADE_IN;
    sf::Time stateTime;
    int cursor = 0;
    bool keyRequested = false;
    bool waitingForKey = false;
    RaceMode raceMode = RaceMode::GRAND_PRIX;
    RaceCircuit circuit = RaceCircuit::MAPLE_MEADOWS_1;
    RaceCup cup = RaceCup::SPROUT_CUP;
    CCOption ccOption = CCOption::CC_50;
    bool handedOver = false;  // the demo or the series has been started
    bool twoPlayers = false;
    bool onlineLines = false;
    // The online line chosen, where the cursor is again once the online panel closes.
    int onlineLine = 0;
    OnlineMenu online;
    std::optional<Key> exchangedAction;
    std::size_t exchangedPlayer = Input::PLAYER_1;
    std::size_t controlsPlayer = Input::PLAYER_1;
    bool exchangeByPad = false;
    sf::Time exchangeShownFor;
    Rebinding::Refusal refusal = Rebinding::Refusal::NONE;
    sf::Time refusalShownFor;
    // The lines chosen in the main menu and the engine-class menu: a panel closed over them
    // opens them on those lines again.
    int menuLine = 0;
    int ccLine = 0;
    KeysAhead keysAhead;
};
