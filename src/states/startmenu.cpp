#include "states/startmenu.h"

#include <algorithm>

#include "input/input.h"
#include "input/rebinding.h"
#include "saved/preferences.h"
#include "saved/settings.h"

namespace {

// A timed panel change: after `seconds` in `from`, the menu goes to `to`.
struct TimedTransition {
    StartMenuState from;
    float seconds;
    StartMenuState to;
};

using S = StartMenuState;
using M = StartMenu;

// A change of panel lasts the closing panel's time plus the opening one's.
const TimedTransition TIMED_TRANSITIONS[] = {
    {S::TITLE_TO_MENU, M::TIME_MENU_TWEEN, S::MENU},
    {S::MENU_TO_TITLE, M::TIME_MENU_TWEEN, S::TITLE},
    {S::MENU_TO_CC, M::TIME_MENU_TWEEN + M::TIME_CC_TWEEN, S::CC},
    {S::CC_TO_MENU, M::TIME_CC_TWEEN + M::TIME_MENU_TWEEN, S::MENU},
    {S::CC_TO_CIRCUIT, M::TIME_CC_TWEEN + M::TIME_CIRCUIT_TWEEN, S::CIRCUIT},
    {S::CIRCUIT_TO_CC, M::TIME_CIRCUIT_TWEEN + M::TIME_CC_TWEEN, S::CC},
    {S::CC_TO_CUP, M::TIME_CC_TWEEN + M::TIME_CUP_TWEEN, S::CUP},
    {S::CUP_TO_CC, M::TIME_CUP_TWEEN + M::TIME_CC_TWEEN, S::CC},
    {S::MENU_TO_CONTROLS, M::TIME_MENU_TWEEN + M::TIME_CONTROLS_TWEEN, S::CONTROLS},
    {S::CONTROLS_TO_MENU, M::TIME_CONTROLS_TWEEN + M::TIME_MENU_TWEEN, S::MENU},
    {S::MENU_TO_SETTINGS, M::TIME_MENU_TWEEN + M::TIME_SETTINGS_TWEEN, S::SETTINGS},
    {S::SETTINGS_TO_MENU, M::TIME_SETTINGS_TWEEN + M::TIME_MENU_TWEEN, S::MENU},
    {S::MENU_TO_ONLINE, M::TIME_MENU_TWEEN + M::TIME_ONLINE_TWEEN, S::ONLINE},
    {S::ONLINE_TO_MENU, M::TIME_ONLINE_TWEEN + M::TIME_MENU_TWEEN, S::MENU},
};

constexpr int NUM_MULTIPLIERS = static_cast<int>(Settings::ALLOWED_MULTIPLIERS.size());

}  // namespace

StartMenu::StartMenu(Host& host)
    : host(host), online([&host](SFX sfx) { host.playSound(sfx); }) {
    keysAhead.watch();
}

bool StartMenu::showsParade() const {
    return menuState == StartMenuState::FADE_IN || menuState == StartMenuState::TITLE;
}

// The accelerate key accepts too, but only where it is no other menu key: a player who drives
// with the cancel or an arrow key must still be able to go back or move through the menus.
StartMenu::MenuKey StartMenu::menuKey(const sf::Event& event) {
    if (Input::pressed(event, Key::ACCEPT)) return MenuKey::ACCEPT;
    if (Input::pressed(event, Key::CANCEL)) return MenuKey::BACK;
    if (Input::pressed(event, Key::MENU_UP)) return MenuKey::UP;
    if (Input::pressed(event, Key::MENU_DOWN)) return MenuKey::DOWN;
    if (Input::pressed(event, Key::MENU_LEFT)) return MenuKey::LEFT;
    if (Input::pressed(event, Key::MENU_RIGHT)) return MenuKey::RIGHT;
    if (Input::pressed(event, Key::ACCELERATE)) return MenuKey::ACCEPT;
    return MenuKey::NONE;
}

bool StartMenu::isResting(StartMenuState state) {
    switch (state) {
        case StartMenuState::TITLE:
        case StartMenuState::MENU:
        case StartMenuState::CC:
        case StartMenuState::CUP:
        case StartMenuState::CIRCUIT:
        case StartMenuState::CONTROLS:
        case StartMenuState::SETTINGS:
        case StartMenuState::ONLINE:
        case StartMenuState::EXIT_QUESTION: return true;
        default: return false;
    }
}

// A panel change or a fade watches the keys for the screen that comes (none comes after the
// fade to the demo, which any key ends).
void StartMenu::changeState(StartMenuState next) {
    menuState = next;
    stateTime = sf::Time::Zero;
    exchangedAction.reset();
    refusal = Rebinding::Refusal::NONE;
    if (!isResting(next) && next != StartMenuState::DEMO_FADE_OUT) keysAhead.watch();
}

void StartMenu::moveCursor(MenuKey key, int lines) {
    cursor = (cursor + (key == MenuKey::DOWN ? 1 : lines - 1)) % lines;
    host.playSound(SFX::MENU_MOVE);
}

void StartMenu::handleEvent(const sf::Event& event) {
    if (!isResting(menuState)) {
        keysAhead.see(event);
        return;
    }
    // Keys that arrive in the frame of a transition belong to the screen that just went away.
    if (stateTime == sf::Time::Zero) return;
    // The online panel takes typed text as well as key presses.
    if (menuState != StartMenuState::ONLINE && !Input::anyPressed(event)) return;
    dispatch(event);
}

void StartMenu::replayKeysAhead() {
    std::vector<sf::Event> presses = keysAhead.take();
    for (std::size_t k = 0; k < presses.size(); k++) {
        if (!isResting(menuState)) {
            // A key led on to the next panel: the rest are for the one after it.
            keysAhead.keep({presses.begin() + static_cast<std::ptrdiff_t>(k), presses.end()});
            return;
        }
        dispatch(presses[k]);
    }
}

void StartMenu::dispatch(const sf::Event& event) {
    if (menuState == StartMenuState::ONLINE) {
        followOnline(online.handleEvent(event));
        return;
    }
    const MenuKey key = menuKey(event);
    switch (menuState) {
        case StartMenuState::TITLE:
            handleTitle(key);
            break;
        case StartMenuState::MENU:
            handleMainMenu(key);
            break;
        case StartMenuState::CC:
            handleEngineClass(key);
            break;
        case StartMenuState::CUP:
            handleCup(key);
            break;
        case StartMenuState::CIRCUIT:
            handleCircuit(key);
            break;
        case StartMenuState::CONTROLS:
            handleControls(event, key);
            break;
        case StartMenuState::SETTINGS:
            handleSettings(key);
            break;
        case StartMenuState::EXIT_QUESTION:
            handleExitQuestion(key);
            break;
        default:
            break;
    }
}

void StartMenu::handleTitle(MenuKey key) {
    if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        changeState(StartMenuState::EXIT_QUESTION);
        cursor = EXIT_NO;
    } else if (key != MenuKey::NONE) {
        host.playSound(SFX::MENU_MOVE);
        changeState(StartMenuState::TITLE_TO_MENU);
    }
}

void StartMenu::handleMainMenu(MenuKey key) {
    if (twoPlayers) {
        handleTwoPlayerLines(key);
    } else if (onlineLines) {
        handleOnlineLines(key);
    } else if (key == MenuKey::UP || key == MenuKey::DOWN) {
        moveCursor(key, MENU_LINES);
    } else if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        changeState(StartMenuState::MENU_TO_TITLE);
    } else if (key == MenuKey::ACCEPT) {
        host.playSound(SFX::MENU_SELECTION);
        menuLine = cursor;
        switch (cursor) {
            case MENU_TWO_PLAYERS:
                twoPlayers = true;
                cursor = 0;
                break;
            case MENU_ONLINE:
                onlineLines = true;
                cursor = 0;
                break;
            case MENU_GRAND_PRIX:
            case MENU_VERSUS:
            case MENU_TIME_TRIAL:
                raceMode = cursor == MENU_GRAND_PRIX ? RaceMode::GRAND_PRIX
                           : cursor == MENU_VERSUS   ? RaceMode::VERSUS
                                                     : RaceMode::TIME_TRIAL;
                changeState(StartMenuState::MENU_TO_CC);
                break;
            case MENU_REPLAYS:
                host.openReplays();
                break;
            case MENU_CONTROLS:
                changeState(StartMenuState::MENU_TO_CONTROLS);
                break;
            default:
                changeState(StartMenuState::MENU_TO_SETTINGS);
                break;
        }
    }
}

// The two-player lines: grand prix and versus, as in the main menu; back returns to its
// "2 players" line.
void StartMenu::handleTwoPlayerLines(MenuKey key) {
    if (key == MenuKey::UP || key == MenuKey::DOWN) {
        moveCursor(key, TWO_PLAYER_LINES);
    } else if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        twoPlayers = false;
        cursor = MENU_TWO_PLAYERS;
    } else if (key == MenuKey::ACCEPT) {
        host.playSound(SFX::MENU_SELECTION);
        menuLine = cursor;
        raceMode = cursor == MENU_GRAND_PRIX ? RaceMode::GRAND_PRIX : RaceMode::VERSUS;
        changeState(StartMenuState::MENU_TO_CC);
    }
}

// The online lines: host, join, watch; left, right or accept on the players' line switches
// between one player here and two; the last line changes the names. Back returns to "online".
void StartMenu::handleOnlineLines(MenuKey key) {
    if (key == MenuKey::UP || key == MenuKey::DOWN) {
        moveCursor(key, ONLINE_LINES);
    } else if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        onlineLines = false;
        cursor = MENU_ONLINE;
    } else if (cursor == ONLINE_PLAYERS &&
               (key == MenuKey::LEFT || key == MenuKey::RIGHT || key == MenuKey::ACCEPT)) {
        Preferences::setOnlinePlayers(3 - Preferences::getOnlinePlayers());
        host.playSound(SFX::MENU_MOVE);
    } else if (key == MenuKey::ACCEPT) {
        host.playSound(SFX::MENU_SELECTION);
        onlineLine = cursor;
        switch (cursor) {
            case ONLINE_HOST:
                openOnline(OnlineMenu::Purpose::HOST);
                break;
            case ONLINE_JOIN:
                openOnline(OnlineMenu::Purpose::JOIN);
                break;
            case ONLINE_WATCH:
                openOnline(OnlineMenu::Purpose::WATCH);
                break;
            default:
                openOnline(OnlineMenu::Purpose::NAMES);
                break;
        }
    }
}

// The online panel opens only when something is to be asked.
void StartMenu::openOnline(OnlineMenu::Purpose purpose) {
    const OnlineMenu::Result result = online.start(purpose);
    if (result == OnlineMenu::Result::ASKING) {
        changeState(StartMenuState::MENU_TO_ONLINE);
    } else {
        followOnline(result);
    }
}

void StartMenu::followOnline(OnlineMenu::Result result) {
    if (result == OnlineMenu::Result::ASKING) return;
    if (result == OnlineMenu::Result::DONE) host.startOnline(online.getRequest());
    // Back on the online lines, also under the online race's screens while they run.
    if (menuState == StartMenuState::ONLINE) changeState(StartMenuState::ONLINE_TO_MENU);
}

void StartMenu::joinAtOnce(const Net::ServerAddress& server) {
    onlineLines = true;
    onlineLine = ONLINE_JOIN;
    cursor = ONLINE_JOIN;
    const OnlineMenu::Result result = online.startJoining(server);
    if (result == OnlineMenu::Result::ASKING) {
        // The names' panel stands open at once, over the title.
        changeState(StartMenuState::ONLINE);
        stateTime = FIXED_STEP;
    } else {
        changeState(StartMenuState::MENU);
        followOnline(result);
    }
}

void StartMenu::handleEngineClass(MenuKey key) {
    if (key == MenuKey::UP || key == MenuKey::DOWN) {
        moveCursor(key, CC_LINES);
    } else if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        changeState(StartMenuState::CC_TO_MENU);
    } else if (key == MenuKey::ACCEPT) {
        host.playSound(SFX::MENU_SELECTION);
        ccOption = static_cast<CCOption>(cursor);
        ccLine = cursor;
        if (raceMode != RaceMode::GRAND_PRIX) {
            host.loadPreview(circuitOfLine(0));
            changeState(StartMenuState::CC_TO_CIRCUIT);
        } else {
            changeState(StartMenuState::CC_TO_CUP);
        }
    }
}

void StartMenu::handleCup(MenuKey key) {
    if (key == MenuKey::UP || key == MenuKey::DOWN) {
        moveCursor(key, CUP_LINES);
    } else if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        changeState(StartMenuState::CUP_TO_CC);
    } else if (key == MenuKey::ACCEPT) {
        host.playSound(SFX::MENU_SELECTION);
        cup = static_cast<RaceCup>(cursor);
        changeState(StartMenuState::RACE_FADE_OUT);
    }
}

RaceCircuit StartMenu::circuitOfLine(int line) {
    const int wrapped = ((line % CIRCUIT_LINES) + CIRCUIT_LINES) % CIRCUIT_LINES;
    return CUP_CIRCUITS[static_cast<std::size_t>(cupOfLine(wrapped))]
                       [static_cast<std::size_t>(wrapped % GRAND_PRIX_RACES)];
}

RaceCup StartMenu::cupOfLine(int line) {
    return static_cast<RaceCup>((((line % CIRCUIT_LINES) + CIRCUIT_LINES) % CIRCUIT_LINES) /
                                GRAND_PRIX_RACES);
}

void StartMenu::handleCircuit(MenuKey key) {
    if (key == MenuKey::UP || key == MenuKey::DOWN) {
        moveCursor(key, CIRCUIT_LINES);
        host.loadPreview(circuitOfLine(cursor));
    } else if (key == MenuKey::LEFT || key == MenuKey::RIGHT) {
        // The same line of the cup before or after.
        const int step = key == MenuKey::RIGHT ? GRAND_PRIX_RACES : CIRCUIT_LINES - GRAND_PRIX_RACES;
        cursor = (cursor + step) % CIRCUIT_LINES;
        host.playSound(SFX::MENU_MOVE);
        host.loadPreview(circuitOfLine(cursor));
    } else if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        changeState(StartMenuState::CIRCUIT_TO_CC);
    } else if (key == MenuKey::ACCEPT) {
        host.playSound(SFX::MENU_SELECTION);
        circuit = circuitOfLine(cursor);
        changeState(StartMenuState::RACE_FADE_OUT);
    }
}

void StartMenu::handleControls(const sf::Event& event, MenuKey key) {
    if (waitingForKey && cancelsCapture(event, key)) {
        host.playSound(SFX::MENU_BACK);
        waitingForKey = false;
        refusal = Rebinding::Refusal::NONE;
        return;
    }
    if (waitingForKey && rebind(event)) {
        host.playSound(SFX::MENU_SELECTION);
        waitingForKey = false;
        return;
    }
    // The stick and d-pad cannot be bound (they always steer): pushing one gives the capture up,
    // so a player on a pad can change their mind. A refused key leaves the capture open and acts
    // as a menu key.
    if (waitingForKey && isPadDirection(event)) {
        host.playSound(SFX::MENU_BACK);
        waitingForKey = false;
        return;
    }
    if (key == MenuKey::ACCEPT) {
        // The capture starts with the next update, so the accept key itself is never bound.
        host.playSound(SFX::MENU_MOVE);
        keyRequested = true;
    } else if (key == MenuKey::UP || key == MenuKey::DOWN) {
        moveCursor(key, Input::NUM_ACTIONS);
    } else if (key == MenuKey::LEFT || key == MenuKey::RIGHT) {
        // The other player's keys, on the same line.
        controlsPlayer = (controlsPlayer + 1) % Input::NUM_PLAYERS;
        exchangedAction.reset();
        host.playSound(SFX::MENU_MOVE);
    } else if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        changeState(StartMenuState::CONTROLS_TO_MENU);
    }
}

// A key press binds the key, a pad button press the pad button (by its place on the pad). A key
// without a name and the pads' directions (the stick and d-pad always steer) are refused. An
// action of the same kind that had the key takes the old one, and its line shows it.
bool StartMenu::rebind(const sf::Event& event) {
    const Key action = static_cast<Key>(cursor);
    const bool byPad = event.type != sf::Event::KeyPressed;
    const Rebinding::Outcome outcome =
        byPad ? Rebinding::bindPad(action, event, controlsPlayer)
              : Rebinding::bindKey(action, event.key.code, controlsPlayer);
    refusal = outcome.refusal;
    refusalShownFor = sf::Time::Zero;
    if (outcome.bound) {
        exchangedAction = outcome.exchangedWith;
        exchangedPlayer = outcome.exchangedPlayer;
        exchangeByPad = byPad;
        exchangeShownFor = sf::Time::Zero;
    }
    return outcome.bound;
}

bool StartMenu::cancelsCapture(const sf::Event& event, MenuKey key) const {
    if (key != MenuKey::BACK || event.type != sf::Event::KeyPressed) return false;
    return event.key.code != Input::getDefault(static_cast<Key>(cursor), controlsPlayer);
}

Rebinding::Refusal StartMenu::getRefusal() const {
    if (refusalShownFor.asSeconds() >= TIME_REFUSAL_SHOWN) return Rebinding::Refusal::NONE;
    return refusal;
}

std::optional<Key> StartMenu::getExchangedAction() const {
    if (exchangeShownFor.asSeconds() >= TIME_EXCHANGE_SHOWN) return std::nullopt;
    return exchangedAction;
}

bool StartMenu::isExchangeLit() const {
    return static_cast<int>(exchangeShownFor.asSeconds() / TIME_EXCHANGE_FLASH) % 2 == 0;
}

bool StartMenu::isPadDirection(const sf::Event& event) {
    return event.type == sf::Event::JoystickButtonPressed &&
           Gamepads::directionOfButton(event.joystickButton.button).has_value();
}

void StartMenu::handleSettings(MenuKey key) {
    if (key == MenuKey::UP || key == MenuKey::DOWN) {
        moveCursor(key, SETTINGS_LINES);
    } else if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        changeState(StartMenuState::SETTINGS_TO_MENU);
    } else if (key == MenuKey::LEFT || key == MenuKey::RIGHT) {
        if (cursor == SETTING_RESOLUTION) {
            changeResolution(key);
        } else if (cursor == SETTING_FULLSCREEN || cursor == SETTING_PAUSE_ON_FOCUS_LOSS) {
            toggleSetting(cursor);
        } else {
            changeVolume(cursor, key);
        }
    }
}

// The on-or-off lines: either direction turns them over.
void StartMenu::toggleSetting(int line) {
    host.playSound(SFX::MENU_MOVE);
    if (line == SETTING_FULLSCREEN) {
        host.toggleFullscreen();
    } else {
        Preferences::setPauseOnFocusLoss(!Preferences::isPauseOnFocusLoss());
    }
}

void StartMenu::changeVolume(int line, MenuKey key) {
    host.playSound(SFX::MENU_MOVE);
    const float step = key == MenuKey::RIGHT ? VOLUME_STEP : -VOLUME_STEP;
    float music = Audio::getMusicVolume();
    float sfx = Audio::getSfxVolume();
    float& volume = line == SETTING_MUSIC_VOLUME ? music : sfx;
    volume = std::clamp(volume + step, 0.0f, 1.0f);
    Audio::setVolume(music, sfx);
}

void StartMenu::changeResolution(MenuKey key) {
    const int index = Settings::instance.resolutionIndex;
    if (key == MenuKey::LEFT) {
        if (index <= 0) return;
        Settings::setResolutionIndex(index - 1);
        host.playSound(SFX::SHRINK);
    } else {
        if (index >= NUM_MULTIPLIERS - 1) return;
        const auto next = static_cast<unsigned int>(Settings::ALLOWED_MULTIPLIERS[index + 1]);
        // A window scale is offered only while the native height times the scale fits on the
        // desktop.
        if (static_cast<unsigned int>(NATIVE_HEIGHT) * next > host.getDesktopHeight()) return;
        Settings::setResolutionIndex(index + 1);
        host.playSound(SFX::GROW);
    }
    host.applyResolution();
}

void StartMenu::handleExitQuestion(MenuKey key) {
    if (key == MenuKey::LEFT || key == MenuKey::RIGHT) {
        cursor = key == MenuKey::LEFT ? EXIT_YES : EXIT_NO;
        host.playSound(SFX::MENU_MOVE);
    } else if (key == MenuKey::BACK) {
        host.playSound(SFX::MENU_BACK);
        cursor = EXIT_YES;
        changeState(StartMenuState::TITLE);
    } else if (key == MenuKey::ACCEPT) {
        if (cursor == EXIT_NO) {
            host.playSound(SFX::MENU_BACK);
            changeState(StartMenuState::TITLE);
        } else {
            host.exitGame();
            // Starting the question afresh makes further keys of this frame count for nothing,
            // so the game is left once.
            changeState(StartMenuState::EXIT_QUESTION);
        }
    }
}

void StartMenu::update(const sf::Time& deltaTime) {
    stateTime += deltaTime;
    exchangeShownFor += deltaTime;
    refusalShownFor += deltaTime;
    if (keyRequested) {
        keyRequested = false;
        waitingForKey = true;
    }
    const float t = stateTime.asSeconds();
    switch (menuState) {
        case StartMenuState::FADE_IN:
            if (t > TIME_FADE_TOTAL) {
                changeState(StartMenuState::TITLE);
                replayKeysAhead();
            }
            return;
        case StartMenuState::TITLE:
            waitOnTitle();
            return;
        case StartMenuState::DEMO_FADE_OUT:
            if (t > TIME_FADE_TOTAL && !handedOver) {
                handedOver = true;
                host.startDemo();
            }
            return;
        case StartMenuState::RACE_FADE_OUT:
            launchWhenReady();
            return;
        default:
            break;
    }
    if (menuState == StartMenuState::ONLINE) online.update(deltaTime);
    const StartMenuState next = timedTransition();
    if (next == menuState) return;
    if (menuState == StartMenuState::MENU_TO_CONTROLS ||
        menuState == StartMenuState::CONTROLS_TO_MENU) {
        // A capture still waiting when the panel closed is abandoned.
        keyRequested = false;
        waitingForKey = false;
        controlsPlayer = Input::PLAYER_1;
    }
    // Back on the title, the main menu opens on its own lines again, from the top; a panel
    // closed over a menu leaves it on the line that opened the panel.
    const StartMenuState from = menuState;
    if (next == StartMenuState::TITLE) {
        twoPlayers = false;
        onlineLines = false;
        menuLine = 0;
    }
    changeState(next);
    cursor = 0;
    if (next == StartMenuState::MENU && from != StartMenuState::TITLE_TO_MENU) cursor = menuLine;
    if (from == StartMenuState::ONLINE_TO_MENU) cursor = onlineLine;
    if (next == StartMenuState::CC && from == StartMenuState::CIRCUIT_TO_CC) cursor = ccLine;
    replayKeysAhead();
}

StartMenuState StartMenu::timedTransition() const {
    for (const TimedTransition& transition : TIMED_TRANSITIONS) {
        if (transition.from == menuState) {
            return stateTime.asSeconds() > transition.seconds ? transition.to : menuState;
        }
    }
    return menuState;
}

void StartMenu::waitOnTitle() {
    // The demo runs on the circuit loaded in the background: never before that load has ended,
    // and never once a preview has put another circuit in its place.
    if (stateTime.asSeconds() > TIME_DEMO_WAIT && host.isDemoCircuitLoaded() &&
        !host.isPreviewLoaded() && host.isDemoAvailable()) {
        changeState(StartMenuState::DEMO_FADE_OUT);
    }
}

void StartMenu::launchWhenReady() {
    if (handedOver || stateTime.asSeconds() <= TIME_FADE_TOTAL || !host.isDemoCircuitLoaded()) {
        return;
    }
    handedOver = true;
    if (twoPlayers) {
        host.launchTwoPlayerSeries(raceMode, ccOption, circuit, cup);
    } else {
        host.launchSeries(raceMode, ccOption, circuit, cup);
    }
}
