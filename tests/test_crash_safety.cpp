// A game killed outright (SIGKILL, a crash, the power) while it writes its settings file or a
// guidance cache must leave the old file or the new one, whole, never a torn mixture.
//
// A child process saves over and over, alternating between two versions; the test kills it at
// random moments and reads what is left each time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "ai/gradientdescent.h"
#include "audio/audio.h"
#include "audiotestsupport.h"
#include "input/input.h"
#include "saved/settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int KILLS = 150;
// The longest random wait before a kill; a save takes well under a millisecond to a few.
constexpr int MOST_MICROSECONDS_BEFORE_KILL = 4000;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `save` in a child process in an endless loop, alternating versions 0 and 1, and kills
// the child at a random moment; `check` then looks at what is on disk. Returns false when the
// child could not be started.
bool killWhileSaving(const std::function<void(int version)>& save, std::mt19937& random) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        for (int version = 0;; version = 1 - version) save(version);
    }
    std::uniform_int_distribution<int> wait(0, MOST_MICROSECONDS_BEFORE_KILL);
    ::usleep(static_cast<useconds_t>(wait(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class CrashSafetyTest : public ::testing::Test {
   protected:
    void SetUp() override { dir = audiotest::makeTempDir("crash-safety"); }
    void TearDown() override {
        Settings::setFilePath(Settings::FILE_NAME);
        Input::resetDefaults();
        Audio::setVolume(0.5f, 0.5f);
        fs::remove_all(dir);
    }

    fs::path dir;
    std::mt19937 random{20240611u};
};

// Two clearly different sets of settings.
void applySettingsVersion(int version) {
    Audio::setVolume(version ? 0.25f : 0.75f, version ? 1.0f : 0.05f);
    Settings::setResolutionIndex(version ? 0 : 5);
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        Input::set(static_cast<Key>(action),
                   static_cast<sf::Keyboard::Key>(version ? action : action + 40));
    }
}

TEST_F(CrashSafetyTest, SettingsFileKilledDuringSavesIsAlwaysTheOldOrTheNewOneWhole) {
    const fs::path path = dir / Settings::FILE_NAME;
    Settings::setFilePath(path.string());
    std::string versions[2];
    for (int version : {0, 1}) {
        applySettingsVersion(version);
        Settings::saveSettings();
        versions[version] = readFile(path);
    }
    ASSERT_NE(versions[0], versions[1]);

    for (int kill = 0; kill < KILLS; kill++) {
        ASSERT_TRUE(killWhileSaving(
            [](int version) {
                applySettingsVersion(version);
                Settings::saveSettings();
            },
            random));
        const std::string left = readFile(path);
        ASSERT_TRUE(left == versions[0] || left == versions[1])
            << "after kill " << kill << " the file holds:\n" << left;
    }
    // And what is left loads as the game would load it.
    Input::resetDefaults();
    Settings::tryLoadSettings();
    EXPECT_EQ(readFile(path) == versions[0] ? 5 : 0, Settings::instance.resolutionIndex);
}

// The guidance field written and read.
AIGradientDescent field;

void fillGuidanceVersion(int version) {
    for (auto& row : field.gradientMatrix) row.fill(version ? 123456 : 7);
    for (auto& row : field.positionMatrix) row.fill(version ? 4321 : 9);
    field.lapCheck = version ? 4311 : -1;
    field.maxPosition = field.lapCheck + 10;
}

TEST_F(CrashSafetyTest, GuidanceCacheKilledDuringWritesIsAlwaysReadableWhole) {
    const std::string folder = dir.string();
    std::string gradients[2], positions[2];
    for (int version : {0, 1}) {
        fillGuidanceVersion(version);
        ASSERT_TRUE(field.writeCache(folder));
        gradients[version] = readFile(dir / "gradient.txt");
        positions[version] = readFile(dir / "position.txt");
    }

    for (int kill = 0; kill < KILLS; kill++) {
        ASSERT_TRUE(killWhileSaving(
            [&folder](int version) {
                fillGuidanceVersion(version);
                field.writeCache(folder);
            },
            random));
        const std::string gradient = readFile(dir / "gradient.txt");
        const std::string position = readFile(dir / "position.txt");
        ASSERT_TRUE(gradient == gradients[0] || gradient == gradients[1]) << "after kill " << kill;
        ASSERT_TRUE(position == positions[0] || position == positions[1]) << "after kill " << kill;
        ASSERT_TRUE(field.readCache(folder)) << "after kill " << kill;
    }
}

}  // namespace
