// Damaged assets (a cut-off picture, a sound file that is no sound, a course file of garbage):
// each gives one clear line on the error stream and the game goes on with a neutral stand-in,
// as it does for missing files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Err.hpp>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audiotestsupport.h"
#include "course_fixture.h"
#include "entities/obstacle.h"
#include "entities/pipe.h"
#include "entities/stompblock.h"
#include "entities/wallobject.h"
#include "gamecopy.h"
#include "hugepicture.h"
#include "map/map.h"
#include "map/mode7.h"

namespace {

namespace fs = std::filesystem;

// A real picture cut off after its first part, as an interrupted copy leaves it.
void writeCutPicture(const fs::path& path) {
    sf::Image picture;
    picture.create(200, 100, sf::Color(40, 90, 200));
    ASSERT_TRUE(picture.saveToFile(path.string()));
    fs::resize_file(path, fs::file_size(path) / 2);
}

// What the graphics library writes on its own error stream while it lives.
class LibraryErrorCapture {
   public:
    LibraryErrorCapture() : previous(sf::err().rdbuf(captured.rdbuf())) {}
    ~LibraryErrorCapture() { sf::err().rdbuf(previous); }
    LibraryErrorCapture(const LibraryErrorCapture&) = delete;
    LibraryErrorCapture& operator=(const LibraryErrorCapture&) = delete;

    std::string text() const { return captured.str(); }

   private:
    std::ostringstream captured;
    std::streambuf* previous;
};

class DamagedAssets : public ::testing::Test {
   protected:
    void SetUp() override { dir = audiotest::makeTempDir("damaged-assets"); }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(DamagedAssets, CutOffWallObjectPicturesGiveOneLineEachAndNoTexture) {
    const fs::path cut = dir / "cut.png";
    writeCutPicture(cut);
    fixture::CerrCapture errors;
    LibraryErrorCapture libraryErrors;
    WallObject::loadAssets(cut.string());
    Pipe::loadAssets(cut.string(), sf::IntRect(0, 0, 24, 32), sf::IntRect(30, 0, 24, 32));
    Stompblock::loadAssets(cut.string(), sf::IntRect(0, 40, 24, 32), sf::IntRect(30, 40, 24, 32));
    Obstacle::loadAssets(cut.string(), {{{0, 80, 24, 32}, {30, 80, 24, 32}, {60, 80, 24, 32}}});

    const std::string line = "ERROR: Can't load image '" + cut.string() + "'\n";
    EXPECT_EQ(errors.text(), line + line + line + line);
    EXPECT_EQ(libraryErrors.text(), "") << "the graphics library's own lines came through";
    for (const LazyTexture* texture : {&WallObject::assetShadow, &Pipe::assetGreenTexture,
                                       &Pipe::assetOrangeTexture, &Stompblock::assetNormal,
                                       &Stompblock::assetSuper, &Obstacle::assetLooks[0],
                                       &Obstacle::assetLooks[1], &Obstacle::assetLooks[2]}) {
        EXPECT_EQ(texture->getSize(), sf::Vector2u(0, 0));
    }
    // Objects made after such a load draw nothing, and nothing fails.
    Pipe pipe({100, 100}, true);
    EXPECT_EQ(pipe.getSprite().getTextureRect().width, 0);
    Obstacle snowman({100, 100}, Obstacle::Look::SNOWMAN);
    EXPECT_EQ(snowman.getSprite().getTextureRect().width, 0);
}

TEST_F(DamagedAssets, AFirstCircuitThatCannotBeLoadedShowsANeutralCourseAndMinimap) {
    const std::string folder = (dir / "circuit").string();
    fs::create_directories(folder);
    for (const char* name : {"base.png", "sky_back.png", "sky_front.png", "edge.png"}) {
        writeCutPicture(fs::path(folder) / name);
    }
    std::ofstream(folder + "/base.txt") << fixture::uniformLands('0');
    std::ofstream(folder + "/objects.txt") << fixture::PLAIN_OBJECTS;

    sf::RenderWindow window(sf::VideoMode(256, 224), "minimap");
    Map& map = Map::instance;
    const sf::RenderTarget* const previousWindow = map.gameWindow;
    map.gameWindow = &window;
    for (sf::Image* picture : {&map.assetCourseBase, &map.assetCourse, &map.assetSkyBack,
                               &map.assetSkyFront, &map.assetEdges, &map.assetMinimap}) {
        *picture = sf::Image();
    }
    fixture::CerrCapture errors;
    EXPECT_FALSE(Map::loadCourse(folder));
    map.gameWindow = previousWindow;

    EXPECT_EQ(fixture::countLines(errors.text()), 1) << errors.text();
    EXPECT_NE(errors.text().find("base.png'; the circuit is not loaded"), std::string::npos);
    EXPECT_EQ(Map::sampleMap(sf::Vector2f(0.5f, 0.5f)), Map::NEUTRAL_COLOR);
    ASSERT_EQ(map.assetMinimap.getSize(), Mode7::minimapSize(window.getSize()));
    EXPECT_EQ(map.assetMinimap.getPixel(128, 56), Map::NEUTRAL_COLOR);
}

// The real game with a copy of its assets in which a few files are damaged: it starts, goes
// through the menus into a race on the damaged circuit, skips the fly-over, races for a few
// seconds under the accelerate key and ends on a window close with status 0.
const char* const AFTER_WINDOW_DRIVE_AND_CLOSE = R"(xdotool windowfocus --sync "$window" 2> /dev/null
into_a_versus_race
xdotool key Return
sleep 6
xwd -id "$window" -silent > "$3/first.xwd"
xdotool keydown x
sleep 2
xdotool keyup x
xwd -id "$window" -silent > "$3/second.xwd"
"$closewindow" "$window"
wait_for_end "$3/status"
)";

bool gameToolsAvailable() {
    for (const char* file : {"rallora", "rallora-closewindow", "assets"}) {
        if (!fs::exists(file)) return false;
    }
    for (const char* tool : {"xvfb-run", "xdotool", "xwd", "import"}) {
        if (!gamecopy::toolAvailable(tool)) return false;
    }
    return true;
}

TEST_F(DamagedAssets, TheGameRunsOnWithCutAndHugePicturesAndBrokenSounds) {
    if (!gameToolsAvailable()) GTEST_SKIP() << "the game, its assets or a display tool is missing";
    gamecopy::GameCopy game("damaged-game", false);
    const fs::path assets = game.gameFolder / "assets";
    fs::copy("assets", assets, fs::copy_options::recursive);

    // One of each kind of loader: HUD pictures, wall objects, items, sounds, music.
    const std::vector<std::string> cutPictures = {"assets/gui/items.png", "assets/objects/wall/misc.png",
                                                  "assets/misc/shadow.png", "assets/drivers/grumak.png"};
    for (const std::string& picture : cutPictures) {
        const fs::path file = game.gameFolder / picture;
        fs::resize_file(file, fs::file_size(file) / 3);
    }
    // Under a hundred kilobytes, gigabytes once decoded.
    const std::string hugePicture = "assets/misc/coin.png";
    ASSERT_TRUE(hugepicture::write((game.gameFolder / hugePicture).string(), 20000, 20000));
    std::mt19937 random(7);
    std::string garbage(3000, ' ');
    for (char& c : garbage) c = static_cast<char>(random() % 256);
    for (const std::string& file : {std::string("assets/sfx/coin.ogg"),
                                    std::string("assets/music/tournament_win.ogg")}) {
        std::ofstream(game.gameFolder / file, std::ios::binary | std::ios::trunc) << garbage;
    }

    const std::string script = "closewindow='" + fs::absolute("rallora-closewindow").string() +
                               "'\n" + gamecopy::startAndWaitForWindow() +
                               gamecopy::WAIT_FOR_TITLE + gamecopy::INTO_A_VERSUS_RACE +
                               AFTER_WINDOW_DRIVE_AND_CLOSE;
    ASSERT_EQ(game.run(script, "1024x768"), 0) << game.read("game.log");
    const std::string log = game.read("game.log");
    EXPECT_EQ(game.read("status"), "0\n") << log;
    for (const std::string& picture : cutPictures) {
        EXPECT_NE(log.find("'" + picture + "'"), std::string::npos) << picture << " not named:\n" << log;
    }
    EXPECT_NE(log.find("ERROR: Can't load picture '" + hugePicture +
                       "' (it is 20000 x 20000 pixels, more than the 2048 x 2048 the game can use)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("assets/sfx/coin.ogg"), std::string::npos) << log;
    EXPECT_NE(log.find("assets/music/tournament_win.ogg"), std::string::npos) << log;
    // The graphics library's own complaints about pictures are replaced by the game's lines.
    EXPECT_EQ(log.find("Failed to load image"), std::string::npos) << log;
    // The race went on: the picture moved.
    EXPECT_NE(game.read("first.xwd"), game.read("second.xwd"));
}

// From the title into a versus race on the first circuit, which lacks its land grid: the circuit
// menu shows no preview but the reason, and the race is refused and the game back on the
// title, which says why. The screenshots are kept as PNG files.
const char* const INTO_A_REFUSED_RACE = R"(xdotool windowfocus --sync "$window" 2> /dev/null
wait_for_title
xdotool key Return
sleep 1; xdotool key Down; xdotool key Return
sleep 1; xdotool key Down; sleep 0.3; xdotool key Return
sleep 1.5
import -window "$window" "$3/circuit_menu.png"
xdotool key Return
sleep 2.5; xdotool key Return
sleep 0.3; xdotool key Return
sleep 3
import -window "$window" "$3/back_on_the_title.png"
"$closewindow" "$window"
for i in $(seq 1 300); do
  kill -0 $game 2> /dev/null || break
  sleep 0.1
done
kill -0 $game 2> /dev/null && { kill -KILL $game; echo hung > "$3/status"; exit 0; }
wait $game
echo $? > "$3/status"
)";

// Whether the top band of the screenshot holds the notice's first line, in the menus' second
// colour (nothing else on the title or in a race shows it there).
bool showsANotice(const fs::path& screenshot) {
    sf::Image picture;
    if (!picture.loadFromFile(screenshot.string())) return false;
    const unsigned int band = picture.getSize().y / 10;
    for (unsigned int y = 0; y < band; y++) {
        for (unsigned int x = 0; x < picture.getSize().x; x++) {
            if (picture.getPixel(x, y) == sf::Color(214, 0, 214)) return true;
        }
    }
    return false;
}

TEST_F(DamagedAssets, ARaceOnACircuitWithAMissingFileIsRefusedAndTheTitleSaysWhy) {
    if (!gameToolsAvailable()) GTEST_SKIP() << "the game, its assets or a display tool is missing";
    gamecopy::GameCopy game("refused-race", false);
    fs::copy("assets", game.gameFolder / "assets", fs::copy_options::recursive);
    const std::string circuit = "assets/circuit/maple_meadows_1";
    fs::remove(game.gameFolder / circuit / "base.txt");

    const std::string script = "closewindow='" + fs::absolute("rallora-closewindow").string() +
                               "'\n" + gamecopy::startAndWaitForWindow() +
                               gamecopy::WAIT_FOR_TITLE + INTO_A_REFUSED_RACE;
    ASSERT_EQ(game.run(script, "1024x768"), 0) << game.read("game.log");
    const std::string log = game.read("game.log");
    EXPECT_EQ(game.read("status"), "0\n") << log;
    const std::string refusal = "ERROR: Can't find files for '" + circuit + "': base.txt is missing";
    // Once for the preview, once for the race.
    EXPECT_GE(std::count_if(log.begin(), log.end(), [](char c) { return c == '\n'; }), 2);
    const std::size_t first = log.find(refusal);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(refusal, first + 1), std::string::npos) << log;
    EXPECT_TRUE(showsANotice(game.root / "circuit_menu.png"));
    EXPECT_TRUE(showsANotice(game.root / "back_on_the_title.png"));
}

}  // namespace
