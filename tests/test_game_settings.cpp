/*
 * Runs a whole Game against a settings file in a temporary folder and checks both directions: what
 * a start reads from the file and what the end of a game writes to it. The fixture points Settings
 * at that file before a Game is built, because construction already reads or creates it. Settings,
 * Input and Audio are shared by the whole program, so the tests change values there directly, end
 * the game, and then compare the file's text or a second Game with them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <SFML/System/Sleep.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/game.h"
#include "audio/audio.h"
#include "audiotestsupport.h"
#include "input/input.h"
#include "saved/settings.h"
#include "shared/definitions.h"
#include "windowclose.h"

namespace {

namespace fs = std::filesystem;

class GameSettingsTest : public ::testing::Test {
   protected:
    void SetUp() override {
        audiotest::recordingPath();
        dir = audiotest::makeTempDir("game-settings");
        path = dir / Settings::FILE_NAME;
        Settings::setFilePath(path.string());
        Input::resetDefaults();
    }

    // The path is set back before the folder goes, so nothing later uses a file in a deleted
    // folder.
    void TearDown() override {
        Settings::setFilePath(Settings::FILE_NAME);
        Input::resetDefaults();
        fs::remove_all(dir);
    }

    std::string readFile() const {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Runs frames until the window has closed (false if it never does).
    static bool runUntilClosed(Game& game) {
        constexpr int MAX_FRAMES = 500;
        // The time handed to runFrame grows with each frame, and the limit turns a window that
        // never closes into a failure instead of a hang.
        for (int frame = 1; frame <= MAX_FRAMES && game.getWindow().isOpen(); frame++) {
            game.runFrame(sf::milliseconds(frame * 10));
            sf::sleep(sf::milliseconds(5));
        }
        return !game.getWindow().isOpen();
    }

    fs::path dir, path;
};

TEST_F(GameSettingsTest, ClosingTheWindowSilencesTheGameAndSavesWhatTheNextStartReads) {
    // The file's resolution is the index plus one, which is also the window's scale: 2 gives
    // 512x448, and index 3 is saved as 4 and gives 1024x896.
    std::ofstream(path) << Settings::HEADER << "\nmusic_volume=35\nsfx_volume=50\nresolution=2\n0=57\n";
    audiotest::writeTone(dir / "loop.wav", 2.0f, 440.0f);
    {
        Game game(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
        EXPECT_EQ(game.getWindow().getSize(), sf::Vector2u(512, 448));
        EXPECT_EQ(Input::get(Key::ACCELERATE), sf::Keyboard::Space);
        EXPECT_FLOAT_EQ(Audio::getMusicVolume(), 0.35f);

        // The player changes things during the run; a sound is looping when the window closes.
        Settings::setResolutionIndex(3);
        Audio::setVolume(0.7f, 0.2f);
        Input::set(Key::BRAKE, sf::Keyboard::B);
        ASSERT_TRUE(Audio::load(SFX::SKID, (dir / "loop.wav").string()));
        Audio::play(SFX::SKID, true);
        ASSERT_EQ(Audio::countPlayingVoices(), 1);

        game.runFrame(sf::milliseconds(1));
        ASSERT_TRUE(requestWindowClose(game.getWindow().getSystemHandle()));
        ASSERT_TRUE(runUntilClosed(game));
        EXPECT_TRUE(game.isExitRequested());
        // Checked while the Game still exists, so the silence comes from closing the window and
        // not from the destructor.
        EXPECT_EQ(Audio::countPlayingVoices(), 0);
    }
    const std::string saved = readFile();
    // The volumes 0.7 and 0.2 are saved as percentages; key 0 keeps its 57 (space) and key 1 now
    // holds B, whose code is 1.
    EXPECT_NE(saved.find("\nmusic_volume=70\nsfx_volume=20\nresolution=4\n0=57\n1=1\n"),
              std::string::npos)
        << saved;

    // A fresh start with other values in memory takes the file's.
    Settings::setResolutionIndex(0);
    Audio::setVolume(0.5f, 0.5f);
    Input::resetDefaults();
    Game next(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
    unsigned int width = 0, height = 0;
    next.getCurrentResolution(width, height);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 896u);
    EXPECT_EQ(next.getWindow().getSize(), sf::Vector2u(1024, 896));
    EXPECT_EQ(Input::get(Key::BRAKE), sf::Keyboard::B);
    EXPECT_FLOAT_EQ(Audio::getSfxVolume(), 0.2f);
}

TEST_F(GameSettingsTest, FirstStartWritesADefaultFileAndEndingTheGameSavesItOnce) {
    Settings::setResolutionIndex(0);
    Game game(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
    // Index 0 would give a smaller window: without a file the start takes the defaults, not what
    // memory holds.
    EXPECT_EQ(game.getWindow().getSize(), sf::Vector2u(768, 672));
    ASSERT_TRUE(fs::exists(path));

    Settings::setResolutionIndex(1);
    game.runFrame(sf::milliseconds(1));  // the splash's first frame
    // With its last state popped, the game ends in the next frame.
    game.popStatesUntil(0);
    game.runFrame(sf::milliseconds(20));
    ASSERT_FALSE(game.getWindow().isOpen());
    EXPECT_NE(readFile().find("\nresolution=2\n"), std::string::npos);

    // Later frames of a finished game do not write again.
    fs::remove(path);
    game.runFrame(sf::milliseconds(40));
    EXPECT_TRUE(game.isExitRequested());
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
