// Ending the game from a terminal: Ctrl+C (SIGINT), a plain kill (SIGTERM) or the terminal
// closing (SIGHUP) take the same orderly way out as the window's close button.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/System/Sleep.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/shutdownsignal.h"
#include "audio/audio.h"
#include "audiotestsupport.h"
#include "gamecopy.h"
#include "input/input.h"
#include "saved/settings.h"
#include "shared/definitions.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool handledByDefault(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

class ShutdownSignalTest : public ::testing::TestWithParam<int> {
   protected:
    void TearDown() override {
        ShutdownSignal::uninstall();
        ShutdownSignal::clear();
    }
};

TEST_P(ShutdownSignalTest, RaisesTheFlagOnceAndLeavesASecondSignalToEndTheProgram) {
    const int signal = GetParam();
    ShutdownSignal::install();
    EXPECT_FALSE(ShutdownSignal::requested());
    EXPECT_FALSE(handledByDefault(signal));
    std::raise(signal);
    // Still here: the handler only noted the request.
    EXPECT_TRUE(ShutdownSignal::requested());
    EXPECT_TRUE(handledByDefault(signal)) << "a second signal must not be caught again";
    ShutdownSignal::clear();
    EXPECT_FALSE(ShutdownSignal::requested());
}

INSTANTIATE_TEST_SUITE_P(TerminalSignals, ShutdownSignalTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT    ? "Interrupt"
                                                : info.param == SIGTERM ? "Terminate"
                                                                        : "HangUp");
                         });

class GameShutdownTest : public ::testing::Test {
   protected:
    void SetUp() override {
        audiotest::recordingPath();
        dir = audiotest::makeTempDir("shutdown");
        path = dir / Settings::FILE_NAME;
        Settings::setFilePath(path.string());
        Input::resetDefaults();
    }
    void TearDown() override {
        ShutdownSignal::uninstall();
        ShutdownSignal::clear();
        Settings::setFilePath(Settings::FILE_NAME);
        Input::resetDefaults();
        fs::remove_all(dir);
    }

    fs::path dir, path;
};

TEST_F(GameShutdownTest, InterruptInTheMiddleOfARunSilencesTheGameAndSavesTheSettings) {
    Settings::setResolutionIndex(0);
    Game game(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
    game.runFrame(sf::milliseconds(1));
    game.runFrame(sf::milliseconds(20));
    ASSERT_TRUE(game.getWindow().isOpen());

    // Changed during the run, so only a save at the end can put them into the file.
    Settings::setResolutionIndex(1);
    Audio::setVolume(0.3f, 0.65f);
    Input::set(Key::DRIFT, sf::Keyboard::V);
    audiotest::writeTone(dir / "loop.wav", 2.0f, 440.0f);
    ASSERT_TRUE(Audio::load(SFX::SKID, (dir / "loop.wav").string()));
    Audio::play(SFX::SKID, true);

    ShutdownSignal::install();
    std::raise(SIGINT);
    game.runFrame(sf::milliseconds(40));

    EXPECT_TRUE(game.isExitRequested());
    EXPECT_FALSE(game.getWindow().isOpen());
    EXPECT_EQ(Audio::countPlayingVoices(), 0);
    const std::string saved = readFile(path);
    EXPECT_NE(saved.find("\nmusic_volume=30\nsfx_volume=65\nresolution=2\n"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("\n2=" + std::to_string(static_cast<int>(sf::Keyboard::V)) + "\n"),
              std::string::npos)
        << saved;
}

// The real game, on a display of its own: started, given time to reach its race, then sent
// the signal. It must end by itself with status 0, having rewritten its settings file.
const char* const AFTER_WINDOW_SEND_SIGNAL = R"(sleep 3
kill -s "$signal" $game
wait_for_end "$3/status"
)";

class RealGameShutdownTest : public ::testing::TestWithParam<const char*> {
   protected:
    void SetUp() override {
        if (!gamecopy::toolAvailable("xvfb-run") || !gamecopy::toolAvailable("xdotool")) {
            GTEST_SKIP() << "xvfb-run and xdotool are needed";
        }
        if (!fs::exists("rallora") || !fs::exists("assets")) {
            GTEST_SKIP() << "the game and its assets are not in the working folder";
        }
        game = std::make_unique<gamecopy::GameCopy>(std::string("signal-") + GetParam(), true);
    }

    std::unique_ptr<gamecopy::GameCopy> game;
};

TEST_P(RealGameShutdownTest, EndsWithStatusZeroAndSavesItsSettings) {
    // A file that lost its header, with the smallest window: after an orderly end the file
    // holds the game's own header and the same scale.
    const std::string settings = std::string("game/") + Settings::FILE_NAME;
    std::ofstream(game->root / settings) << "resolution=1\n";
    const std::string script = std::string("signal=") + GetParam() + "\n" +
                               gamecopy::startAndWaitForWindow() + AFTER_WINDOW_SEND_SIGNAL;
    ASSERT_EQ(game->run(script, "640x480"), 0) << game->read("game.log");
    EXPECT_EQ(game->read("status"), "0\n") << game->read("game.log");
    const std::string saved = game->read(settings);
    EXPECT_EQ(saved.rfind(std::string(Settings::HEADER) + "\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("\nresolution=1\n"), std::string::npos) << saved;
}

INSTANTIATE_TEST_SUITE_P(TerminalSignals, RealGameShutdownTest,
                         ::testing::Values("INT", "TERM"));

}  // namespace
