// The preferences file: what is saved is read back, broken lines are reported once each and
// skipped while the rest still counts, and a save never leaves a half-written file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audiotestsupport.h"
#include "input/bindingcheck.h"
#include "input/input.h"
#include "saved/preferences.h"
#include "shared/atomicfile.h"

namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir = audiotest::makeTempDir("preferences");
        path = dir / Preferences::FILE_NAME;
        previousPath = Preferences::getFilePath();
        Preferences::setFilePath(path.string());
        Input::resetDefaults();
        Preferences::resetDefaults();
    }
    void TearDown() override {
        Preferences::setFilePath(previousPath);
        Preferences::resetDefaults();
        Input::resetDefaults();
        fs::remove_all(dir);
    }

    std::string readFile() const {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void writeFile(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }

    // Loads the file and returns what was written on the error stream.
    static std::string loadReporting() {
        testing::internal::CaptureStderr();
        Preferences::load();
        return testing::internal::GetCapturedStderr();
    }

    static int lineCount(const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    fs::path dir, path;
    std::string previousPath;
};

TEST_F(PreferencesTest, MissingFileGivesTheDefaultsAndIsWrittenAtOnce) {
    EXPECT_EQ(loadReporting(), "");
    EXPECT_FALSE(Preferences::isFullscreen());
    EXPECT_TRUE(Preferences::isPauseOnFocusLoss());
    EXPECT_EQ(readFile(),
              "RALLORA PREFERENCES\n"
              "fullscreen=off\n"
              "pause_on_focus_loss=on\n"
              "pad_accelerate=south\n"
              "pad_brake=west\n"
              "pad_drift=r shoulder\n"
              "pad_turn_left=none\n"
              "pad_turn_right=none\n"
              "pad_item_front=east\n"
              "pad_item_back=l shoulder\n"
              "pad_pause=start\n"
              "pad_accept=south\n"
              "pad_cancel=east\n"
              "pad_menu_up=none\n"
              "pad_menu_down=none\n"
              "pad_menu_left=none\n"
              "pad_menu_right=none\n"
              "pad_rescue=north\n"
              // Player 2's keys by number (k, j, l, a, d, w, s, p, k, p, w, s, a, d)...
              "p2_accelerate=10\n"
              "p2_brake=9\n"
              "p2_drift=11\n"
              "p2_turn_left=0\n"
              "p2_turn_right=3\n"
              "p2_item_front=22\n"
              "p2_item_back=18\n"
              "p2_pause=15\n"
              "p2_accept=10\n"
              "p2_cancel=15\n"
              "p2_menu_up=22\n"
              "p2_menu_down=18\n"
              "p2_menu_left=0\n"
              "p2_menu_right=3\n"
              "p2_rescue=7\n"
              // ...and pad buttons, on their own pad, as player 1's.
              "p2_pad_accelerate=south\n"
              "p2_pad_brake=west\n"
              "p2_pad_drift=r shoulder\n"
              "p2_pad_turn_left=none\n"
              "p2_pad_turn_right=none\n"
              "p2_pad_item_front=east\n"
              "p2_pad_item_back=l shoulder\n"
              "p2_pad_pause=start\n"
              "p2_pad_accept=south\n"
              "p2_pad_cancel=east\n"
              "p2_pad_menu_up=none\n"
              "p2_pad_menu_down=none\n"
              "p2_pad_menu_left=none\n"
              "p2_pad_menu_right=none\n"
              "p2_pad_rescue=north\n"
              // The online names, not asked yet, how many play here, and no server used yet.
              "online_name=\n"
              "online_name_2=\n"
              "online_players=1\n"
              "online_host_port=37412\n"
              "online_servers=\n");
}

TEST_F(PreferencesTest, EverythingSavedIsReadBack) {
    Preferences::setFullscreen(true);
    Preferences::setPauseOnFocusLoss(false);
    Input::setPad(Key::ACCELERATE, PadButton::R_TRIGGER);
    Input::setPad(Key::MENU_UP, static_cast<PadButton>(static_cast<int>(PadButton::RAW_BUTTON) + 17));
    Input::setPad(Key::CANCEL, PadButton::NONE);
    Input::set(Key::ACCELERATE, sf::Keyboard::Numpad0, Input::PLAYER_2);
    Input::set(Key::MENU_LEFT, sf::Keyboard::Backspace, Input::PLAYER_2);
    Input::setPad(Key::DRIFT, PadButton::NORTH, Input::PLAYER_2);
    ASSERT_TRUE(Preferences::save());
    const std::string saved = readFile();

    Preferences::resetDefaults();
    ASSERT_EQ(Input::getPad(Key::ACCELERATE), PadButton::SOUTH);
    EXPECT_EQ(loadReporting(), "");
    EXPECT_TRUE(Preferences::isFullscreen());
    EXPECT_FALSE(Preferences::isPauseOnFocusLoss());
    EXPECT_EQ(Input::getPad(Key::ACCELERATE), PadButton::R_TRIGGER);
    EXPECT_EQ(PadLayout::name(Input::getPad(Key::MENU_UP)), "button 17");
    EXPECT_EQ(Input::getPad(Key::CANCEL), PadButton::NONE);
    EXPECT_EQ(Input::get(Key::ACCELERATE, Input::PLAYER_2), sf::Keyboard::Numpad0);
    EXPECT_EQ(Input::get(Key::MENU_LEFT, Input::PLAYER_2), sf::Keyboard::Backspace);
    EXPECT_EQ(Input::getPad(Key::DRIFT, Input::PLAYER_2), PadButton::NORTH);
    EXPECT_EQ(Input::getPad(Key::DRIFT), PadButton::R_SHOULDER);
    EXPECT_EQ(Preferences::serialise(), saved);
    // Player 1's keys are the settings file's business, not this one's.
    EXPECT_EQ(saved.find("=23"), std::string::npos);
}

TEST_F(PreferencesTest, BrokenLinesAreReportedOnceEachAndSkippedWhileTheOthersCount) {
    writeFile(
        "fullscreen=on\n"                    // 1: no header: still read
        "pause_on_focus_loss=maybe\n"        // 2: bad switch
        "\n"                                 // 3: blank: quietly skipped
        "# a note of the player's\n"         // 4: comment: quietly skipped
        "pad_brake=north\r\n"                // 5: written on another system
        "volume=11\n"                        // 6: unknown name
        "pad_drift=thumb\n"                  // 7: no such button
        "just some words\n"                  // 8: no '='
        "  pad_pause = SELECT  \n"           // 9: spaces and capitals are forgiven
        "pad_jump=south\n"                   // 10: no such action
        "pad_accept=button 99");             // 11: past the last button, no line end
    const std::string reported = loadReporting();

    EXPECT_TRUE(Preferences::isFullscreen());
    EXPECT_TRUE(Preferences::isPauseOnFocusLoss());  // the bad line left the default
    EXPECT_EQ(Input::getPad(Key::BRAKE), PadButton::NORTH);
    EXPECT_EQ(Input::getPad(Key::DRIFT), PadButton::R_SHOULDER);
    EXPECT_EQ(Input::getPad(Key::PAUSE), PadButton::SELECT);
    EXPECT_EQ(Input::getPad(Key::ACCEPT), PadButton::SOUTH);

    // One line for each bad line, then one for the file set aside as it was.
    EXPECT_EQ(lineCount(reported), 7) << reported;
    EXPECT_NE(reported.find(path.string() + " holds 6 lines that did not read; kept as " +
                            path.string() + ".damaged, the lines that read are in force"),
              std::string::npos)
        << reported;
    EXPECT_EQ(fs::file_size(path.string() + ".damaged"), fs::file_size(path)) << "a copy set aside";
    EXPECT_NE(readFile().find("pad_jump=south\n"), std::string::npos)
        << "nothing written over the player's file at start-up";
    for (int line : {2, 6, 7, 8, 10, 11}) {
        const std::string where = "line " + std::to_string(line) + ",";
        EXPECT_EQ(reported.find(where), reported.rfind(where)) << where;
        EXPECT_NE(reported.find(where), std::string::npos) << where << "\n" << reported;
    }
    EXPECT_NE(reported.find("pause_on_focus_loss must be on or off, not 'maybe'"), std::string::npos);
    EXPECT_NE(reported.find("unknown name 'volume'"), std::string::npos);
    EXPECT_NE(reported.find("'thumb' is not a pad button"), std::string::npos);

    // The next save heals the file.
    ASSERT_TRUE(Preferences::save());
    EXPECT_EQ(loadReporting(), "");
}

TEST_F(PreferencesTest, TheOnlineNamesAndServersAreKeptAndWhatIsNoNameOrServerIsReported) {
    writeFile(
        "online_name=  Tumbo  \n"
        "online_name_2=Tu\x1b[2Jmbo\n"          // 2: control characters in a name
        "online_players=3\n"                    // 3: only 1 or 2 play on one machine
        "online_host_port=65536\n"              // 4: no such port
        "online_servers=10.0.0.2 [::1]:4000 10.0.0.2:37412 a b c d\n"  // once each, five
        "online_servers=a host.example:70000\n"                        // 6: no such port
        "online_host_port=0\n"                                          // any free one
        "online_rejoin=host.example:4000 1f\n"
        "online_rejoin=host.example:4000 1f extra\n");                  // 9: one token only
    const std::string reported = loadReporting();
    EXPECT_EQ(Preferences::getOnlineName(Input::PLAYER_1), "Tumbo");
    EXPECT_EQ(Preferences::getOnlineName(Input::PLAYER_2), "");
    EXPECT_EQ(Preferences::getOnlinePlayers(), 1);
    EXPECT_EQ(Preferences::getRecentServers(),
              (std::vector<std::string>{"10.0.0.2", "[::1]:4000", "a", "b", "c"}));
    EXPECT_EQ(Preferences::getHostPort(), 0);
    EXPECT_EQ(Preferences::getRejoinToken("host.example:4000"), 0x1fu);
    EXPECT_EQ(Preferences::getRejoinToken("host.example"), 0u) << "another server";
    for (int line : {2, 3, 4, 6, 9}) {
        EXPECT_NE(reported.find("line " + std::to_string(line) + ","), std::string::npos)
            << line << "\n" << reported;
    }
    // The name is shown with its control characters escaped, never sent to the terminal.
    EXPECT_EQ(reported.find('\x1b'), std::string::npos) << reported;
    EXPECT_NE(reported.find("'Tu\\x1b[2Jmbo' is no player name: no such sign in a name"),
              std::string::npos)
        << reported;
    EXPECT_NE(reported.find("is no server address: port 70000 out of range"), std::string::npos);

    // The newest server first, each once, five at most; all read back as saved.
    for (const char* server : {"a.example", "b.example", "10.0.0.2", "c.example", "d.example"}) {
        Preferences::rememberServer(server);
    }
    EXPECT_EQ(Preferences::getRecentServers(),
              (std::vector<std::string>{"d.example", "c.example", "10.0.0.2", "b.example",
                                        "a.example"}));
    ASSERT_TRUE(Preferences::setOnlineName(Input::PLAYER_2, "Nella 2"));
    EXPECT_FALSE(Preferences::setOnlineName(Input::PLAYER_2, "Nella\t2"));
    Preferences::setOnlinePlayers(2);
    ASSERT_TRUE(Preferences::save());
    const std::string saved = readFile();
    Preferences::resetDefaults();
    EXPECT_EQ(loadReporting(), "");
    EXPECT_EQ(Preferences::getOnlineName(Input::PLAYER_2), "Nella 2");
    EXPECT_EQ(Preferences::getOnlinePlayers(), 2);
    EXPECT_EQ(Preferences::getRecentServers().front(), "d.example");
    EXPECT_EQ(Preferences::serialise(), saved);
}

TEST_F(PreferencesTest, AFileThatIsNoPreferencesFileDoesNotFloodTheErrorStream) {
    std::string noise;
    for (int i = 0; i < 500; i++) noise += "\x01\xff garbage " + std::to_string(i) + "\n";
    noise += std::string(20000, 'x') + "=" + std::string(20000, 'y') + "\n";
    noise += std::string("fullscreen=on\n");
    writeFile(noise);
    const std::string reported = loadReporting();
    // The lines reported, the count of the others, and the file set aside.
    EXPECT_EQ(lineCount(reported), Preferences::MAX_REPORTED_LINES + 2);
    EXPECT_NE(reported.find("493 more lines skipped"), std::string::npos) << reported;
    EXPECT_LT(reported.size(), 2000u) << "long lines are cut short in the messages";
    EXPECT_TRUE(Preferences::isFullscreen());
}

TEST_F(PreferencesTest, AFailedSaveReportsAndLeavesTheOldFile) {
    writeFile("RALLORA PREFERENCES\nfullscreen=on\n");
    // A folder where the temporary file belongs: the new file cannot be written.
    fs::create_directories(temporaryPathFor(path.string()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Preferences::save());
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported, "Error: cannot create " + path.string() + " preferences file (Is a directory)\n");
    EXPECT_EQ(readFile(), "RALLORA PREFERENCES\nfullscreen=on\n");
}

TEST_F(PreferencesTest, PlayerTwosBadOrLockingKeysAreRefusedWithOneLineAndTheRestCount) {
    writeFile(
        "RALLORA PREFERENCES\n"
        "p2_accelerate=76\n"    // 2: numpad 1: kept
        "p2_brake=95\n"         // 3: f11, the full-screen key: skipped
        "p2_drift=49\n"         // 4: a key without a name (comma): skipped
        "p2_item_front=-3\n"    // 5: no key: skipped
        "p2_pause=23\n");       // 6: player 1's accelerate key: back to its default
    const std::string errors = loadReporting();
    EXPECT_EQ(Input::get(Key::ACCELERATE, Input::PLAYER_2), sf::Keyboard::Numpad1);
    EXPECT_EQ(Input::get(Key::BRAKE, Input::PLAYER_2), sf::Keyboard::J);
    EXPECT_EQ(Input::get(Key::DRIFT, Input::PLAYER_2), sf::Keyboard::L);
    EXPECT_EQ(Input::get(Key::ITEM_FRONT, Input::PLAYER_2), sf::Keyboard::W);
    EXPECT_EQ(Input::get(Key::PAUSE, Input::PLAYER_2), sf::Keyboard::P);
    for (const char* line : {"line 3", "line 4", "line 5"}) {
        EXPECT_NE(errors.find(line), std::string::npos) << line << " in " << errors;
    }
    EXPECT_NE(errors.find("player 2's key bindings refused"), std::string::npos) << errors;
    EXPECT_NE(errors.find("default keys for pause"), std::string::npos) << errors;
    EXPECT_EQ(lineCount(errors), 4 + 1);  // the three lines, the setting aside, the refusal
}

// Player 1's keys (from the settings file, read first) may take one of player 2's default keys:
// putting player 2's action back on its default cannot mend that, so it moves to a key nobody
// uses, said in one line, with or without a preferences file.
TEST_F(PreferencesTest, PlayerTwosKeyTakenByPlayerOneMovesToAKeyNobodyUses) {
    struct Case {
        const char* name;
        std::vector<std::pair<Key, sf::Keyboard::Key>> player1;
        bool fileExists;
        Key moved;
        sf::Keyboard::Key to;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"player 1 accelerates on p", {{Key::ACCELERATE, sf::Keyboard::P}}, true, Key::PAUSE,
         sf::Keyboard::O, "pause to o"},
        {"no preferences file yet", {{Key::ACCELERATE, sf::Keyboard::P}}, false, Key::PAUSE,
         sf::Keyboard::O, "pause to o"},
        {"o taken too",
         {{Key::DRIFT, sf::Keyboard::P}, {Key::ITEM_BACK, sf::Keyboard::O}},
         true, Key::PAUSE, sf::Keyboard::I, "pause to i"},
        {"player 1 pauses on k", {{Key::PAUSE, sf::Keyboard::K}}, true, Key::ACCELERATE,
         sf::Keyboard::O, "accelerate to o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::resetDefaults();
        Preferences::resetDefaults();
        for (const auto& [action, key] : c.player1) Input::set(action, key);
        fs::remove(path);
        if (c.fileExists) writeFile("RALLORA PREFERENCES\nfullscreen=off\n");
        const std::string errors = loadReporting();
        EXPECT_EQ(Input::get(c.moved, Input::PLAYER_2), c.to);
        EXPECT_EQ(lineCount(errors), 1) << errors;
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        // Nothing else of player 2's moved, and nothing is left that locks the game.
        for (int action = 0; action < Input::NUM_ACTIONS; action++) {
            const Key key = static_cast<Key>(action);
            if (key == c.moved) continue;
            EXPECT_EQ(Input::get(key, Input::PLAYER_2), Input::getDefault(key, Input::PLAYER_2))
                << Input::getActionName(key);
        }
        EXPECT_TRUE(BindingCheck::clashesBetween(Input::keySet(Input::PLAYER_1),
                                                 Input::keySet(Input::PLAYER_2))
                        .empty());
        // Loaded again, the moved key holds without a word.
        ASSERT_TRUE(Preferences::save());
        EXPECT_EQ(loadReporting(), "");
        EXPECT_EQ(Input::get(c.moved, Input::PLAYER_2), c.to);
    }
}

}  // namespace
