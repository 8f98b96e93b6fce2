// The title screen's state machine, driven by key sequences through a host that records what
// the menus ask of the game.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "input/input.h"
#include "input/rebinding.h"
#include "menuscript.h"
#include "saved/preferences.h"
#include "saved/settings.h"
#include "startmenuhost.h"
#include "states/startmenu.h"
#include "states/startmenulayout.h"

namespace {

using S = StartMenuState;
using startmenuhost::RecordingHost;
using menuscript::FRAME;
using menuscript::keyPress;
using menuscript::play;

class StartMenuTest : public ::testing::Test {
   protected:
    void SetUp() override {
        Input::resetDefaults();
        Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
        Audio::setVolume(0.5f, 0.5f);
        play(menu, "wait");  // past the fade-in: the title waits for a key
    }
    void TearDown() override {
        Input::resetDefaults();
        Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
        Audio::setVolume(0.5f, 0.5f);
    }

    RecordingHost host;
    StartMenu menu{host};
};

struct NavigationCase {
    const char* name;
    const char* script;
    S state;
    int cursor;
};

const NavigationCase NAVIGATION_CASES[] = {
    {"any menu key opens the main menu", "right wait", S::MENU, 0},
    {"the accelerate key accepts too", "x wait", S::MENU, 0},
    {"down from settings wraps to grand prix",
     "enter wait down down down down down down down down", S::MENU, 0},
    {"up from grand prix goes to settings", "enter wait up", S::MENU, 7},
    {"back from the main menu closes it", "enter wait esc wait", S::TITLE, 0},
    {"back on the title asks with no! highlighted", "esc", S::EXIT_QUESTION, 1},
    {"accept on no! returns to the title", "esc enter", S::TITLE, 1},
    {"back from the exit question returns to the title", "esc esc", S::TITLE, 0},
    {"left and right pick the answers", "esc left right left", S::EXIT_QUESTION, 0},
    {"engine classes wrap upwards", "enter wait enter wait up", S::CC, 2},
    {"engine classes wrap downwards", "enter wait enter wait down down down", S::CC, 0},
    {"back from the engine class returns to the main menu", "enter wait enter wait esc wait",
     S::MENU, 0},
    {"versus goes on to the circuits", "enter wait down enter wait up enter wait", S::CIRCUIT, 0},
    {"circuits wrap upwards to the last cup's last", "enter wait down enter wait enter wait up",
     S::CIRCUIT, StartMenu::CIRCUIT_LINES - 1},
    {"down from a cup's last circuit goes on to the next cup",
     "enter wait down enter wait enter wait down down down down down", S::CIRCUIT, 5},
    {"right and left go to the same line of the next cup and back",
     "enter wait down enter wait enter wait down right right left", S::CIRCUIT, 6},
    {"left from the first cup goes to the last", "enter wait down enter wait enter wait left",
     S::CIRCUIT, 15},
    {"back from the circuits returns to the engine class",
     "enter wait down enter wait enter wait esc wait", S::CC, 0},
    {"controls lines wrap", "enter wait down down down down down down enter wait up",
     S::CONTROLS, Input::NUM_ACTIONS - 1},
    {"settings lines wrap", "enter wait up enter wait up", S::SETTINGS, 4},
    // Each panel closed over a menu leaves it on the line that opened the panel.
    {"back from the controls returns to their line",
     "enter wait down down down down down down enter wait esc wait", S::MENU, 6},
    {"back from the settings returns to their line", "enter wait up enter wait esc wait",
     S::MENU, 7},
    {"back from a class returns to its line",
     "enter wait down enter wait down enter wait esc wait", S::CC, 1},
    {"back from the classes returns to versus",
     "enter wait down enter wait esc wait", S::MENU, 1},
    {"the title opens the main menu at its top again",
     "enter wait down down esc wait enter wait", S::MENU, 0},
    {"time trial goes on to the circuits", "enter wait down down enter wait enter wait",
     S::CIRCUIT, 0},
    {"a time trial starts on the chosen circuit",
     "enter wait down down enter wait enter wait down down enter", S::RACE_FADE_OUT, 2},
    {"a grand prix asks for its cup after its class", "enter wait enter wait enter wait", S::CUP,
     0},
    {"cups wrap upwards", "enter wait enter wait enter wait up", S::CUP, NUM_CUPS - 1},
    {"back from the cups returns to the engine class", "enter wait enter wait enter wait esc wait",
     S::CC, 0},
    {"a grand prix starts on the chosen cup", "enter wait enter wait enter wait down enter",
     S::RACE_FADE_OUT, 1},
    {"keys wait while a panel opens", "enter down down", S::TITLE_TO_MENU, 0},
    // Keys pressed during a panel change count for the panel that comes.
    {"keys pressed while a panel opens count once it is open", "enter down down wait",
     S::MENU, 2},
    {"keys ahead lead on through several panels", "enter down enter down wait wait",
     S::CC, 1},
    {"keys ahead lead on to the cups", "enter enter enter down wait wait wait", S::CUP, 1},
    // The exit question opens in this frame; the accept in the same frame is not an answer.
    {"keys in the frame of a transition are ignored", "esc+enter", S::EXIT_QUESTION, 1},
};

TEST_F(StartMenuTest, KeySequencesLeadThroughTheMenus) {
    for (const NavigationCase& c : NAVIGATION_CASES) {
        SCOPED_TRACE(c.name);
        RecordingHost caseHost;
        StartMenu caseMenu(caseHost);
        play(caseMenu, std::string("wait ") + c.script);
        EXPECT_EQ(caseMenu.getState(), c.state);
        EXPECT_EQ(caseMenu.getCursor(), c.cursor);
        EXPECT_EQ(caseHost.exits, 0);
    }
}

TEST_F(StartMenuTest, EveryMenuKeySoundsAndTransitionsLastBothPanelsTimes) {
    play(menu, "enter");
    EXPECT_EQ(host.sounds, std::vector<SFX>{SFX::MENU_MOVE});
    // The main panel opens in 0.25 s; the change happens on the first update past it.
    for (int i = 0; i < 14; i++) menu.update(FRAME);
    EXPECT_EQ(menu.getState(), S::TITLE_TO_MENU);
    menu.update(FRAME);
    EXPECT_EQ(menu.getState(), S::MENU);

    menu.update(FRAME);  // keys in the frame right after the change would be ignored
    play(menu, "down down down down down down");
    play(menu, "enter");  // controls
    EXPECT_EQ(host.count(SFX::MENU_SELECTION), 1);
    EXPECT_EQ(host.count(SFX::MENU_MOVE), 7);
    EXPECT_EQ(menu.getState(), S::MENU_TO_CONTROLS);
    menu.update(sf::seconds(0.73f));
    EXPECT_EQ(menu.getState(), S::MENU_TO_CONTROLS);  // 0.25 s closing plus 0.5 s opening
    menu.update(sf::seconds(0.02f));
    EXPECT_EQ(menu.getState(), S::CONTROLS);
    menu.update(FRAME);
    play(menu, "esc");
    EXPECT_EQ(host.count(SFX::MENU_BACK), 1);
    EXPECT_EQ(menu.getState(), S::CONTROLS_TO_MENU);
}

TEST_F(StartMenuTest, AKeyRightAfterATimedTransitionIsIgnored) {
    play(menu, "enter");
    while (menu.getState() != S::MENU) menu.update(FRAME);
    // The next frame's events come before its update: the menu has been open for no time.
    menu.handleEvent(keyPress(sf::Keyboard::Down));
    EXPECT_EQ(menu.getCursor(), 0);
    menu.update(FRAME);
    menu.handleEvent(keyPress(sf::Keyboard::Down));
    EXPECT_EQ(menu.getCursor(), 1);
}

TEST_F(StartMenuTest, AGrandPrixLaunchesTheChosenCupOnceTheBackgroundLoadHasEnded) {
    host.demoCircuitLoaded = false;
    play(menu, "enter wait enter wait down enter wait up enter wait wait");
    EXPECT_EQ(menu.getState(), S::RACE_FADE_OUT);
    EXPECT_TRUE(host.launches.empty());
    EXPECT_TRUE(host.previews.empty());

    host.demoCircuitLoaded = true;
    play(menu, "wait");
    ASSERT_EQ(host.launches.size(), 1u);
    EXPECT_EQ(host.launches[0].raceMode, RaceMode::GRAND_PRIX);
    EXPECT_EQ(host.launches[0].ccOption, CCOption::CC_100);
    EXPECT_EQ(host.launches[0].cup, RaceCup::COMET_CUP);
    play(menu, "wait enter");
    EXPECT_EQ(host.launches.size(), 1u);  // launched once, whatever comes after
}

TEST_F(StartMenuTest, VersusShowsThePreviewOfEachCircuitMovedToAndLaunchesTheChosenOne) {
    // Versus at 150 cc: circuit 0's preview with the first line highlighted.
    play(menu, "enter wait down enter wait up enter");
    EXPECT_EQ(host.previews, std::vector<RaceCircuit>{RaceCircuit::MAPLE_MEADOWS_1});
    play(menu, "wait");
    EXPECT_EQ(menu.getState(), S::CIRCUIT);
    EXPECT_EQ(menu.getCursor(), 0);

    // Through the first cup, back round to the last cup's last circuit, then a cup back.
    play(menu, "down down up up up left");
    EXPECT_EQ(host.previews,
              (std::vector<RaceCircuit>{RaceCircuit::MAPLE_MEADOWS_1, RaceCircuit::FENNICK_CIRCUIT_1,
                                        RaceCircuit::SAFFRON_DUNES_1, RaceCircuit::FENNICK_CIRCUIT_1,
                                        RaceCircuit::MAPLE_MEADOWS_1, RaceCircuit::STARLIGHT_WAY,
                                        RaceCircuit::GRUMAK_CASTLE_2}));
    play(menu, "up enter wait");
    ASSERT_EQ(host.launches.size(), 1u);
    EXPECT_EQ(host.launches[0].raceMode, RaceMode::VERSUS);
    EXPECT_EQ(host.launches[0].ccOption, CCOption::CC_150);
    EXPECT_EQ(host.launches[0].circuit, RaceCircuit::GRUMAK_CASTLE_1);
}

TEST_F(StartMenuTest, ATimeTrialLaunchesOnTheChosenCircuitAtTheChosenClass) {
    // Time trial at 50 cc on the third circuit, its preview shown.
    play(menu, "enter wait down down enter wait enter wait down down enter wait");
    EXPECT_EQ(host.previews.back(), RaceCircuit::SAFFRON_DUNES_1);
    EXPECT_TRUE(StartMenuLayout::showsPreview(menu.getState(), menu.getRaceMode()));
    ASSERT_EQ(host.launches.size(), 1u);
    EXPECT_EQ(host.launches[0].raceMode, RaceMode::TIME_TRIAL);
    EXPECT_EQ(host.launches[0].ccOption, CCOption::CC_50);
    EXPECT_EQ(host.launches[0].circuit, RaceCircuit::SAFFRON_DUNES_1);
}

TEST_F(StartMenuTest, TheDemoStartsAfterTenIdleSecondsAndAFadeButNeverAfterAPreview) {
    // The background load has not finished: the title waits for it.
    host.demoCircuitLoaded = false;
    play(menu, "idle");
    EXPECT_EQ(menu.getState(), S::TITLE);
    host.demoCircuitLoaded = true;
    play(menu, "enter wait esc wait");
    ASSERT_EQ(menu.getState(), S::TITLE);
    float waited = menu.getStateSeconds();
    while (menu.getState() == S::TITLE && waited < 20.0f) {
        menu.update(FRAME);
        waited += FRAME.asSeconds();
    }
    EXPECT_EQ(menu.getState(), S::DEMO_FADE_OUT);
    EXPECT_GT(waited, 10.0f);
    EXPECT_LT(waited, 10.05f);
    // A further half second of fading to black, then the hand-over, once.
    play(menu, "enter esc");
    EXPECT_EQ(host.demosStarted, 0);
    play(menu, "wait wait");
    EXPECT_EQ(host.demosStarted, 1);
    EXPECT_EQ(menu.getState(), S::DEMO_FADE_OUT);

    // After a preview has replaced the demo circuit, the title never hands over to the demo.
    RecordingHost previewHost;
    StartMenu previewMenu(previewHost);
    play(previewMenu, "wait enter wait down enter wait enter wait esc wait esc wait esc wait");
    ASSERT_EQ(previewMenu.getState(), S::TITLE);
    ASSERT_FALSE(previewHost.previews.empty());
    play(previewMenu, "idle idle");
    EXPECT_EQ(previewMenu.getState(), S::TITLE);
    EXPECT_EQ(previewHost.demosStarted, 0);
}

TEST_F(StartMenuTest, KeysOnTheTitleRestartTheIdleTime) {
    for (int i = 0; i < 9; i++) play(menu, "wait");
    play(menu, "esc esc");  // the exit question and back: the title starts over
    for (int i = 0; i < 9; i++) play(menu, "wait");
    EXPECT_EQ(menu.getState(), S::TITLE);
    play(menu, "wait wait");
    EXPECT_EQ(menu.getState(), S::DEMO_FADE_OUT);
}

TEST_F(StartMenuTest, APadMovesThroughTheMenusAsTheKeysDo) {
    const auto padPress = [](unsigned int button) {
        sf::Event event;
        event.type = sf::Event::JoystickButtonPressed;
        event.joystickButton = {0, button};
        return event;
    };
    const unsigned int down =
        Gamepads::DIRECTION_BUTTON + static_cast<unsigned int>(PadDirection::DOWN);
    const unsigned int accept = 0;  // the lower face button
    menu.handleEvent(padPress(accept));
    play(menu, "wait");
    ASSERT_EQ(menu.getState(), S::MENU);
    menu.handleEvent(padPress(down));
    EXPECT_EQ(menu.getCursor(), 1);
    menu.handleEvent(padPress(accept));
    EXPECT_EQ(menu.getState(), S::MENU_TO_CC);
    // Releases and other events are not presses.
    sf::Event release = padPress(accept);
    release.type = sf::Event::JoystickButtonReleased;
    play(menu, "wait");
    menu.handleEvent(release);
    EXPECT_EQ(menu.getState(), S::CC);
}

TEST_F(StartMenuTest, YesLeavesTheGameOnceEvenWithMoreKeysInTheSameFrame) {
    play(menu, "esc left enter+enter+enter");
    EXPECT_EQ(host.exits, 1);
}

TEST_F(StartMenuTest, VolumesStepByFiveHundredthsWithinTheirLimits) {
    Audio::setVolume(0.95f, 0.0f);
    play(menu, "enter wait up enter wait");  // settings, on the music volume
    play(menu, "right right");
    EXPECT_FLOAT_EQ(Audio::getMusicVolume(), 1.0f);
    play(menu, "down left");
    EXPECT_FLOAT_EQ(Audio::getSfxVolume(), 0.0f);
    play(menu, "right right left");
    EXPECT_NEAR(Audio::getSfxVolume(), 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(Audio::getMusicVolume(), 1.0f);
    EXPECT_EQ(host.count(SFX::MENU_MOVE), 2 + 6 + 1);  // getting there, changes, a line down
}

TEST_F(StartMenuTest, TheWindowScaleIsRefusedAboveTheDesktopHeight) {
    // A desktop 1080 pixels high takes 4 (896 pixels) but not 5 (1120 pixels).
    play(menu, "enter wait up enter wait up up up");  // settings, on the window scale
    play(menu, "right");
    EXPECT_EQ(Settings::instance.resolutionMultiplier, 4);
    EXPECT_EQ(Settings::instance.resolutionIndex, 3);
    play(menu, "right");
    EXPECT_EQ(Settings::instance.resolutionMultiplier, 4);
    EXPECT_EQ(host.count(SFX::GROW), 1);  // a refused step makes no sound
    EXPECT_EQ(host.resolutionChanges, 1);

    play(menu, "left left left left");
    EXPECT_EQ(Settings::instance.resolutionMultiplier, 1);
    EXPECT_EQ(host.count(SFX::SHRINK), 3);  // nothing below the smallest scale
    EXPECT_EQ(host.resolutionChanges, 4);

    // On a large desktop the scale goes up to 8; 7 is never offered.
    host.desktopHeight = 2000;
    Settings::setResolutionIndex(5);
    play(menu, "right right");
    EXPECT_EQ(Settings::instance.resolutionMultiplier, 8);
    EXPECT_EQ(Settings::instance.resolutionIndex, 6);
}

TEST_F(StartMenuTest, AKeyWithoutANameIsNeverBoundAndANamedOneIs) {
    play(menu, "enter wait down down down down down down enter wait down");  // controls, on "brake"
    menu.handleEvent(keyPress(sf::Keyboard::Enter));
    EXPECT_FALSE(menu.isWaitingForKey());  // the capture starts with the next update
    menu.update(FRAME);
    EXPECT_TRUE(menu.isWaitingForKey());
    play(menu, "comma");
    EXPECT_TRUE(menu.isWaitingForKey());
    EXPECT_EQ(Input::get(Key::BRAKE), sf::Keyboard::Z);
    play(menu, "space");
    EXPECT_FALSE(menu.isWaitingForKey());
    EXPECT_EQ(Input::get(Key::BRAKE), sf::Keyboard::Space);
    EXPECT_EQ(host.count(SFX::MENU_SELECTION), 2);  // the controls line and the new key

    // A capture ends only with a named key: the keys that move or leave get bound too.
    play(menu, "enter down");
    EXPECT_EQ(Input::get(Key::BRAKE), sf::Keyboard::Down);
    EXPECT_EQ(menu.getCursor(), 1);
    // An unnamed key during a capture still counts as a menu key when it is bound to one.
    Input::set(Key::MENU_DOWN, sf::Keyboard::Comma);
    play(menu, "enter comma");
    EXPECT_TRUE(menu.isWaitingForKey());
    EXPECT_EQ(menu.getCursor(), 2);
}

// Opens the capture on the controls line of the action (from the title) and presses the key.
void bindOnTheControlsLine(StartMenu& menu, Key action, sf::Keyboard::Key key) {
    play(menu, "enter wait down down down down down down enter wait");
    for (int line = 0; line < static_cast<int>(action); line++) play(menu, "down");
    play(menu, "enter");
    menu.handleEvent(keyPress(key));
    menu.update(FRAME);
}

TEST_F(StartMenuTest, AKeyOfAnotherActionOfTheSameKindIsExchangedForTheOldOne) {
    const struct {
        const char* name;
        Key action;
        sf::Keyboard::Key key;
        std::optional<Key> exchangedWith;
        sf::Keyboard::Key oldKey;  // which that action takes
    } cases[] = {
        {"accelerate on item back's key", Key::ACCELERATE, sf::Keyboard::Down, Key::ITEM_BACK,
         sf::Keyboard::X},
        {"pause on turn left's key", Key::PAUSE, sf::Keyboard::Left, Key::TURN_LEFT,
         sf::Keyboard::Escape},
        {"menu up on accept's key", Key::MENU_UP, sf::Keyboard::Enter, Key::ACCEPT,
         sf::Keyboard::Up},
        // A race action and a menu action may share a key, as the defaults do.
        {"brake on accept's key", Key::BRAKE, sf::Keyboard::Enter, std::nullopt,
         sf::Keyboard::Unknown},
        {"accelerate on its own key", Key::ACCELERATE, sf::Keyboard::X, std::nullopt,
         sf::Keyboard::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input::resetDefaults();
        StartMenu fresh{host};
        play(fresh, "wait");
        bindOnTheControlsLine(fresh, c.action, c.key);
        EXPECT_EQ(Input::get(c.action), c.key);
        EXPECT_EQ(fresh.getExchangedAction(), c.exchangedWith);
        if (c.exchangedWith) {
            EXPECT_EQ(Input::get(*c.exchangedWith), c.oldKey);
        }
        // One key for each action of a kind, as before.
        for (int a = 0; a < Input::NUM_ACTIONS; a++) {
            for (int b = a + 1; b < Input::NUM_ACTIONS; b++) {
                const Key first = static_cast<Key>(a), second = static_cast<Key>(b);
                if (Rebinding::sameKind(first, second)) {
                    EXPECT_NE(Input::get(first), Input::get(second)) << a << " and " << b;
                }
            }
        }
    }
}

TEST_F(StartMenuTest, TwoPlayersOpensGrandPrixAndVersusForTwoAndBackReturnsToIt) {
    play(menu, "enter wait down down down enter");
    ASSERT_EQ(menu.getState(), S::MENU);
    EXPECT_TRUE(menu.isTwoPlayers());
    EXPECT_EQ(menu.getCursor(), 0);
    play(menu, "down down");  // two lines: wraps
    EXPECT_EQ(menu.getCursor(), 0);
    play(menu, "esc");
    EXPECT_FALSE(menu.isTwoPlayers());
    EXPECT_EQ(menu.getState(), S::MENU);
    EXPECT_EQ(menu.getCursor(), StartMenu::MENU_TWO_PLAYERS);
    // Versus for two, at 100 cc on the second circuit.
    play(menu, "enter down enter wait down enter wait down enter wait wait wait");
    EXPECT_TRUE(host.launches.empty());
    ASSERT_EQ(host.twoPlayerLaunches.size(), 1u);
    EXPECT_EQ(host.twoPlayerLaunches[0].raceMode, RaceMode::VERSUS);
    EXPECT_EQ(host.twoPlayerLaunches[0].ccOption, CCOption::CC_100);
    EXPECT_EQ(host.twoPlayerLaunches[0].circuit, RaceCircuit::FENNICK_CIRCUIT_1);
}

TEST_F(StartMenuTest, AOnePlayerSeriesIsLaunchedForOneAfterTheTwoPlayerLinesWereLeft) {
    play(menu,
         "enter wait down down down enter esc up up up enter wait enter wait enter wait wait wait");
    EXPECT_TRUE(host.twoPlayerLaunches.empty());
    ASSERT_EQ(host.launches.size(), 1u);
    EXPECT_EQ(host.launches[0].raceMode, RaceMode::GRAND_PRIX);
}

TEST_F(StartMenuTest, LeftAndRightTurnTheControlsPanelToTheOtherPlayersKeys) {
    play(menu, "wait enter wait down down down down down down enter wait");
    ASSERT_EQ(menu.getState(), S::CONTROLS);
    EXPECT_EQ(menu.getControlsPlayer(), Input::PLAYER_1);
    play(menu, "right down");
    EXPECT_EQ(menu.getControlsPlayer(), Input::PLAYER_2);
    EXPECT_EQ(menu.getCursor(), 1);  // the line stays where it was
    // Player 2's brake takes player 1's brake key, which takes player 2's old one.
    play(menu, "enter");
    menu.handleEvent(keyPress(sf::Keyboard::Z));
    menu.update(FRAME);
    EXPECT_EQ(Input::get(Key::BRAKE, Input::PLAYER_2), sf::Keyboard::Z);
    EXPECT_EQ(Input::get(Key::BRAKE, Input::PLAYER_1), sf::Keyboard::J);
    EXPECT_EQ(menu.getExchangedAction(), Key::BRAKE);
    EXPECT_EQ(menu.getExchangedPlayer(), Input::PLAYER_1);
    play(menu, "left");
    EXPECT_EQ(menu.getControlsPlayer(), Input::PLAYER_1);
    // The panel opens on player 1's keys again (the main menu back on the controls line).
    play(menu, "right esc wait enter wait");
    ASSERT_EQ(menu.getState(), S::CONTROLS);
    EXPECT_EQ(menu.getControlsPlayer(), Input::PLAYER_1);
}

TEST_F(StartMenuTest, TheExchangedLineFlashesForTwoSecondsOnlyInTheControlsPanel) {
    bindOnTheControlsLine(menu, Key::ACCELERATE, sf::Keyboard::Down);
    ASSERT_EQ(menu.getExchangedAction(), Key::ITEM_BACK);
    EXPECT_FALSE(menu.isExchangeByPad());
    std::vector<bool> lit;
    while (menu.getExchangedAction()) {
        lit.push_back(menu.isExchangeLit());
        menu.update(FRAME);
    }
    EXPECT_NEAR(static_cast<float>(lit.size()) * FRAME.asSeconds(), StartMenu::TIME_EXCHANGE_SHOWN,
                2 * FRAME.asSeconds());
    EXPECT_TRUE(lit.front());
    EXPECT_FALSE(lit[static_cast<std::size_t>(StartMenu::TIME_EXCHANGE_FLASH / FRAME.asSeconds()) + 1]);
    // The next exchange shows the new line; leaving the panel ends it.
    play(menu, "enter");
    menu.handleEvent(keyPress(sf::Keyboard::Z));  // brake's key, for accelerate again
    menu.update(FRAME);
    EXPECT_EQ(menu.getExchangedAction(), Key::BRAKE);
    EXPECT_EQ(Input::get(Key::BRAKE), sf::Keyboard::Down);
    play(menu, "esc");
    EXPECT_FALSE(menu.getExchangedAction());
}

// The menu's cancel key gives a capture up (whatever key it is, even one the capture would
// refuse), and then closes the panel; on the lines whose own default it is (pause and cancel,
// on Escape from the start) it is taken, so that the player can always have them back.
TEST_F(StartMenuTest, TheCancelKeyGivesACaptureUpUnlessItIsTheLinesOwnDefault) {
    Input::set(Key::CANCEL, sf::Keyboard::Comma);  // a key the capture refuses
    play(menu, "enter wait down down down down down down enter wait enter");
    ASSERT_TRUE(menu.isWaitingForKey());
    play(menu, "comma");
    EXPECT_FALSE(menu.isWaitingForKey());
    EXPECT_EQ(menu.getState(), S::CONTROLS);
    EXPECT_EQ(Input::get(Key::ACCELERATE), sf::Keyboard::X);
    play(menu, "comma wait");
    EXPECT_EQ(menu.getState(), S::MENU);

    Input::resetDefaults();
    StartMenu fresh{host};
    play(fresh, "wait");
    bindOnTheControlsLine(fresh, Key::PAUSE, sf::Keyboard::P);
    ASSERT_EQ(Input::get(Key::PAUSE), sf::Keyboard::P);
    play(fresh, "enter esc");  // pause's own default key: taken again
    EXPECT_FALSE(fresh.isWaitingForKey());
    EXPECT_EQ(Input::get(Key::PAUSE), sf::Keyboard::Escape);
    play(fresh, "down enter esc");  // accept's line: Escape gives the capture up
    EXPECT_FALSE(fresh.isWaitingForKey());
    EXPECT_EQ(Input::get(Key::ACCEPT), sf::Keyboard::Enter);
    EXPECT_EQ(fresh.getState(), S::CONTROLS);
}

// A refused key says why, for a while, and leaves the capture open.
TEST_F(StartMenuTest, ARefusedKeySaysWhy) {
    using R = Rebinding::Refusal;
    const struct {
        const char* name;
        Key action;
        sf::Keyboard::Key key;
        R refusal;
    } cases[] = {
        {"a key without a name", Key::BRAKE, sf::Keyboard::Comma, R::NO_NAME},
        {"the full-screen key", Key::BRAKE, sf::Keyboard::F11, R::FULL_SCREEN_KEY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input::resetDefaults();
        StartMenu fresh{host};
        play(fresh, "wait");
        bindOnTheControlsLine(fresh, c.action, c.key);
        EXPECT_TRUE(fresh.isWaitingForKey());
        EXPECT_EQ(fresh.getRefusal(), c.refusal);
        fresh.update(sf::seconds(StartMenu::TIME_REFUSAL_SHOWN));
        EXPECT_EQ(fresh.getRefusal(), R::NONE) << "said for a while";
    }
}

// A key held since a panel change began (the one that started it, repeating) is not counted
// for the panel that comes; let go and pressed again, it is.
TEST_F(StartMenuTest, AKeyHeldSinceThePanelChangeBeganWaitsToBeLetGo) {
    Input::TestKeyboard keyboard;
    keyboard.heldKeys.insert(sf::Keyboard::Enter);
    Input::useTestKeyboard(keyboard);
    play(menu, "enter");  // the main menu opens, Enter held on
    play(menu, "enter enter wait");
    EXPECT_EQ(menu.getState(), S::MENU) << "the repeats belong to the title";
    play(menu, "enter wait");
    EXPECT_EQ(menu.getState(), S::CC) << "pressed again in the menu";
    play(menu, "enter");  // grand prix: the fade to the series, Enter still held
    sf::Event release = keyPress(sf::Keyboard::Enter);
    release.type = sf::Event::KeyReleased;
    menu.handleEvent(keyPress(sf::Keyboard::Enter));
    menu.handleEvent(release);
    menu.handleEvent(keyPress(sf::Keyboard::Enter));
    menu.handleEvent(keyPress(sf::Keyboard::Right));
    const std::vector<sf::Event> ahead = menu.takeKeysAhead();
    ASSERT_EQ(ahead.size(), 2u) << "for the driver selection: after the release, and Right";
    EXPECT_EQ(ahead[0].key.code, sf::Keyboard::Enter);
    EXPECT_EQ(ahead[1].key.code, sf::Keyboard::Right);
    Input::useRealKeyboard();
}

// Settings turn full screen and the pause on focus loss on and off.
TEST_F(StartMenuTest, SettingsTurnFullScreenAndThePauseOnFocusLossOverAndOver) {
    const bool pauseOnFocusLoss = Preferences::isPauseOnFocusLoss();
    play(menu, "enter wait up enter wait up up");  // settings, on full screen
    play(menu, "right left");
    EXPECT_EQ(host.fullscreenToggles, 2);
    play(menu, "down right");
    EXPECT_EQ(Preferences::isPauseOnFocusLoss(), !pauseOnFocusLoss);
    play(menu, "left");
    EXPECT_EQ(Preferences::isPauseOnFocusLoss(), pauseOnFocusLoss);
    EXPECT_EQ(host.fullscreenToggles, 2);
}

}  // namespace

namespace {

// A pad's presses as the game loop hands them to the title: each window event through the input
// layer's translation, with simulated pads in place of real ones.
class StartMenuPadTest : public StartMenuTest {
   protected:
    static constexpr unsigned int PAD = 1;

    void SetUp() override {
        StartMenuTest::SetUp();
        Input::useTestKeyboard(Input::TestKeyboard{});  // focused, nothing held
        pads[PAD].connected = true;
        pads[PAD].vendorId = PadLayout::SONY_VENDOR;  // numbers its upper face buttons its own way
        Input::useTestPads(pads);
        send(connectEvent(sf::Event::JoystickConnected));
    }
    void TearDown() override {
        send(connectEvent(sf::Event::JoystickDisconnected));
        Input::useRealPads();
        Input::useRealKeyboard();
        StartMenuTest::TearDown();
    }

    static sf::Event connectEvent(sf::Event::EventType type) {
        sf::Event event{};
        event.type = type;
        event.joystickConnect = {PAD};
        return event;
    }
    void send(const sf::Event& event) {
        for (const sf::Event& translated : Input::translate(event)) menu.handleEvent(translated);
    }
    void pressButton(unsigned int number) {
        sf::Event event{};
        event.type = sf::Event::JoystickButtonPressed;
        event.joystickButton = {PAD, number};
        send(event);
        event.type = sf::Event::JoystickButtonReleased;
        send(event);
        menu.update(FRAME);
    }
    void pushStickDown() {
        for (const float position : {100.0f, 0.0f}) {
            sf::Event event{};
            event.type = sf::Event::JoystickMoved;
            event.joystickMove = {PAD, sf::Joystick::Y, position};
            send(event);
        }
        menu.update(FRAME);
    }
    // Opens the capture on the controls line of `action`.
    void startCapture(Key action) {
        play(menu, "enter wait down down down down down down enter wait");
        ASSERT_EQ(menu.getState(), S::CONTROLS);
        for (int line = 0; line < static_cast<int>(action); line++) play(menu, "down");
        play(menu, "enter");
        ASSERT_TRUE(menu.isWaitingForKey());
    }

    Gamepads::TestPads pads{};
};

constexpr unsigned int SONY_SQUARE = 3;  // the west face button on that pad
constexpr unsigned int SONY_CIRCLE = 1;  // east, the pads' cancel
constexpr unsigned int SONY_CROSS = 0;   // south, the pads' accept

TEST_F(StartMenuPadTest, APadButtonPressedDuringACaptureIsBoundByItsPlaceAndTheKeyStays) {
    startCapture(Key::BRAKE);
    pressButton(SONY_SQUARE);
    EXPECT_FALSE(menu.isWaitingForKey());
    EXPECT_EQ(Input::getPad(Key::BRAKE), PadButton::WEST);
    EXPECT_EQ(Input::get(Key::BRAKE), sf::Keyboard::Z);
    EXPECT_EQ(host.count(SFX::MENU_SELECTION), 2);  // the controls line and the new button

    // The pads' cancel button is bound like any other during a capture: the menu stays.
    play(menu, "down enter");
    pressButton(SONY_CIRCLE);
    EXPECT_EQ(menu.getState(), S::CONTROLS);
    EXPECT_FALSE(menu.isWaitingForKey());
    EXPECT_EQ(Input::getPad(static_cast<Key>(menu.getCursor())), PadButton::EAST);
    // Outside a capture the same button is the pad's cancel again.
    pressButton(SONY_CIRCLE);
    EXPECT_EQ(menu.getState(), S::CONTROLS_TO_MENU);
}

TEST_F(StartMenuPadTest, APadButtonOfAnotherRaceActionIsExchangedUnlessTheOldOneIsTheStick) {
    startCapture(Key::DRIFT);
    pressButton(SONY_CIRCLE);  // east: item front's button
    EXPECT_EQ(Input::getPad(Key::DRIFT), PadButton::EAST);
    EXPECT_EQ(Input::getPad(Key::ITEM_FRONT), Input::getDefaultPad(Key::DRIFT));
    EXPECT_EQ(menu.getExchangedAction(), Key::ITEM_FRONT);
    EXPECT_TRUE(menu.isExchangeByPad());
    EXPECT_EQ(Input::getPad(Key::CANCEL), PadButton::EAST) << "a menu action keeps it";

    // Turning has no button of its own (the stick turns): accelerate keeps its button too
    // rather than be left without one.
    play(menu, "wait esc wait esc wait");  // back on the title
    startCapture(Key::TURN_LEFT);
    pressButton(SONY_CROSS);
    EXPECT_EQ(Input::getPad(Key::TURN_LEFT), PadButton::SOUTH);
    EXPECT_EQ(Input::getPad(Key::ACCELERATE), PadButton::SOUTH);
    EXPECT_FALSE(menu.getExchangedAction());
}

TEST_F(StartMenuPadTest, TheStickGivesACaptureUpWithoutBindingOrMoving) {
    const sf::Keyboard::Key key = Input::get(Key::DRIFT);
    startCapture(Key::DRIFT);
    const int line = menu.getCursor();
    pushStickDown();
    EXPECT_FALSE(menu.isWaitingForKey());
    EXPECT_EQ(menu.getCursor(), line);
    EXPECT_EQ(Input::getPad(Key::DRIFT), Input::getDefaultPad(Key::DRIFT));
    EXPECT_EQ(Input::get(Key::DRIFT), key);
    EXPECT_EQ(host.count(SFX::MENU_BACK), 1);
    // Outside a capture the stick moves through the lines again.
    pushStickDown();
    EXPECT_EQ(menu.getCursor(), line + 1);
}


TEST_F(StartMenuTest, TheReplaysLineOpensTheListAndTheMenuStaysOnIt) {
    play(menu, "enter wait down down down down down enter");
    EXPECT_EQ(host.replaysOpened, 1);
    EXPECT_EQ(host.count(SFX::MENU_SELECTION), 1);
    // Back from the list, the main menu is as it was left.
    EXPECT_EQ(menu.getState(), S::MENU);
    EXPECT_EQ(menu.getCursor(), StartMenu::MENU_REPLAYS);
    EXPECT_TRUE(host.launches.empty());
}

}  // namespace
