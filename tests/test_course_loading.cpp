/*
 * Checks how a folder on disk becomes the shared circuit and how a race is then built on it. The
 * CourseLoading tests write pictures, a land grid and an object list, load them through
 * Map::loadCourse, and read the result back from Map::instance, Map::getCircuit and the captured
 * error stream. A folder that cannot be read as a whole must leave the previous circuit in place,
 * while odd but readable values are cut, replaced or skipped. The other tests need no circuit
 * folder and hand grids, rectangles and pictures straight to Map or Circuit. Map::instance
 * outlives a single test, so a test has to load or set what it reads.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "ai/gradientdescent.h"
#include "app/game.h"
#include "course_fixture.h"
#include "entities/collisionhashmap.h"
#include "entities/item.h"
#include "entities/obstacle.h"
#include "entities/pipe.h"
#include "entities/stompblock.h"
#include "map/floorobject.h"
#include "race/raceworld.h"
#include "saved/settings.h"

using namespace fixture;

namespace {

// The parameters that open objects.txt: three land materials, the goal rectangle, the start area
// (both x, y, width, height in course pixels) and the AI far vision, here 5. A test appends the
// number of floor objects, their records of six values, the number of wall objects and their
// records of three values, in that order.
const std::string HEADER = "1 2 4\n100 200 64 16\n96 216 64 16\n5\n";

// An item that only sits there.
class StillItem : public Item {
   public:
    // The position is given in pixels, unlike the wall objects' positions checked below, which are
    // fractions of the course: a wall object at 512 pixels reads 0.5.
    explicit StillItem(const sf::Vector2f& pixelPosition)
        : Item(pixelPosition, 1.0f, 2.0f, 0.0f, Map::COURSE_SIZE, Map::COURSE_SIZE) {}
    // Doing nothing keeps the item where it was put, so a test can look it up in the cell of its
    // own position.
    void update(const sf::Time&) override {}
    std::string name() const override { return "StillItem"; }
};

// The cast also accepts classes derived from T, and a null object gives false instead of a crash.
template <typename T>
bool isA(const std::shared_ptr<FloorObject>& object) {
    return dynamic_cast<T*>(object.get()) != nullptr;
}

// Looks up the cell that belongs to the object's own position and compares raw addresses. Asking
// for exactly one hit catches an object that was not registered as well as one registered twice in
// the same cell, which could happen if several points of one object fall into it.
bool staticCellHolds(const RaceWorld& race, const std::shared_ptr<WallObject>& object) {
    const CollisionHashMap::Cell& cell = race.getCells().getStaticCell(object->position);
    return std::count(cell.begin(), cell.end(), object.get()) == 1;
}

// A race on the loaded circuit, with no kart.
struct RaceOnCircuit {
    // Declared before the world because members are initialised in declaration order and the
    // world's constructor is handed this array.
    RaceRankingArray ranking{};
    // Takes the circuit that is shared at the moment of construction, so a test must load its
    // course before it creates this struct. The driver list is empty, which leaves the circuit's
    // own objects as the contents to check.
    RaceWorld world{Map::sharedCircuit(), RaceWorld::DriverArray{}, ranking,
                    std::vector<std::shared_ptr<Driver>>{}, CCOption::CC_50};
};

// Gives each test its own temporary folder and the pictures that floor and wall objects need.
// GoogleTest builds a new fixture object per test, so folders written through load() cannot leak
// into the next one, although the circuit held by Map does stay.
class CourseLoading : public ::testing::Test {
   protected:
    // Runs before each test body, because loading a course paints floor objects into its picture
    // and therefore needs the floor sheet first.
    void SetUp() override {
        loadFloorAssets(writeFloorSheet(dir));
        // The pictures of the pipes and the scenery exist (empty): each object shows its own.
        Pipe::assetGreenTexture.make();
        // Both pipe textures have to exist as separate objects, since the loading test tells a
        // green pipe from an orange one by the address of the texture its sprite uses.
        Pipe::assetOrangeTexture.make();
        for (LazyTexture& look : Obstacle::assetLooks) look.make();
    }

    // Loads a circuit written from the given texts into a fresh subfolder and returns the
    // folder's path.
    std::string load(const std::string& name, const std::string& objects,
                     const std::string& lands = uniformLands('2'), sf::Uint8 baseBlue = BASE_BLUE) {
        // Using a name twice in one test writes to the same folder again; the loops below rely on
        // that and simply replace the files of the round before. The result of loadCourse is
        // dropped here, so a caller that cares must look at the error stream or at
        // Map::getCourse().
        const std::string folder = dir.file(name);
        writeCourse(folder, objects, lands, baseBlue);
        Map::loadCourse(folder);
        return folder;
    }

    // Owned by the fixture, so the path stays usable for the whole test body, including folders
    // that are damaged after they were written.
    TempDir dir;
};

// One folder with every object type in use, followed through all its results: parameters, floor
// objects, painted cells, pictures, wall objects and finally the cells of a race.
TEST_F(CourseLoading, LoadsEveryFileOfTheFolder) {
    const std::string objects = HEADER +
                                "6\n"
                                "0 16 24 0 0 0\n"     // zipper
                                "1 64 64 1 0 0\n"     // question panel
                                "2 128 0 2 0 0\n"     // oil slick
                                "3 200 8 3 0 0\n"     // coin
                                "4 300 300 0 40 8\n"  // horizontal ramp
                                "5 400 400 0 8 24\n"  // vertical ramp
                                "7\n"
                                "0 512 512\n1 520 512\n2 100 900\n3 900 100\n"
                                "4 200 700\n5 300 700\n6 400 700\n";
    // Starts capturing before the load, so the empty text proves that a complete folder loads
    // without a single message.
    CerrCapture errors;
    const std::string folder = load("complete", objects);
    EXPECT_EQ(errors.text(), "");

    const Circuit& circuit = Map::getCircuit();
    EXPECT_EQ(Map::getCourse(), folder);
    EXPECT_EQ(circuit.getLandMaterials(), (std::array<int, 3>{1, 2, 4}));
    // Comparing floats exactly is fine here: dividing by 1024, a power of two, only changes the
    // exponent, so these pixel values lose no digits.
    EXPECT_EQ(circuit.getGoal(),
              sf::FloatRect(100 / 1024.0f, 200 / 1024.0f, 64 / 1024.0f, 16 / 1024.0f));
    EXPECT_EQ(circuit.getStartArea(),
              sf::FloatRect(96 / 1024.0f, 216 / 1024.0f, 64 / 1024.0f, 16 / 1024.0f));
    EXPECT_EQ(circuit.getAIFarVision(), 5);

    const std::vector<std::shared_ptr<FloorObject>> floors = circuit.makeFloorObjects();
    // An assertion and not an expectation, because the indexes below would run past the end of a
    // shorter list. The objects come back in file order, which is what ties index k to the k-th
    // record.
    ASSERT_EQ(floors.size(), 6u);
    EXPECT_TRUE(isA<Zipper>(floors[0]));
    EXPECT_TRUE(isA<QuestionPanel>(floors[1]));
    EXPECT_TRUE(isA<OilSlick>(floors[2]));
    EXPECT_TRUE(isA<Coin>(floors[3]));
    EXPECT_TRUE(isA<RampHorizontal>(floors[4]));
    EXPECT_TRUE(isA<RampVertical>(floors[5]));
    for (std::size_t k = 0; k < floors.size(); k++) {
        // Of the six records only the question panel (index 1) and the coin (index 3) count as
        // special.
        EXPECT_EQ(circuit.isSpecialFloorObject(k), k == 1 || k == 3) << "floor object " << k;
    }
    EXPECT_EQ(floors[2]->orientation, FloorObjectOrientation::ORIENTATION_2);

    // Land values painted into the grid: [row][column] = [y / 8][x / 8].
    const auto& lands = circuit.getLands();
    // The zipper at pixel (16, 24) covers 16 x 16 pixels, that is columns 2 and 3 and rows 3 and
    // 4. The two checks after these look one cell above and one below, so a zipper that is shifted
    // or too large is noticed.
    EXPECT_EQ(lands[3][2], MapLand::ZIPPER);
    EXPECT_EQ(lands[4][3], MapLand::ZIPPER);
    EXPECT_EQ(lands[2][2], MapLand::SLOW);
    EXPECT_EQ(lands[5][3], MapLand::SLOW);
    EXPECT_EQ(lands[9][9], MapLand::SPECIAL);
    EXPECT_EQ(lands[1][17], MapLand::OIL_SLICK);
    // A coin takes a single cell: pixel (200, 8) is column 25, row 1, and column 26 beside it must
    // keep the land from the file.
    EXPECT_EQ(lands[1][25], MapLand::SPECIAL);
    EXPECT_EQ(lands[1][26], MapLand::SLOW);
    // The ramp starts at pixel 300, and 300 / 8 = 37.5 is truncated to 37. Its width of 40 pixels
    // gives five cells, 37 to 41, and its height of 8 gives one row.
    for (int column = 37; column <= 41; column++) {
        EXPECT_EQ(lands[37][column], MapLand::RAMP_HORIZONTAL) << column;
    }
    EXPECT_EQ(lands[37][42], MapLand::SLOW);
    for (int row = 50; row <= 52; row++) EXPECT_EQ(lands[row][50], MapLand::RAMP_VERTICAL);
    // Counts what is left of the land in the file, so paint in any unexpected place fails too.
    // Zipper, panel and oil slick take 4 cells each, the coin 1, the ramps 5 and 3: 21 in total,
    // which leaves 16363 of 16384.
    EXPECT_EQ(countCells(MapLand::SLOW), 128 * 128 - 4 - 4 - 4 - 1 - 5 - 3);

    // Pictures: the live course carries the zipper, the pristine one does not.
    const Map& map = Map::instance;
    // The written pictures carry their own coordinates in red and green and a value per picture in
    // blue, so one pixel tells both where it came from and which file it belongs to. Pixel (16,
    // 24) is the zipper's top-left corner and thus shows pixel (0, 0) of the sheet.
    EXPECT_EQ(map.assetCourse.getPixel(16, 24), sheetPixel(0, 0));
    EXPECT_EQ(map.assetCourseBase.getPixel(16, 24), sf::Color(16, 24, BASE_BLUE));
    EXPECT_EQ(map.assetSkyBack.getPixel(3, 2), sf::Color(3, 2, SKY_BACK_BLUE));
    EXPECT_EQ(map.assetSkyFront.getSize(), sf::Vector2u(32, 16));
    EXPECT_EQ(map.assetEdges.getPixel(1, 1), sf::Color(1, 1, EDGE_BLUE));

    const std::vector<std::shared_ptr<WallObject>> walls = circuit.makeWallObjects();
    ASSERT_EQ(walls.size(), 7u);
    const auto* block = dynamic_cast<Stompblock*>(walls[0].get());
    const auto* superBlock = dynamic_cast<Stompblock*>(walls[1].get());
    // Has to hold before the pointers are used below, since a failed pointer cast gives null.
    ASSERT_TRUE(block && superBlock);
    EXPECT_FALSE(block->isSuper);
    EXPECT_TRUE(superBlock->isSuper);
    EXPECT_EQ(block->position, sf::Vector2f(0.5f, 0.5f));
    // Casting to a reference throws std::bad_cast for the wrong type, which GoogleTest reports as
    // a failure, so no null check is needed.
    EXPECT_EQ(dynamic_cast<Pipe&>(*walls[2]).sprite.getTexture(),
              Pipe::assetGreenTexture.get());
    EXPECT_EQ(dynamic_cast<Pipe&>(*walls[3]).sprite.getTexture(),
              Pipe::assetOrangeTexture.get());
    // The cactus, the snowman and the totem.
    for (std::size_t k = 0; k < Obstacle::NUM_LOOKS; k++) {
        // Wall types 4, 5 and 6 select looks 0, 1 and 2. The records stand at x = 200, 300 and
        // 400, hence 200 + 100 * k.
        const auto& object = dynamic_cast<Obstacle&>(*walls[4 + k]);
        EXPECT_EQ(object.sprite.getTexture(), Obstacle::assetLooks[k].get()) << k;
        EXPECT_EQ(object.position, sf::Vector2f((200 + 100 * k) / 1024.0f, 700 / 1024.0f)) << k;
    }
    const RaceOnCircuit race;
    for (const auto& object : race.world.getWallObjects()) {
        EXPECT_TRUE(staticCellHolds(race.world, object));
    }
}

// Builds a land grid in which a lost, doubled or shifted cell shows. The value is (row * 7 +
// column) % 11, and because 128 % 11 is also 7 the sequence runs on without a break from row to
// row: row 0 ends with 6 and row 1 starts with 7. The callback receives the row's 128 characters
// and returns them in the layout under test, with or without a line end.
std::string patternedLands(const std::function<std::string(int row, const std::string&)>& line) {
    // The colon follows '9' in ASCII and stands for the value 10, so the index of a character here
    // is its land value.
    static const std::string LANDS = "0123456789:";
    std::string text;
    for (int row = 0; row < Map::LAND_GRID_SIZE; row++) {
        std::string cells;
        for (int column = 0; column < Map::LAND_GRID_SIZE; column++) {
            cells += LANDS[static_cast<std::size_t>((row * 7 + column) % 11)];
        }
        text += line(row, cells);
    }
    return text;
}

// Line ends, spaces, tabs and blank lines must carry no meaning in base.txt: only the order of the
// cell characters decides which cell they fill.
TEST_F(CourseLoading, LandGridLayoutsAllReadTheSame) {
    const std::vector<std::pair<std::string, std::string>> layouts = {
        {"compact", patternedLands([](int, const std::string& c) { return c + "\n"; })},
        {"windows line ends", patternedLands([](int, const std::string& c) { return c + "\r\n"; })},
        {"spaces between cells", patternedLands([](int, const std::string& c) {
             std::string spaced;
             for (char cell : c) spaced += std::string(1, cell) + " ";
             return spaced + "\n";
         })},
        {"tabs and blank lines",
         patternedLands([](int, const std::string& c) { return "\t" + c + "\n\n"; })},
        {"one long line", patternedLands([](int, const std::string& c) { return c; })},
    };
    for (const auto& layout : layouts) {
        // Created anew in each round, so a message is charged to the layout that caused it.
        CerrCapture errors;
        load("lands", PLAIN_OBJECTS, layout.second);
        EXPECT_EQ(errors.text(), "") << layout.first;
        for (int row = 0; row < Map::LAND_GRID_SIZE; row++) {
            for (int column = 0; column < Map::LAND_GRID_SIZE; column++) {
                // Stops at the first wrong cell, because one skipped character would shift
                // everything after it and report thousands of failures.
                ASSERT_EQ(static_cast<int>(Map::getCircuit().getLands()[row][column]),
                          (row * 7 + column) % 11)
                    << layout.first << " at " << row << ", " << column;
            }
        }
    }
    // Reads the circuit of the last layout. Cell (0, 10) is the first one with value 10, which
    // ties the colon to its land type by name.
    EXPECT_EQ(Map::getCircuit().getLands()[0][10], MapLand::GRADIENT_LINK);
}

// What a refused circuit must leave: the circuit loaded before, whole, under its own name.
void expectPreviousCircuit(const std::string& previous, const std::string& what) {
    // The values checked here differ from those of the damaged folder where it matters: that one
    // is written with land '0' and blue 99, the previous one with land '2', BASE_BLUE and a zipper
    // at (16, 24). A half-finished load that had already replaced the grid or the base picture
    // would therefore show.
    const Map& map = Map::instance;
    EXPECT_EQ(Map::getCourse(), previous) << what;
    EXPECT_EQ(map.assetCourseBase.getPixel(5, 5), sf::Color(5, 5, BASE_BLUE)) << what;
    EXPECT_EQ(map.assetCourse.getPixel(16, 24), sheetPixel(0, 0)) << what;
    EXPECT_EQ(map.assetSkyBack.getPixel(1, 1), sf::Color(1, 1, SKY_BACK_BLUE)) << what;
    EXPECT_EQ(map.assetEdges.getPixel(1, 1), sf::Color(1, 1, EDGE_BLUE)) << what;
    const Circuit& circuit = Map::getCircuit();
    EXPECT_EQ(circuit.getFloorObjectCount(), 1u) << what;
    EXPECT_EQ(circuit.getWallObjectCount(), 1u) << what;
    EXPECT_EQ(circuit.getLands()[0][0], MapLand::SLOW) << what;
    EXPECT_EQ(circuit.getLands()[3][2], MapLand::ZIPPER) << what;
    EXPECT_EQ(circuit.getAIFarVision(), 5) << what;
}

// A circuit that lacks a file, or has one that ends early or is no picture the game can use,
// is not loaded at all: a race set up on it would otherwise run on the grid, pictures and
// objects the previous circuit left behind.
TEST_F(CourseLoading, ACircuitWithAMissingOrBrokenFileIsRefusedAndTheLoadedOneStays) {
    // One zipper and one green pipe, the counts and the painted cell that expectPreviousCircuit
    // looks for.
    const std::string previousObjects = HEADER + "1\n0 16 24 0 0 0\n1\n2 100 100\n";
    // A complete list of 16385 valid records, one more than the 128 x 128 = 16384 cells of the
    // grid. Since nothing is missing or malformed, the number itself must be the reason for the
    // refusal.
    std::string tooManyPipes = HEADER + "0\n16385\n";
    for (int i = 0; i < 16385; i++) tooManyPipes += "2 100 100\n";
    // Only the width is too large, by one pixel, which shows that each side is checked and not
    // just the area. The lambdas below hold this picture and tooManyPipes by reference, so both
    // must be declared outside the table.
    sf::Image largeCourse;
    largeCourse.create(Map::COURSE_SIZE + 1, 8, sf::Color::Green);
    // Each case starts from a complete folder and spoils one thing in it. In messageStart the '@'
    // stands for the folder, whose path is known only at run time; the text may stop early, as it
    // is compared as a prefix. The problem text carries no path.
    const struct {
        const char* what;
        std::function<void(const std::string& folder)> damage;
        std::string messageStart;  // the one line on the error stream, after the folder
        std::string problem;       // for the screen
    } cases[] = {
        {"no base.png", [](const std::string& f) { fs::remove(f + "/base.png"); },
         "ERROR: Can't find files for '@': base.png is missing", "base.png is missing"},
        {"no sky_back.png", [](const std::string& f) { fs::remove(f + "/sky_back.png"); },
         "ERROR: Can't find files for '@': sky_back.png is missing", "sky_back.png is missing"},
        {"no sky_front.png", [](const std::string& f) { fs::remove(f + "/sky_front.png"); },
         "ERROR: Can't find files for '@': sky_front.png is missing", "sky_front.png is missing"},
        {"no edge.png", [](const std::string& f) { fs::remove(f + "/edge.png"); },
         "ERROR: Can't find files for '@': edge.png is missing", "edge.png is missing"},
        {"no objects.txt", [](const std::string& f) { fs::remove(f + "/objects.txt"); },
         "ERROR: Can't find files for '@': objects.txt is missing", "objects.txt is missing"},
        {"no base.txt", [](const std::string& f) { fs::remove(f + "/base.txt"); },
         "ERROR: Can't find files for '@': base.txt is missing", "base.txt is missing"},
        {"base.txt a link to nowhere",
         [](const std::string& f) {
             // The file has to go first, since a link cannot be created under a name that exists.
             // Its target is absent, so the case expects the same message as for a file that is
             // not there at all.
             fs::remove(f + "/base.txt");
             fs::create_symlink(f + "/gone.txt", f + "/base.txt");
         },
         "ERROR: Can't find files for '@': base.txt is missing", "base.txt is missing"},
        {"base.png cut short",
         [](const std::string& f) { fs::resize_file(f + "/base.png", fs::file_size(f + "/base.png") / 2); },
         "ERROR: Can't load image '@/base.png'; the circuit is not loaded", "base.png is broken"},
        {"base.png wider than a course",
         [&](const std::string& f) { largeCourse.saveToFile(f + "/base.png"); },
         "ERROR: Can't load image '@/base.png' (it is 1025 x 8 pixels, more than the 1024 x 1024 "
         "the game can use); the circuit is not loaded",
         "base.png is broken"},
        {"base.txt cut short", [](const std::string& f) { writeText(f + "/base.txt", std::string(100, '2')); },
         "ERROR: '@/base.txt' holds only 100 of 16384 land cells; the circuit is not loaded",
         "base.txt is broken"},
        {"base.txt empty", [](const std::string& f) { writeText(f + "/base.txt", ""); },
         "ERROR: '@/base.txt' holds only 0 of 16384 land cells", "base.txt is broken"},
        {"base.txt a link to an endless device",
         [](const std::string& f) {
             // Reading this device never reaches an end, so the loader has to see that it is not a
             // regular file before it reads; a plain read to the end would hang the test.
             fs::remove(f + "/base.txt");
             fs::create_symlink("/dev/zero", f + "/base.txt");
         },
         "ERROR: '@/base.txt' is not a regular file; the circuit is not loaded",
         "base.txt cannot be read"},
        {"objects.txt empty", [](const std::string& f) { writeText(f + "/objects.txt", ""); },
         "ERROR: '@/objects.txt' ends or is malformed in its parameters; the circuit is not loaded",
         "objects.txt is broken"},
        {"words in the header", [](const std::string& f) { writeText(f + "/objects.txt", "1 2 x 4\n"); },
         "ERROR: '@/objects.txt' ends or is malformed in its parameters", "objects.txt is broken"},
        {"header cut short",
         [](const std::string& f) { writeText(f + "/objects.txt", "7 8 9\n100 200 64 16\n96 216"); },
         "ERROR: '@/objects.txt' ends or is malformed in its parameters", "objects.txt is broken"},
        {"no floor count", [](const std::string& f) { writeText(f + "/objects.txt", HEADER); },
         "ERROR: '@/objects.txt' ends or is malformed before the number of floor objects",
         "objects.txt is broken"},
        {"floor count beyond int",
         [](const std::string& f) { writeText(f + "/objects.txt", HEADER + "99999999999\n0 16 16 0 0 0\n"); },
         "ERROR: '@/objects.txt' ends or is malformed before the number of floor objects",
         "objects.txt is broken"},
        {"floor records cut short",
         [](const std::string& f) { writeText(f + "/objects.txt", HEADER + "2\n0 16 16 0 0 0\n3 64"); },
         "ERROR: '@/objects.txt' ends or is malformed after 1 of 2 floor objects",
         "objects.txt is broken"},
        {"a floor count no file holds",
         [](const std::string& f) {
             // The count is the largest int and parses well, but two records follow. The loader
             // must find the end of the file after 2 of them, and cannot take the promised number
             // as an amount to rely on. The case with 99999999999 differs: that number does not
             // fit an int, so reading the count itself fails.
             writeText(f + "/objects.txt", HEADER + "2147483647\n0 16 16 0 0 0\n3 64 64 0 0 0\n");
         },
         "ERROR: '@/objects.txt' ends or is malformed after 2 of 2147483647 floor objects",
         "objects.txt is broken"},
        {"word in a floor record",
         [](const std::string& f) { writeText(f + "/objects.txt", HEADER + "1\n0 abc 16 0 0 0\n1\n2 1 1\n"); },
         "ERROR: '@/objects.txt' ends or is malformed after 0 of 1 floor objects",
         "objects.txt is broken"},
        {"negative floor count",
         [](const std::string& f) { writeText(f + "/objects.txt", HEADER + "-5\n1\n2 100 100\n"); },
         "ERROR: '@/objects.txt' gives a negative number of floor objects (-5)",
         "objects.txt is broken"},
        {"negative wall count",
         [](const std::string& f) { writeText(f + "/objects.txt", HEADER + "0\n-2147483648\n"); },
         "ERROR: '@/objects.txt' gives a negative number of wall objects (-2147483648)",
         "objects.txt is broken"},
        {"no wall records", [](const std::string& f) { writeText(f + "/objects.txt", HEADER + "0\n1\n"); },
         "ERROR: '@/objects.txt' ends or is malformed after 0 of 1 wall objects",
         "objects.txt is broken"},
        {"more wall objects than any course has",
         [&](const std::string& f) { writeText(f + "/objects.txt", tooManyPipes); },
         "ERROR: '@/objects.txt' lists 16385 wall objects, more than any course has",
         "objects.txt is broken"},
    };
    for (const auto& c : cases) {
        // Loaded again for each case, so that a failure in one case does not make the following
        // ones fail as well.
        const std::string previous = load("previous", previousObjects, uniformLands('2'));
        ASSERT_EQ(Map::getCourse(), previous);
        const std::string folder = dir.file("broken");
        // Clears what the case before left behind. Without it a link in place of base.txt would
        // survive, and writing the new file would go through the link to its target.
        fs::remove_all(folder);
        writeCourse(folder, PLAIN_OBJECTS, uniformLands('0'), 99);
        c.damage(folder);

        // Begins after the previous circuit is loaded, so the single line counted below can come
        // only from the refused folder.
        CerrCapture errors;
        EXPECT_FALSE(Map::loadCourse(folder)) << c.what;
        std::string expected = c.messageStart;
        // Each expected text contains one '@', so replacing the first one is enough.
        expected.replace(expected.find('@'), 1, folder);
        EXPECT_EQ(countLines(errors.text()), 1) << c.what << ": " << errors.text();
        // Searching backwards from position 0 can match at position 0 only, which makes this a
        // test for the start of the text.
        EXPECT_EQ(errors.text().rfind(expected, 0), 0u) << c.what << ": " << errors.text();
        EXPECT_EQ(Map::getLoadProblem(), c.problem) << c.what;
        expectPreviousCircuit(previous, c.what);
    }
}

// Covers files that exist but cannot be decoded, once for each of the four pictures. The failing
// picture may be the last one read, so the loader must not put any of them in place before all
// have loaded.
TEST_F(CourseLoading, APictureThatDoesNotLoadKeepsThePreviousCircuit) {
    const std::vector<std::pair<const char*, std::string>> broken = {
        {"base.png", "this is no picture"},
        {"sky_back.png", ""},
        {"sky_front.png", std::string("\x89PNG\r\n\x1a\n", 8)},  // a header and nothing more
        {"edge.png", "GIF89a"},
    };
    for (const auto& picture : broken) {
        load("previous", HEADER + "0\n1\n2 100 100\n");
        const std::string folder = dir.file("broken");
        // Also repairs the picture spoilt in the round before, so exactly one file is broken in
        // each round.
        writeCourse(folder, PLAIN_OBJECTS, uniformLands('0'), 99);
        writeText(folder + "/" + picture.first, picture.second);

        CerrCapture errors;
        Map::loadCourse(folder);
        EXPECT_EQ(countLines(errors.text()), 1) << errors.text();
        // The closing quote is left out of the search because the message may go on in different
        // ways after the file name.
        EXPECT_NE(errors.text().find("ERROR: Can't load image '" + folder + "/" + picture.first),
                  std::string::npos)
            << errors.text();
        const Map& map = Map::instance;
        EXPECT_EQ(map.assetCourse.getPixel(5, 5), sf::Color(5, 5, BASE_BLUE)) << picture.first;
        EXPECT_EQ(map.assetSkyBack.getPixel(1, 1), sf::Color(1, 1, SKY_BACK_BLUE));
        EXPECT_EQ(map.assetEdges.getPixel(1, 1), sf::Color(1, 1, EDGE_BLUE));
        EXPECT_EQ(Map::getCircuit().getWallObjectCount(), 1u);
        EXPECT_EQ(Map::getCircuit().getLands()[0][0], MapLand::SLOW);
    }
}

// Covers a load that fails with no earlier circuit to fall back on: the pictures must still have a
// size, because drawing reads pixels from them.
TEST_F(CourseLoading, AFailedFirstLoadLeavesNeutralPicturesToDraw) {
    Map& map = Map::instance;
    // Empties the pictures to imitate a program that has loaded nothing yet; earlier tests in the
    // same process may have filled them.
    for (sf::Image* picture : {&map.assetCourseBase, &map.assetCourse, &map.assetSkyBack,
                               &map.assetSkyFront, &map.assetEdges}) {
        *picture = sf::Image();
    }
    // An empty picture has no pixel to read, so sampling has to notice the zero size and answer
    // with the neutral colour.
    EXPECT_EQ(Map::sampleMap(sf::Vector2f(0.5f, 0.5f)), Map::NEUTRAL_COLOR);
    EXPECT_EQ(Map::sampleMapColor(sf::Vector2f(0.5f, 0.5f)), Map::NEUTRAL_COLOR);

    CerrCapture errors;
    Map::loadCourse(dir.file("nowhere"));
    for (const sf::Image* picture : {&map.assetCourseBase, &map.assetCourse, &map.assetSkyBack,
                                     &map.assetSkyFront, &map.assetEdges}) {
        EXPECT_GT(picture->getSize().x, 0u);
        EXPECT_GT(picture->getSize().y, 0u);
    }
    // The course picture gets the full course size, and the sample after it reads the neutral
    // colour from a real pixel.
    EXPECT_EQ(map.assetCourse.getSize(), sf::Vector2u(1024, 1024));
    EXPECT_EQ(Map::sampleMap(sf::Vector2f(0.3f, 0.7f)), Map::NEUTRAL_COLOR);
}

// An object list that can be read to its end but holds values out of range. The two counts are the
// objects that remain after the invalid ones are dropped.
struct BrokenObjectsCase {
    const char* name;
    std::string objects;
    std::vector<std::string> messages;  // one line each
    std::size_t floorObjects;
    std::size_t wallObjects;
};

// Marks the border to the refused folders above: a record with the right number of values but an
// unknown type or orientation costs that record alone. In the first case types 7 and -1 go and the
// zipper between them stays, which shows that reading continues at the right place after a skip.
TEST_F(CourseLoading, OddObjectsAreSkippedWithOneLineEachAndTheRestLoads) {
    const std::string pipe = "2 100 100\n";
    const std::vector<BrokenObjectsCase> cases = {
        {"invalid floor types",
         HEADER + "3\n7 0 0 0 0 0\n0 16 16 0 0 0\n-1 0 0 0 0 0\n1\n" + pipe,
         {"ERROR: Invalid floor object type (7)", "ERROR: Invalid floor object type (-1)"},
         1,
         1},
        {"invalid wall type",
         HEADER + "0\n2\n7 10 10\n" + pipe,
         {"ERROR: Invalid wall object type (7)"},
         0,
         1},
        {"invalid orientations",
         HEADER + "3\n0 16 16 4 0 0\n3 32 32 -1 0 0\n1 48 48 3 0 0\n0\n",
         {"ERROR: Invalid floor object orientation (4)",
          "ERROR: Invalid floor object orientation (-1)"},
         1,
         0},
        {"absurd far vision",
         "1 2 4 100 200 64 16 96 216 64 16 2147483647 0 0",
         {"ERROR: AI far vision 2147483647 is out of range; using 128"},
         0,
         0},
    };
    for (const BrokenObjectsCase& c : cases) {
        CerrCapture errors;
        const std::string folder = load("odd_objects", c.objects);
        EXPECT_EQ(Map::getCourse(), folder) << c.name;
        const std::string text = errors.text();
        // Together with the search below, this allows the listed messages and nothing else.
        EXPECT_EQ(countLines(text), static_cast<int>(c.messages.size())) << c.name << ": " << text;
        for (const std::string& message : c.messages) {
            EXPECT_NE(text.find(message), std::string::npos) << c.name << ": " << text;
        }
        EXPECT_EQ(Map::getCircuit().getFloorObjectCount(), c.floorObjects) << c.name;
        EXPECT_EQ(Map::getCircuit().getWallObjectCount(), c.wallObjects) << c.name;
        EXPECT_EQ(Map::instance.assetCourseBase.getPixel(7, 7), sf::Color(7, 7, BASE_BLUE));
        // The last cell of the grid shows that the land file was read to its end.
        EXPECT_EQ(Map::getCircuit().getLands()[127][127], MapLand::SLOW) << c.name;
    }
    // Depends on the far vision case being the last in the table: the 2147483647 given there is
    // reduced to the maximum.
    EXPECT_EQ(Map::getCircuit().getAIFarVision(), Map::MAX_AI_FAR_VISION);
}

// The expected rectangles are the parts that lie on the course, in fractions of it. A line from
// 1000 to 1064 keeps 24 pixels; an area from -40 to 16 starts at 0 and keeps 16. A negative size
// becomes 0. In the last case the start area spans -1e38 to 2e38 in x and so covers the full
// width, while its top at 1e38 is cut to the lower edge with no height.
TEST_F(CourseLoading, FinishLineAndStartAreaOffTheCourseAreCutToIt) {
    constexpr float PX = 1.0f / 1024.0f;
    struct Case {
        const char* name;
        std::string rectangles;  // goal, then start area, in course pixels
        sf::FloatRect goal, startArea;
        // One message per rectangle that had to be cut, so 2 when both were.
        int messages;
    };
    const std::vector<Case> cases = {
        {"both on the course", "100 200 64 16 96 216 64 16",
         {100 * PX, 200 * PX, 64 * PX, 16 * PX}, {96 * PX, 216 * PX, 64 * PX, 16 * PX}, 0},
        {"line past the right edge", "1000 200 64 16 96 216 64 16",
         {1000 * PX, 200 * PX, 24 * PX, 16 * PX}, {96 * PX, 216 * PX, 64 * PX, 16 * PX}, 1},
        {"start area above the top", "100 200 64 16 96 -40 64 56",
         {100 * PX, 200 * PX, 64 * PX, 16 * PX}, {96 * PX, 0, 64 * PX, 16 * PX}, 1},
        {"negative sizes", "100 200 -64 16 96 216 64 -1",
         {100 * PX, 200 * PX, 0, 16 * PX}, {96 * PX, 216 * PX, 64 * PX, 0}, 2},
        {"far beyond any course", "1e30 -1e30 1e30 1e30 -1e38 1e38 3e38 3e38",
         {1, 0, 0, 0}, {0, 1, 1, 0}, 2},
    };
    for (const Case& c : cases) {
        CerrCapture errors;
        load("off_course", "1 2 4\n" + c.rectangles + "\n5\n0\n0\n");
        EXPECT_EQ(countLines(errors.text()), c.messages) << c.name << ": " << errors.text();
        EXPECT_EQ(Map::getCircuit().getGoal(), c.goal) << c.name;
        EXPECT_EQ(Map::getCircuit().getStartArea(), c.startArea) << c.name;
        // The guidance field is seeded from the line's cells: nothing off the grid is touched.
        AIGradientDescent field;
        // Nothing is compared here; the call has to finish for each of the cut lines, including
        // those without any width or height.
        field.buildGradient(Map::getCircuit().getLands(), Map::getCircuit().getGoal());
    }
}

TEST_F(CourseLoading, CharactersThatAreNoLandBecomeWalls) {
    // Starts from a grid of plain track, so the wall cells counted at the end come from the three
    // replaced characters alone.
    std::string lands = uniformLands('0');
    lands[0] = 'x';
    lands[5] = '!';
    // The slash stands directly before '0' in ASCII, which tests the lower end of the accepted
    // range.
    lands[6] = '/';
    CerrCapture errors;
    load("odd_lands", PLAIN_OBJECTS, lands);
    // Three bad characters give one message for the whole file, and the circuit is loaded
    // nevertheless.
    EXPECT_EQ(countLines(errors.text()), 1);
    EXPECT_NE(errors.text().find("holds characters that are no land type"), std::string::npos);
    EXPECT_EQ(Map::getCircuit().getLands()[0][0], MapLand::BLOCK);
    EXPECT_EQ(Map::getCircuit().getLands()[0][5], MapLand::BLOCK);
    EXPECT_EQ(Map::getCircuit().getLands()[0][1], MapLand::TRACK);
    EXPECT_EQ(countCells(MapLand::BLOCK), 3);
}

// Positions off the course are no error: the objects are kept and counted without a message, but
// painting must stay within the grid and the picture. Values such as 3e38 are far beyond int, so
// they have to be limited before they become an index.
TEST_F(CourseLoading, ObjectsOffTheCourseNeverPaintOrWriteOutsideIt) {
    const std::string objects = HEADER +
                                "7\n"
                                "0 1e9 1e9 0 0 0\n"
                                "0 -1e9 -5 0 0 0\n"
                                "3 3e38 0 0 0 0\n"
                                "2 0 -3e38 0 0 0\n"
                                "0 -4 -4 0 0 0\n"      // reaches into the top-left corner
                                "0 1020 1020 0 0 0\n"  // reaches off the bottom-right corner
                                "4 500 500 0 -50 8\n"  // a ramp of negative length: nothing
                                "3\n"
                                "2 1e9 -1e9\n3 -3e38 3e38\n0 2000 0.5\n";
    CerrCapture errors;
    load("far_away", objects);
    EXPECT_EQ(errors.text(), "");
    ASSERT_EQ(Map::getCircuit().getFloorObjectCount(), 7u);
    ASSERT_EQ(Map::getCircuit().getWallObjectCount(), 3u);

    // Cell coordinates are truncated: -0.5 and 0.5 both fall into cell 0, 127.5 into 127.
    EXPECT_EQ(Map::getCircuit().getLands()[0][0], MapLand::ZIPPER);
    EXPECT_EQ(Map::getCircuit().getLands()[127][127], MapLand::ZIPPER);
    // The corner zipper would touch 2 x 2 cells, but its two halves both fall into cell 0. The one
    // at 1020 has 127.5 and 128.5, of which only the first lies on the grid. That makes one cell
    // each, and the far objects and the negative ramp add none.
    EXPECT_EQ(countCells(MapLand::SLOW), 128 * 128 - 2);

    // The corner zipper is clipped: picture pixel (0, 0) shows frame pixel (4, 4).
    EXPECT_EQ(Map::instance.assetCourse.getPixel(0, 0), sheetPixel(4, 4));
    // The zipper spans pixels -4 to 11, so pixel 11 is the last of its 16 and pixel 12 shows the
    // course again.
    EXPECT_EQ(Map::instance.assetCourse.getPixel(11, 11), sheetPixel(15, 15));
    EXPECT_EQ(Map::instance.assetCourse.getPixel(12, 12), sf::Color(12, 12, BASE_BLUE));
    // Everything else of the 64-pixel picture is untouched.
    EXPECT_EQ(Map::instance.assetCourse.getPixel(63, 63), sf::Color(63, 63, BASE_BLUE));

    // Wall objects off the course land in the last row or column of the grid.
    const RaceOnCircuit race;
    for (const auto& object : race.world.getWallObjects()) {
        EXPECT_TRUE(staticCellHolds(race.world, object));
    }
}

// A length of 1e9 pixels must not lead to a picture of that size. The ramp is cut to 1024 x 1024
// pixels, which is the whole course: a hitbox of 1 x 1 and all 16384 cells.
TEST_F(CourseLoading, AnAbsurdlyLargeRampIsCutToTheCourse) {
    CerrCapture errors;
    load("huge_ramp", HEADER + "1\n4 0 0 0 1e9 1e9\n0\n");
    const std::vector<std::shared_ptr<FloorObject>> floors = Map::getCircuit().makeFloorObjects();
    ASSERT_EQ(floors.size(), 1u);
    const FloorObject& ramp = *floors[0];
    EXPECT_EQ(ramp.getCurrentImage().getSize(), sf::Vector2u(1024, 1024));
    EXPECT_EQ(ramp.hitbox, sf::FloatRect(0, 0, 1, 1));
    EXPECT_EQ(countCells(MapLand::RAMP_HORIZONTAL), 128 * 128);
}

// Guards against state carried from one race to the next, in items, dynamic cells or static cells.
TEST_F(CourseLoading, ARaceOnTheNextCircuitHasNoItemAndOnlyItsOwnWallObjects) {
    load("first", HEADER + "0\n1\n2 100 100\n");
    RaceOnCircuit first;
    auto item = std::make_shared<StillItem>(sf::Vector2f(300, 300));
    first.world.addItem(item);
    // A null item must not upset the rebuild that follows.
    first.world.addItem(nullptr);
    first.world.rebuildDynamicCells();
    const CollisionHashMap::Cell& cell = first.world.getCells().getDynamicCell(item->position);
    ASSERT_EQ(std::count(cell.begin(), cell.end(), item.get()), 1);
    // Holding the old pipe keeps its address in use, so a new object cannot be given the same one
    // and confuse the comparison by address below.
    const std::shared_ptr<WallObject> oldPipe = first.world.getWallObjects().at(0);

    load("second", HEADER + "0\n1\n3 900 900\n");
    const RaceOnCircuit second;
    EXPECT_TRUE(second.world.getItems().empty());
    for (const auto& cell : second.world.getCells().dynamicCells) EXPECT_TRUE(cell.empty());
    std::size_t registered = 0;
    // Goes through every static cell and not just the one expected, so an old pipe left anywhere
    // is found.
    for (const auto& cell : second.world.getCells().staticCells) {
        EXPECT_EQ(std::count(cell.begin(), cell.end(), oldPipe.get()), 0);
        registered += cell.size();
    }
    EXPECT_EQ(registered, 1u);  // the new pipe, in the one cell all its probe points share
    EXPECT_TRUE(staticCellHolds(second.world, second.world.getWallObjects().at(0)));
    // The pipe must point back to the race it belongs to, not to the first one, which still exists
    // here.
    EXPECT_EQ(second.world.getWallObjects().at(0)->world, &second.world);
}

// Each place lies 24 pixels below the one before: place 1 at 260, place 8 at 260 + 7 * 24 = 428.
// The two columns are 32 pixels apart. On the right half of the course odd places take the left
// column (584 against 616 for a centre of 600); on the left half they take the right one (312
// against 280 for a centre of 300).
TEST(MapGrid, PlayerInitialPositionsFormTwoStaggeredColumns) {
    struct Case {
        float centreX;
        int gridPosition;
        sf::Vector2f expected;
    };
    // Start area 64 x 16 pixels with its top at 216: the grid starts 28 below 232.
    const Case
        cases[] =
            {
                {600, 1, {584, 260}}, {600, 2, {616, 284}}, {600, 3, {584, 308}},
                {600, 8, {616, 428}}, {300, 1, {312, 260}}, {300, 2, {280, 284}},
                {512, 1, {496, 260}},  // the middle itself counts as the right half
            };
    for (const Case& c : cases) {
        CourseObjects objects;
        objects.startArea =
            sf::FloatRect((c.centreX - 32) / 1024.0f, 216 / 1024.0f, 64 / 1024.0f, 16 / 1024.0f);
        // Built directly from the start area, without files, so the shared circuit plays no part
        // in the result.
        const Circuit circuit("", Map::LandGrid{}, objects);
        EXPECT_EQ(circuit.getGridPosition(c.gridPosition), c.expected)
            << c.centreX << " #" << c.gridPosition;
    }
}

TEST(MapGrid, LandLookupTruncatesAndReadsOffTheGridAsOuter) {
    Map::LandGrid lands{};
    lands[0][0] = MapLand::ZIPPER;
    lands[127][127] = MapLand::SLOW;
    lands[64][32] = MapLand::BLOCK;
    EXPECT_EQ(Map::landOf(lands, {0.0f, 0.0f}), MapLand::ZIPPER);
    EXPECT_EQ(Map::landOf(lands, {-0.001f, -0.001f}), MapLand::ZIPPER);
    EXPECT_EQ(Map::landOf(lands, {0.9999f, 0.9999f}), MapLand::SLOW);
    EXPECT_EQ(Map::landOf(lands, {0.25f, 0.5f}), MapLand::BLOCK);
    EXPECT_EQ(Map::landOf(lands, {1.0f, 0.5f}), MapLand::OUTER);
    EXPECT_EQ(Map::landOf(lands, {0.5f, -0.01f}), MapLand::OUTER);
    // Converting NaN or 1e30 to an int is undefined in C++, so the lookup has to rule such values
    // out before the conversion.
    EXPECT_EQ(Map::landOf(lands, {std::nanf(""), 0.5f}), MapLand::OUTER);
    EXPECT_EQ(Map::landOf(lands, {1e30f, -1e30f}), MapLand::OUTER);
}

// The picture is 64 x 32, with different sides so that swapped axes show. Blue is 1 in one picture
// and 2 in the other, which tells whether each function reads its own. A position of 0.5 gives
// (32, 16), and 1.0 would give 64 and is held at 63.
TEST(MapPictures, SamplingClampsToThePictureAndNeverReadsOutside) {
    Map::instance.assetCourse = coordinatePicture(64, 32, 1);
    Map::instance.assetCourseBase = coordinatePicture(64, 32, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        sf::Vector2f position;
        unsigned int x, y;
    };
    // A position below the picture goes to the last pixel, not the first: x = -0.5 reads column
    // 63, as do NaN and 1e30. Only -0.001 still truncates to 0.
    const Case cases[] = {
        {{0.0f, 0.0f}, 0, 0},      {{0.5f, 0.5f}, 32, 16},    {{1.0f, 1.0f}, 63, 31},
        {{0.999f, 0.99f}, 63, 31}, {{-0.5f, 0.25f}, 63, 8},   {{-0.001f, 0.0f}, 0, 0},
        {{nan, 0.0f}, 63, 0},      {{1e30f, -1e30f}, 63, 31}, {{2.0f, 0.1f}, 63, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Map::sampleMap(c.position), sf::Color(c.x, c.y, 1))
            << c.position.x << ", " << c.position.y;
        EXPECT_EQ(Map::sampleMapColor(c.position), sf::Color(c.x, c.y, 2));
    }
}

// A repaint first copies the base picture back under the new rectangle and then blends. Doing it
// the other way round, or not restoring, would let the former picture shine through.
TEST(MapPictures, RepaintingRestoresTheCourseUnderTheNewPictureAndBlends) {
    const sf::Color grey(100, 100, 100);
    Map::instance.assetCourseBase.create(64, 64, grey);
    Map::instance.assetCourse = Map::instance.assetCourseBase;
    sf::Image red;
    red.create(4, 4, sf::Color::Red);
    sf::Image halfBlue;
    halfBlue.create(2, 2, sf::Color(0, 0, 255, 128));

    Map::paintOver(Map::instance.assetCourse, Map::instance.assetCourseBase, red, {10.7f, 10.2f});  // corners are truncated to (10, 10)
    EXPECT_EQ(Map::instance.assetCourse.getPixel(10, 10), sf::Color::Red);
    EXPECT_EQ(Map::instance.assetCourse.getPixel(13, 13), sf::Color::Red);
    EXPECT_EQ(Map::instance.assetCourse.getPixel(14, 14), grey);

    Map::paintOver(Map::instance.assetCourse, Map::instance.assetCourseBase, halfBlue, {10, 10});
    // Blended over the restored grey, not over the red that was there.
    const sf::Color blended(100 * 127 / 255, 100 * 127 / 255, (255 * 128 + 100 * 127) / 255);
    EXPECT_EQ(Map::instance.assetCourse.getPixel(11, 11), blended);
    // Only the new picture's rectangle is restored.
    EXPECT_EQ(Map::instance.assetCourse.getPixel(12, 12), sf::Color::Red);
    EXPECT_EQ(Map::instance.assetCourseBase.getPixel(11, 11), grey);

    // Clipped at every border, and harmless far away.
    Map::paintOver(Map::instance.assetCourse, Map::instance.assetCourseBase, red, {62, -2});
    // The 4 x 4 picture at (62, -2) keeps columns 62 and 63 and rows 0 and 1; the neighbours at
    // column 61 and row 2 must stay grey.
    EXPECT_EQ(Map::instance.assetCourse.getPixel(63, 0), sf::Color::Red);
    EXPECT_EQ(Map::instance.assetCourse.getPixel(63, 1), sf::Color::Red);
    EXPECT_EQ(Map::instance.assetCourse.getPixel(61, 0), grey);
    EXPECT_EQ(Map::instance.assetCourse.getPixel(63, 2), grey);
    Map::paintOver(Map::instance.assetCourse, Map::instance.assetCourseBase, red, {1e30f, 5});
    // Here -3e9 is finite but below the smallest int, so it needs the same care as NaN. The empty
    // picture after it has nothing to paint.
    Map::paintOver(Map::instance.assetCourse, Map::instance.assetCourseBase, red, {-3e9f, -3e9f});
    Map::paintOver(Map::instance.assetCourse, Map::instance.assetCourseBase, red, {std::nanf(""), 5});
    Map::paintOver(Map::instance.assetCourse, Map::instance.assetCourseBase, sf::Image(), {5, 5});
    EXPECT_EQ(Map::instance.assetCourse.getPixel(5, 5), grey);
}

}  // namespace

namespace {

// The pointer in Map is borrowed: it must be set while the Game exists and cleared when it is
// destroyed, or later drawing would use a window that is gone.
TEST(MapWindow, TheGameLendsItsWindowToTheMapForItsLifetime) {
    TempDir dir;
    // Set before the Game is created, so that it works with a settings file in the temporary
    // folder.
    Settings::setFilePath(dir.file(Settings::FILE_NAME));
    {
        // The inner block ends the Game's life before the last check, which looks at what its
        // destructor left.
        Game game(256, 224, 60);
        EXPECT_EQ(Map::instance.gameWindow, &game.getCanvas());
    }
    EXPECT_EQ(Map::instance.gameWindow, nullptr);
    // Puts the default path back, since the setting is shared and the temporary folder belongs to
    // this test.
    Settings::setFilePath(Settings::FILE_NAME);
}

}  // namespace
