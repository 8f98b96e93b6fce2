// Key bindings from the settings file that would lock the player in are refused: the actions
// involved take their default keys, one line says so, and the title's menus can then always go
// back and reach the exit question and its "yes".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audiotestsupport.h"
#include "input/bindingcheck.h"
#include "input/input.h"
#include "menuscript.h"
#include "saved/settings.h"
#include "states/startmenu.h"

namespace {

namespace fs = std::filesystem;

// The title's ties to the game, doing nothing but counting the way out.
class ExitCountingHost : public StartMenu::Host {
   public:
    void playSound(SFX) override {}
    void loadPreview(RaceCircuit) override {}
    bool isPreviewLoaded() const override { return false; }
    bool isDemoCircuitLoaded() const override { return true; }
    bool isDemoAvailable() const override { return false; }
    void startDemo() override {}
    void launchSeries(RaceMode, CCOption, RaceCircuit, RaceCup) override { launches++; }
    void launchTwoPlayerSeries(RaceMode, CCOption, RaceCircuit, RaceCup) override { launches++; }
    void openReplays() override {}
    void startOnline(const OnlineMenu::Request&) override { launches++; }
    void exitGame() override { exits++; }
    void applyResolution() override {}
    void toggleFullscreen() override {}
    unsigned int getDesktopHeight() const override { return 1080; }

    int exits = 0;
    int launches = 0;
};

void press(StartMenu& menu, Key action) {
    menu.handleEvent(menuscript::keyPress(Input::get(action)));
    menu.update(menuscript::FRAME);
}

// From the title, with the keys bound now: back to the exit question, left to "yes", accept.
int exitsFromTheTitle() {
    ExitCountingHost host;
    StartMenu menu(host);
    menuscript::play(menu, "wait");
    press(menu, Key::CANCEL);
    EXPECT_EQ(menu.getState(), StartMenuState::EXIT_QUESTION) << "no way back from the title";
    press(menu, Key::MENU_LEFT);
    press(menu, Key::ACCEPT);
    return host.exits;
}

class BindingCheckTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir = audiotest::makeTempDir("bindings");
        Settings::setFilePath((dir / Settings::FILE_NAME).string());
        Input::resetDefaults();
        Audio::setVolume(0.5f, 0.5f);
    }
    void TearDown() override {
        Settings::setFilePath(Settings::FILE_NAME);
        Input::resetDefaults();
        fs::remove_all(dir);
    }

    // Loads a settings file of these bindings ("action=key code" lines) and returns what was
    // written on the error stream.
    std::string loadBindings(const std::string& lines) const {
        std::ofstream(dir / Settings::FILE_NAME) << Settings::HEADER << "\n" << lines;
        testing::internal::CaptureStderr();
        Settings::tryLoadSettings();
        return testing::internal::GetCapturedStderr();
    }

    fs::path dir;
};

std::string allOnOneKey(sf::Keyboard::Key key) {
    std::string lines;
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        lines += std::to_string(action) + "=" + std::to_string(static_cast<int>(key)) + "\n";
    }
    return lines;
}

std::string line(Key action, sf::Keyboard::Key key) {
    return std::to_string(static_cast<int>(action)) + "=" + std::to_string(static_cast<int>(key)) +
           "\n";
}

TEST_F(BindingCheckTest, BindingsThatLockTheGameAreRefusedForTheActionsInvolved) {
    using K = sf::Keyboard;
    const struct {
        const char* what;
        std::string lines;
        std::string clashes;       // as the message gives them
        std::vector<Key> reset;    // put back on their default keys
    } cases[] = {
        {"accelerate on the pause key", line(Key::ACCELERATE, K::Escape),
         "pause and accelerate both on escape", {Key::ACCELERATE}},
        {"cancel on the accept key", line(Key::CANCEL, K::Enter), "cancel and accept both on enter",
         {Key::CANCEL}},
        {"left and right on one key", line(Key::MENU_LEFT, K::A) + line(Key::MENU_RIGHT, K::A),
         "menu right and menu left both on a", {Key::MENU_LEFT, Key::MENU_RIGHT}},
        {"accept on the full-screen key", line(Key::ACCEPT, K::F11),
         "accept on f11, the full-screen key", {Key::ACCEPT}},
        {"a way back on a direction", line(Key::CANCEL, K::Up), "menu up and cancel both on up",
         {Key::CANCEL}},
        // Mending one clash makes the next: accept goes back to enter, where menu left now is.
        {"a mend that clashes again", line(Key::ACCEPT, K::Escape) + line(Key::MENU_LEFT, K::Enter),
         "cancel and accept both on escape", {Key::ACCEPT, Key::MENU_LEFT}},
        {"every action on one key", allOnOneKey(K::Escape), "cancel and accept both on escape",
         {Key::ACCELERATE, Key::BRAKE, Key::DRIFT, Key::TURN_LEFT, Key::TURN_RIGHT, Key::ACCEPT,
          Key::MENU_UP, Key::MENU_DOWN, Key::MENU_LEFT, Key::MENU_RIGHT, Key::RESCUE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Input::resetDefaults();
        const std::string reported = loadBindings(c.lines);
        EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
        EXPECT_NE(reported.find("key bindings refused, they would lock the game (" + c.clashes),
                  std::string::npos)
            << reported;
        std::vector<std::string> names;
        for (const Key action : c.reset) names.push_back(Input::getActionName(action));
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        EXPECT_NE(reported.find("default keys for " + list + "\n"), std::string::npos) << reported;
        for (const Key action : c.reset) {
            EXPECT_EQ(Input::get(action), Input::getDefault(action)) << Input::getActionName(action);
        }
        BindingCheck::Bindings now{};
        for (int action = 0; action < Input::NUM_ACTIONS; action++) {
            now[action] = Input::get(static_cast<Key>(action));
        }
        EXPECT_TRUE(BindingCheck::clashes(now).empty());
        EXPECT_EQ(exitsFromTheTitle(), 1);
    }
}

// Shared keys that lock nothing stay as the player chose them, and the title's menus read a
// menu key as its menu action before the accelerate key's second meaning of accept.
TEST_F(BindingCheckTest, SharedKeysThatLockNothingAreKept) {
    using K = sf::Keyboard;
    const struct {
        const char* what;
        std::string lines;
        std::vector<std::pair<Key, sf::Keyboard::Key>> kept;
    } cases[] = {
        {"the defaults' own sharing", "", {{Key::PAUSE, K::Escape}, {Key::CANCEL, K::Escape}}},
        {"accelerate on up, as many players like", line(Key::ACCELERATE, K::Up),
         {{Key::ACCELERATE, K::Up}, {Key::MENU_UP, K::Up}}},
        {"accelerate on the cancel key, pause elsewhere",
         line(Key::ACCELERATE, K::Escape) + line(Key::PAUSE, K::P),
         {{Key::ACCELERATE, K::Escape}, {Key::CANCEL, K::Escape}}},
        {"accelerate on left", line(Key::ACCELERATE, K::Left),
         {{Key::ACCELERATE, K::Left}, {Key::MENU_LEFT, K::Left}}},
        {"items on the pause key", line(Key::ITEM_FRONT, K::Escape),
         {{Key::ITEM_FRONT, K::Escape}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Input::resetDefaults();
        EXPECT_EQ(loadBindings(c.lines), "");
        for (const auto& [action, key] : c.kept) EXPECT_EQ(Input::get(action), key);
        EXPECT_EQ(exitsFromTheTitle(), 1);
    }
}

// The controls menu cannot make what the file may not hold.
TEST_F(BindingCheckTest, TheControlsMenuRefusesAKeyThatWouldLockTheGame) {
    using K = sf::Keyboard;
    const struct {
        Key action;
        sf::Keyboard::Key key;
        bool taken;
    } cases[] = {
        {Key::ACCEPT, K::Escape, false},     // the cancel key
        {Key::MENU_DOWN, K::Up, false},      // menu up's
        {Key::ACCELERATE, K::Escape, false}, // the pause key
        {Key::PAUSE, K::X, false},           // accelerate's
        {Key::ACCELERATE, K::Up, true},      // shared with menu up and item front: no lock
        {Key::ITEM_BACK, K::Escape, true},
        {Key::CANCEL, K::Backspace, true},
    };
    for (const auto& c : cases) {
        Input::resetDefaults();
        EXPECT_EQ(Input::tryRebind(c.action, c.key), c.taken) << Input::getActionName(c.action);
        EXPECT_EQ(Input::get(c.action), c.taken ? c.key : Input::getDefault(c.action));
    }
}

}  // namespace
