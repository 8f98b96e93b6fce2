// Where the player's files go: beside the program when it runs from its own folder, in the XDG
// folders when it is installed, made on first use and readable by the player alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "ai/gradientdescent.h"
#include "course_fixture.h"
#include "installlayout.h"
#include "map/circuit.h"
#include "map/map.h"
#include "saved/playerfolders.h"
#include "saved/preferences.h"
#include "saved/records.h"
#include "saved/settings.h"
#include "states/initload.h"

namespace {

namespace fs = std::filesystem;
using Folders = PlayerFolders::Folders;

// Folders are compared as plain text: "/h/.config/rallora" and "/h//.config/rallora/" name
// the same folder, but only a tidy path belongs in the help and the messages.
std::string text(const fs::path& path) { return path.string(); }

TEST(PlayerFoldersTest, XdgVariablesCountOnlyWhenSetAndAbsoluteAndHomeFallsBackToTheAccount) {
    const std::string account = "/home/account";
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
        std::optional<Folders> expected;
    } table[] = {
        {"nothing but HOME", {{"HOME", "/home/p"}},
         Folders{"/home/p/.config/rallora", "/home/p/.local/share/rallora", "/home/p/.cache/rallora"}},
        {"each variable set",
         {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/k"}},
         Folders{"/c/rallora", "/d/rallora", "/k/rallora"}},
        {"empty and relative variables are ignored",
         {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "data"},
          {"XDG_CACHE_HOME", "./cache"}},
         Folders{"/home/p/.config/rallora", "/home/p/.local/share/rallora", "/home/p/.cache/rallora"}},
        {"no HOME: the account's home", {{"XDG_DATA_HOME", "/d"}},
         Folders{"/home/account/.config/rallora", "/d/rallora", "/home/account/.cache/rallora"}},
        {"a relative HOME is no home", {{"HOME", "p"}},
         Folders{"/home/account/.config/rallora", "/home/account/.local/share/rallora",
                 "/home/account/.cache/rallora"}},
        {"an empty HOME is no home", {{"HOME", ""}, {"XDG_CONFIG_HOME", "/c"}},
         Folders{"/c/rallora", "/home/account/.local/share/rallora", "/home/account/.cache/rallora"}},
    };
    for (const auto& row : table) {
        const auto environment = [&](const char* name) -> const char* {
            const auto found = row.environment.find(name);
            return found == row.environment.end() ? nullptr : found->second.c_str();
        };
        const std::optional<Folders> folders = PlayerFolders::forInstalledGame(environment, account);
        ASSERT_TRUE(folders.has_value()) << row.what;
        EXPECT_EQ(text(folders->config), text(row.expected->config)) << row.what;
        EXPECT_EQ(text(folders->data), text(row.expected->data)) << row.what;
        EXPECT_EQ(text(folders->cache), text(row.expected->cache)) << row.what;
    }
    // Without any home folder the installed game has nowhere to keep the player's files, even
    // when every XDG variable is set: the rules name the home folder as the default of each.
    const auto onlyRelativeHome = [](const char* name) -> const char* {
        return std::string(name) == "HOME" ? "p" : nullptr;
    };
    EXPECT_FALSE(PlayerFolders::forInstalledGame(onlyRelativeHome, "").has_value());
    EXPECT_FALSE(PlayerFolders::forInstalledGame(onlyRelativeHome, "relative/home").has_value());
}

class InstalledFoldersTest : public ::testing::Test {
   protected:
    void SetUp() override {
        folders = Folders{dir.path / "config/rallora", dir.path / "share/rallora",
                          dir.path / "cache/rallora"};
        savedPreferences = Preferences::getFilePath();
        savedRecords = Records::getFilePath();
    }
    void TearDown() override {
        PlayerFolders::usePortable();
        // Every test process keeps its preferences and records in a folder of its own.
        Preferences::setFilePath(savedPreferences);
        Records::setFilePath(savedRecords);
    }

    static mode_t modeOf(const fs::path& folder) {
        struct stat status {};
        return ::stat(folder.c_str(), &status) == 0 ? (status.st_mode & 0777) : 0;
    }

    fixture::TempDir dir;
    Folders folders;
    std::string savedPreferences, savedRecords;
};

TEST_F(InstalledFoldersTest, TheFilesGoToTheirFoldersMadeForThePlayerAloneAndBackBesideTheProgram) {
    {
        fixture::CerrCapture capture;
        PlayerFolders::useInstalled(folders);
        EXPECT_EQ(capture.text(), "");
    }
    EXPECT_TRUE(PlayerFolders::isInstalled());
    for (const fs::path& made : {dir.path / "config", folders.config, dir.path / "share", folders.data}) {
        EXPECT_TRUE(fs::is_directory(made)) << made;
        EXPECT_EQ(modeOf(made), 0700u) << made;
    }
    EXPECT_FALSE(fs::exists(folders.cache)) << "made when a cache is first written";
    EXPECT_EQ(Settings::getFilePath(), (folders.config / Settings::FILE_NAME).string());
    EXPECT_EQ(Preferences::getFilePath(), (folders.config / Preferences::FILE_NAME).string());
    EXPECT_EQ(Records::getFilePath(), (folders.data / Records::FILE_NAME).string());
    // The files are written where they are now pointed, in their formats of old.
    Settings::saveSettings();
    std::ifstream settings(folders.config / Settings::FILE_NAME);
    std::string header;
    std::getline(settings, header);
    EXPECT_EQ(header, Settings::HEADER);

    PlayerFolders::usePortable();
    EXPECT_FALSE(PlayerFolders::isInstalled());
    EXPECT_EQ(Settings::getFilePath(), Settings::FILE_NAME);
    EXPECT_EQ(PlayerFolders::guidanceCacheFolder("assets/circuit/maple_meadows_1"),
              "assets/circuit/maple_meadows_1");
}

TEST_F(InstalledFoldersTest, AFolderThatCannotBeMadeIsReportedInOneLineAndTheGameGoesOn) {
    // A file where the configuration folder's parent should be.
    std::ofstream(dir.path / "config") << "not a folder";
    fixture::CerrCapture capture;
    PlayerFolders::useInstalled(folders);
    const std::string reported = capture.text();
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
    EXPECT_NE(reported.find(folders.config.string()), std::string::npos) << reported;
    EXPECT_TRUE(fs::is_directory(folders.data));
    std::error_code error;
    EXPECT_FALSE(PlayerFolders::makeFolder(dir.path / "config/rallora", error));
    EXPECT_TRUE(error);
}

TEST_F(InstalledFoldersTest, TheGuidanceCacheIsBuiltIntoTheCacheFolderReadFromThereAndNeverBesideTheCircuit) {
    StateInitLoad::loadFloorObjectAssets();
    const fs::path circuit = dir.path / "assets/circuit/maple_meadows_1";
    fs::create_directories(circuit);
    for (const char* file : {"base.png", "sky_back.png", "sky_front.png", "edge.png", "base.txt", "objects.txt"}) {
        fs::copy_file(fs::path("assets/circuit/maple_meadows_1") / file, circuit / file);
    }
    PlayerFolders::useInstalled(folders);
    const fs::path cache = folders.cache / InstallLayout::VERSION / "maple_meadows_1";
    EXPECT_EQ(PlayerFolders::guidanceCacheFolder(circuit.string()), cache.string());

    Map::loadCourse(circuit.string());
    Map::loadAI();
    EXPECT_TRUE(fs::exists(cache / "gradient.txt"));
    EXPECT_TRUE(fs::exists(cache / "position.txt"));
    EXPECT_EQ(modeOf(folders.cache), 0700u);
    EXPECT_FALSE(fs::exists(circuit / "gradient.txt"));
    EXPECT_FALSE(fs::exists(circuit / "position.txt"));

    // The next load takes the cache as it stands: a cache of another course put in its place
    // is what the field then holds.
    const fixture::TempDir other;
    Map::LandGrid open{};
    for (auto& row : open) row.fill(MapLand::TRACK);
    AIGradientDescent planted;
    planted.updateGradient(open, sf::FloatRect(0.4f, 0.5f, 0.2f, 0.01f), other.path.string());
    for (const char* file : {"gradient.txt", "position.txt"}) {
        fs::copy_file(other.path / file, cache / file, fs::copy_options::overwrite_existing);
    }
    Map::loadAI();
    EXPECT_EQ(Map::getCircuit().getGuidance().positionMatrix, planted.positionMatrix);
}

}  // namespace
