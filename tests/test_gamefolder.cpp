// Started from any folder, the game finds its assets beside itself and keeps its files there;
// without assets anywhere it says so in one line and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/gamefolder.h"
#include "audiotestsupport.h"
#include "gamecopy.h"
#include "saved/preferences.h"
#include "saved/settings.h"

namespace {

namespace fs = std::filesystem;

TEST(GameFolderTest, AssetsBesideTheProgramThenTheInstallsDataFolderThenTheWorkingFolder) {
    using Kind = GameFolder::Kind;
    const fs::path dir = audiotest::makeTempDir("gamefolder");
    const fs::path withAssets = dir / "with", alsoWithAssets = dir / "also", without = dir / "without";
    fs::create_directories(withAssets / "assets");
    fs::create_directories(alsoWithAssets / "assets");
    fs::create_directories(without);
    std::ofstream(without / "assets") << "a file, not a folder";
    // An install: the program in bin/, the assets in share/rallora/ beside it.
    const fs::path prefix = dir / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/rallora/assets");
    // A program in a bin/ of its own beside a prefix's share/, but with assets of its own too.
    fs::create_directories(prefix / "opt/bin/assets");
    fs::create_directories(prefix / "opt/share/rallora/assets");

    const struct {
        fs::path executable, working;
        std::optional<GameFolder::Place> chosen;
    } table[] = {
        {withAssets, alsoWithAssets, GameFolder::Place{withAssets, Kind::PORTABLE}},
        {without, alsoWithAssets, GameFolder::Place{alsoWithAssets, Kind::PORTABLE}},
        {fs::path(), withAssets, GameFolder::Place{withAssets, Kind::PORTABLE}},  // unknown
        {without, without, std::nullopt},
        {dir / "gone", without, std::nullopt},
        {prefix / "bin", alsoWithAssets, GameFolder::Place{prefix / "share/rallora", Kind::INSTALLED}},
        {prefix / "opt/bin", without, GameFolder::Place{prefix / "opt/bin", Kind::PORTABLE}},
    };
    for (const auto& row : table) {
        const std::optional<GameFolder::Place> chosen = GameFolder::choose(row.executable, row.working);
        EXPECT_EQ(chosen.has_value(), row.chosen.has_value()) << row.executable << " / " << row.working;
        if (chosen && row.chosen) {
            EXPECT_EQ(chosen->folder, row.chosen->folder) << row.executable;
            EXPECT_EQ(chosen->kind, row.chosen->kind) << row.executable;
        }
    }
    // This test program runs from build/, beside the game.
    EXPECT_TRUE(fs::exists(GameFolder::executableFolder(nullptr) / "rallora_tests"));
    fs::remove_all(dir);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

class RunFromAnywhereTest : public ::testing::Test {
   protected:
    void SetUp() override {
        if (!fs::exists("rallora")) GTEST_SKIP() << "the game binary is not in the working folder";
    }
};

TEST_F(RunFromAnywhereTest, StartedFromAnotherFolderTheGameFindsEveryAssetAndKeepsItsFilesBesideItself) {
    for (const char* tool : {"xvfb-run", "xdotool"}) {
        if (!gamecopy::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const gamecopy::GameCopy copy("anywhere", true);
    // Long enough for the start-up loading, the splash and a race's loading to be over.
    const std::string script = std::string(gamecopy::startAndWaitForWindow()) +
                               "sleep 5\nkill $game\nwait $game 2>/dev/null\nexit 0\n";
    ASSERT_EQ(copy.run(script, "1024x768"), 0) << copy.read("game.log");

    const std::string log = copy.read("game.log");
    for (const std::string& line : lines(log)) {
        for (const char* trouble : {"assets/", "Can't", "can't", "cannot", "Failed", "Unable"}) {
            EXPECT_EQ(line.find(trouble), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(fs::exists(copy.gameFolder / Settings::FILE_NAME));
    EXPECT_TRUE(fs::exists(copy.gameFolder / Preferences::FILE_NAME));
    EXPECT_TRUE(fs::is_empty(copy.elsewhere)) << "nothing is written where the game was started";
}

TEST_F(RunFromAnywhereTest, WithoutAnyAssetsOneLineSaysWhereItLookedAndTheGameEnds) {
    const gamecopy::GameCopy copy("noassets", false);
    // No screen is needed: the game ends before it opens a window.
    const int status = copy.run("cd \"$2\"\n\"$1\" 2> \"$3/errors.txt\"\n");
    EXPECT_EQ(status, 1);
    const std::vector<std::string> reported = lines(copy.read("errors.txt"));
    ASSERT_EQ(reported.size(), 1u) << copy.read("errors.txt");
    EXPECT_EQ(reported[0], "Error: cannot find the game's assets folder beside " +
                               fs::canonical(copy.gameFolder).string() + " or in " +
                               fs::canonical(copy.elsewhere).string() +
                               " (building the game makes it)");
    EXPECT_TRUE(fs::is_empty(copy.elsewhere));
    EXPECT_FALSE(fs::exists(copy.gameFolder / Settings::FILE_NAME));
}

}  // namespace
