// The game as a system installs it: the program in PREFIX/bin, its data in PREFIX/share/rallora,
// the player's files in the XDG folders, the icon on the window, and the desktop's files valid.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ai/gradientdescent.h"
#include "app/game.h"
#include "app/windowicon.h"
#include "audiotestsupport.h"
#include "course_fixture.h"
#include "gamecopy.h"
#include "installlayout.h"
#include "saved/preferences.h"
#include "app/commandline.h"
#include "saved/records.h"
#include "replay/replaylibrary.h"
#include "replay/racerecording.h"
#include "replay/ghostfiles.h"
#include "saved/settings.h"
#include "xwindowproperty.h"

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR = RALLORA_SOURCE_DIR;
constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};
// A drawn picture, not a flat one: the smallest icon has some forty colours.
constexpr std::size_t MANY_COLOURS = 20;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every entry under a folder, links not followed: its path, its kind and, for a file, its size.
std::set<std::string> inventory(const fs::path& folder) {
    std::set<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        std::string entry = it->path().string();
        if (fs::is_symlink(status)) entry += " -> " + fs::read_symlink(it->path()).string();
        if (fs::is_regular_file(status)) entry += " " + std::to_string(fs::file_size(it->path()));
        entries.insert(entry);
    }
    return entries;
}

// A copy of the built game laid out as `cmake --install` lays it out: the program in
// PREFIX/bin and the assets in PREFIX/share/rallora, the assets' folders real and their files
// links to the built ones (a file the game wrote there would show as a new entry, or as a link
// replaced by a file). The guidance caches a run from build/ left are not part of an install.
class InstalledCopy {
   public:
    InstalledCopy() : copy("installed", false), prefix(copy.root / "prefix") {
        fs::create_directories(prefix / "bin");
        fs::copy_file("rallora", prefix / "bin/rallora");
        const fs::path built = fs::absolute("assets"), assets = prefix / "share/rallora/assets";
        fs::create_directories(assets);
        for (const auto& entry : fs::recursive_directory_iterator(built)) {
            const fs::path target = assets / fs::relative(entry.path(), built);
            const std::string name = entry.path().filename().string();
            if (entry.is_directory()) {
                fs::create_directory(target);
            } else if (name != "gradient.txt" && name != "position.txt") {
                fs::create_symlink(entry.path(), target);
            }
        }
        copy.program = prefix / "bin/rallora";
    }

    gamecopy::GameCopy copy;
    fs::path prefix;
};

class InstalledGameTest : public ::testing::Test {
   protected:
    void SetUp() override {
        if (!fs::exists("rallora")) GTEST_SKIP() << "the game binary is not in the working folder";
    }
};

TEST_F(InstalledGameTest, KeepsThePlayersFilesInTheXdgFoldersAndWritesNothingIntoItsInstall) {
    for (const char* tool : {"xvfb-run", "xdotool", "import"}) {
        if (!gamecopy::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const InstalledCopy installed;
    const gamecopy::GameCopy& copy = installed.copy;
    const std::set<std::string> before = inventory(installed.prefix);
    // The configuration folder named, the data folder's variable empty and the cache folder's
    // relative: the last two fall back to their defaults under HOME. (The graphics driver's
    // shader cache, which takes a relative XDG_CACHE_HOME as it stands, is switched off: its
    // files are not the game's.)
    const std::string environment = "export HOME=\"$3/home\" XDG_CONFIG_HOME=\"$3/config\" "
                                    "XDG_DATA_HOME= XDG_CACHE_HOME=relative "
                                    "MESA_SHADER_CACHE_DISABLE=true\n";
    // The title starts building its demo circuit's guidance field at once; a second is plenty.
    const std::string script = environment + gamecopy::startAndWaitForWindow() +
                               gamecopy::WAIT_FOR_TITLE +
                               "wait_for_title\nsleep 1\nkill $game\nwait $game\necho $? > \"$3/status\"\n";
    ASSERT_EQ(copy.run(script, "1024x768"), 0) << copy.read("game.log");
    EXPECT_EQ(copy.read("status"), "0\n") << copy.read("game.log");

    const fs::path config = copy.root / "config/rallora";
    EXPECT_TRUE(fs::is_regular_file(config / Settings::FILE_NAME));
    EXPECT_TRUE(fs::is_regular_file(config / Preferences::FILE_NAME));
    EXPECT_TRUE(fs::is_directory(copy.root / "home/.local/share/rallora"));
    const fs::path caches = copy.root / "home/.cache/rallora" / InstallLayout::VERSION;
    ASSERT_TRUE(fs::is_directory(caches)) << copy.read("game.log");
    int circuitsCached = 0;
    AIGradientDescent field;
    for (const auto& circuit : fs::directory_iterator(caches)) {
        EXPECT_TRUE(field.readCache(circuit.path().string())) << circuit.path();
        circuitsCached++;
    }
    EXPECT_EQ(circuitsCached, 1) << "the title's demo circuit";

    EXPECT_EQ(inventory(installed.prefix), before) << "the game wrote into its install";
    EXPECT_TRUE(fs::is_empty(copy.elsewhere)) << "nothing is written where the game was started";
    EXPECT_FALSE(fs::exists(copy.root / "home/.config")) << "XDG_CONFIG_HOME was set";
    const std::string log = copy.read("game.log");
    for (const char* trouble : {"Error", "ERROR", "cannot", "Can't"}) {
        EXPECT_EQ(log.find(trouble), std::string::npos) << log;
    }
}

TEST_F(InstalledGameTest, HelpSaysWhereTheFilesAreAndMakesNoFolder) {
    const InstalledCopy installed;
    const gamecopy::GameCopy& copy = installed.copy;
    ASSERT_EQ(copy.run("export HOME=\"$3/home\" XDG_DATA_HOME=\"$3/data\"\nunset XDG_CONFIG_HOME "
                       "XDG_CACHE_HOME\ncd \"$2\"\n\"$1\" --help > \"$3/help.txt\"\n"),
              0);
    const std::string help = copy.read("help.txt");
    const std::string root = copy.root.string();
    for (const std::string& where :
         {fs::canonical(installed.prefix).string() + "/share/rallora/assets",
          root + "/home/.config/rallora/rlr_settings.cfg", root + "/home/.config/rallora/rlr_preferences.cfg",
          root + "/data/rallora/rlr_records.cfg",
          root + "/home/.cache/rallora/" + InstallLayout::VERSION}) {
        EXPECT_NE(help.find(where), std::string::npos) << where << " in\n" << help;
    }
    EXPECT_FALSE(fs::exists(copy.root / "home")) << "help only tells";
    EXPECT_FALSE(fs::exists(copy.root / "data"));
}

TEST(WindowIconTest, TheWindowShowsTheGeneratedIcon) {
    const fs::path dir = audiotest::makeTempDir("window-icon");
    Settings::setFilePath((dir / Settings::FILE_NAME).string());
    sf::Image icon;
    ASSERT_TRUE(icon.loadFromFile(WindowIcon::FILE));
    std::vector<std::uint32_t> property;
    {
        Game game(256, 224, 60);
        property = readWindowCardinals(game.getWindow().getSystemHandle(), "_NET_WM_ICON");
    }
    Settings::setFilePath(Settings::FILE_NAME);
    fs::remove_all(dir);

    // Width, height, then one ARGB value per pixel, row by row.
    const sf::Vector2u size = icon.getSize();
    ASSERT_GE(property.size(), 2u);
    EXPECT_EQ(property[0], size.x);
    EXPECT_EQ(property[1], size.y);
    ASSERT_EQ(property.size(), 2u + size.x * size.y);
    int different = 0;
    for (unsigned int y = 0; y < size.y; y++) {
        for (unsigned int x = 0; x < size.x; x++) {
            const sf::Color c = icon.getPixel(x, y);
            const std::uint32_t argb = (static_cast<std::uint32_t>(c.a) << 24) |
                                       (static_cast<std::uint32_t>(c.r) << 16) |
                                       (static_cast<std::uint32_t>(c.g) << 8) | c.b;
            if (property[2 + y * size.x + x] != argb) different++;
        }
    }
    EXPECT_EQ(different, 0);
}

TEST(WindowIconTest, AMissingIconGivesOneLineAndAVisibleStandIn) {
    fixture::CerrCapture capture;
    const sf::Image standIn = WindowIcon::load("assets/icons/none_such.png");
    EXPECT_EQ(capture.text(), "ERROR: Can't load picture 'assets/icons/none_such.png'\n");
    ASSERT_EQ(standIn.getSize(), sf::Vector2u(WindowIcon::STAND_IN_SIZE, WindowIcon::STAND_IN_SIZE));
    const unsigned int middle = WindowIcon::STAND_IN_SIZE / 2;
    EXPECT_EQ(standIn.getPixel(middle, middle).a, 255);
    EXPECT_NE(standIn.getPixel(0, 0), standIn.getPixel(middle, middle)) << "a frame around it";
}

TEST(IconPicturesTest, EverySizeIsDrawnAtItsSizeOnARoundedBadge) {
    for (const int size : ICON_SIZES) {
        const std::string file = "assets/icons/rallora_" + std::to_string(size) + ".png";
        sf::Image icon;
        ASSERT_TRUE(icon.loadFromFile(file)) << file;
        const auto last = static_cast<unsigned int>(size - 1), middle = static_cast<unsigned int>(size / 2);
        ASSERT_EQ(icon.getSize(), sf::Vector2u(last + 1, last + 1)) << file;
        for (const sf::Vector2u corner : {sf::Vector2u(0, 0), sf::Vector2u(last, 0), sf::Vector2u(0, last),
                                          sf::Vector2u(last, last)}) {
            EXPECT_EQ(icon.getPixel(corner.x, corner.y).a, 0) << file << " corner";
        }
        EXPECT_EQ(icon.getPixel(middle, middle).a, 255) << file << " middle";
        // Drawn, not flat: the kart and the sky give many colours.
        std::set<sf::Uint32> colours;
        for (unsigned int y = 0; y <= last; y++) {
            for (unsigned int x = 0; x <= last; x++) colours.insert(icon.getPixel(x, y).toInteger());
        }
        EXPECT_GT(colours.size(), MANY_COLOURS) << file;
    }
}

// Runs a checker on a file: what it says (its error stream too) when it is not content, empty
// when it is. With `onlyErrorStream`, anything on its error stream counts, whatever its status
// (the manual page formatter warns without failing).
std::string complaints(const std::string& command, const fs::path& file, bool onlyErrorStream = false) {
    const fs::path dir = audiotest::makeTempDir("validate");
    const std::string output = (dir / "output.txt").string(), errors = (dir / "errors.txt").string();
    const int status = std::system((command + " '" + file.string() + "' > '" + output + "' 2> '" +
                                    errors + "'").c_str());
    const std::string said = readAll(errors), printed = readAll(output);
    fs::remove_all(dir);
    if (onlyErrorStream) return said;
    return status == 0 ? std::string() : "exit status " + std::to_string(status) + ": " + printed + said;
}

TEST(DesktopFilesTest, DesktopEntryMetadataAndManualPageAreValid) {
    for (const char* tool : {"desktop-file-validate", "appstreamcli", "man"}) {
        if (!gamecopy::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed (make deps)";
    }
    EXPECT_EQ(complaints("desktop-file-validate", SOURCE_DIR / "dist/org.rallora.rallora.desktop"), "");
    EXPECT_EQ(complaints("appstreamcli validate --no-net --pedantic",
                         SOURCE_DIR / "dist/org.rallora.rallora.metainfo.xml"),
              "");
    // What lintian runs on a manual page: any warning of the formatter counts.
    const fs::path manual = "dist/rallora.6";
    ASSERT_TRUE(fs::exists(manual)) << "configured by the build";
    EXPECT_EQ(complaints("LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z",
                         manual, true),
              "");
}

TEST(DesktopFilesTest, ManualAndHelpNameTheSameOptionsAndEveryFileCarriesTheGamesVersion) {
    const std::string manual = readAll("dist/rallora.6");
    const std::string help = CommandLine::helpText(std::nullopt, std::nullopt);
    const std::regex option(R"(--[a-z]+)");
    std::set<std::string> inHelp, inManual;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
        inHelp.insert(it->str());
    }
    const std::regex manualOption(R"(\\-\\-([a-z]+))");
    for (auto it = std::sregex_iterator(manual.begin(), manual.end(), manualOption); it != std::sregex_iterator();
         ++it) {
        inManual.insert("--" + (*it)[1].str());
    }
    EXPECT_EQ(inManual, inHelp);

    const std::string version = InstallLayout::VERSION;
    EXPECT_NE(manual.find("\"Rallora " + version + "\""), std::string::npos);
    // The newest release comes first in the metadata and in the package's changelog.
    const std::string metainfo = readAll(SOURCE_DIR / "dist/org.rallora.rallora.metainfo.xml");
    std::smatch release;
    ASSERT_TRUE(std::regex_search(metainfo, release, std::regex(R"(<release version="([^"]+)\")")));
    EXPECT_EQ(release[1].str(), version);
    const std::string changelog = readAll(SOURCE_DIR / "dist/debian/changelog");
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(changelog, entry, std::regex(R"(^rallora \(([^-)]+)-[0-9]+\))")));
    EXPECT_EQ(entry[1].str(), version);
}

// What each document says the game is matches the game: one or two players, the grand prix,
// versus and the time trial with its ghost (the game once was for one player against seven
// computer drivers, and its descriptions said so long after); and the manual's FILES names
// every file the game keeps for the player.
TEST(DesktopFilesTest, EveryDescriptionSaysWhatTheGameOffersAndTheManualListsItsFiles) {
    const std::string readme = readAll(SOURCE_DIR / "README.md");
    const std::string manual = readAll("dist/rallora.6");
    const std::string desktop = readAll(SOURCE_DIR / "dist/org.rallora.rallora.desktop");
    const std::string metainfo = readAll(SOURCE_DIR / "dist/org.rallora.rallora.metainfo.xml");
    const std::string help = CommandLine::helpText(std::nullopt, std::nullopt);
    // The part of each that describes the game.
    const auto between = [](const std::string& text, const std::string& from, const std::string& to) {
        const std::size_t start = text.find(from);
        const std::size_t end = text.find(to, start);
        return start == std::string::npos || end == std::string::npos
                   ? std::string()
                   : text.substr(start, end - start);
    };
    const struct {
        const char* document;
        std::string description;
    } documents[] = {
        {"README", between(readme, "Rallora is", "\n\n")},
        {"manual", between(manual, ".SH NAME", ".SH OPTIONS")},
        {"desktop entry", between(desktop, "Comment=", "\n")},
        {"metadata", between(metainfo, "<summary>", "</p>")},
        {"help", between(help, "Rallora,", "\n\n")},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.document);
        ASSERT_FALSE(d.description.empty());
        EXPECT_NE(d.description.find("two players"), std::string::npos) << d.description;
        EXPECT_NE(d.description.find("time trial"), std::string::npos) << d.description;
        for (const char* stale : {"seven computer drivers", "single-player", "for one player:"}) {
            EXPECT_EQ(d.description.find(stale), std::string::npos) << stale;
        }
    }
    const std::string files = between(manual, ".SH FILES", ".SH ENVIRONMENT");
    for (const std::string& file :
         {std::string(Settings::FILE_NAME), std::string(Preferences::FILE_NAME),
          std::string(Records::FILE_NAME), std::string(RaceRecording::LAST_RACE_FILE),
          std::string(ReplayLibrary::FOLDER) + "/", std::string(GhostFiles::FOLDER) + "/"}) {
        EXPECT_NE(files.find(file), std::string::npos) << file;
    }
}

}  // namespace
