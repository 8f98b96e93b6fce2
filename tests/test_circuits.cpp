// Checks every generated circuit (build/assets/circuit/...) for what the game needs of it.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "ai/gradientdescent.h"
#include "map/circuit.h"
#include "map/map.h"
#include "shared/definitions.h"
#include "states/initload.h"

namespace {

namespace fs = std::filesystem;
using AI = AIGradientDescent;
// The field the tests build and read.
AI field;

// Cells per side of the square grid. Elsewhere the tests divide course pixels by 8 to get a cell,
// so the 1024-pixel picture gives 128 rows and columns.
constexpr int N = Map::LAND_GRID_SIZE;

// One floor object as written in objects.txt, with x and y as its top left corner in course
// pixels. The width and height count just for types 4 and 5; floorSize gives the other types a
// fixed size.
struct FloorRecord {
    int type;
    float x, y;
    int orientation;
    float width, height;
};

struct WallRecord {
    int type;
    float x, y;
};

// What the two text files of a course hold, parsed here without the game's own loader so that the
// two can be compared. The lands are the bare terrain; raceLands adds the floor objects.
struct CourseFiles {
    Map::LandGrid lands{};
    int materials[3] = {-1, -1, -1};
    sf::FloatRect goal, start;  // course pixels
    int farVision = 0;
    std::vector<FloorRecord> floors;
    std::vector<WallRecord> walls;
};

::testing::AssertionResult readCourse(const std::string& folder, CourseFiles& course) {
    std::ifstream grid(folder + "/base.txt");
    std::string line;
    for (int r = 0; r < N; r++) {
        // A file that did not open fails here as row 0. The length must match exactly, so a stray
        // carriage return at the end of a line is an error too.
        if (!std::getline(grid, line) || line.size() != static_cast<std::size_t>(N)) {
            return ::testing::AssertionFailure() << "base.txt row " << r << " is not 128 characters";
        }
        // The digit is turned straight into a land number without a range check.
        // PictureAndLandGridAgree checks the range.
        for (int c = 0; c < N; c++) course.lands[r][c] = static_cast<MapLand>(line[c] - '0');
    }
    std::ifstream objects(folder + "/objects.txt");
    objects >> course.materials[0] >> course.materials[1] >> course.materials[2] >> course.goal.left >>
        course.goal.top >> course.goal.width >> course.goal.height >> course.start.left >> course.start.top >>
        course.start.width >> course.start.height >> course.farVision;
    int count = 0;
    objects >> count;
    // Testing the stream as well as the count ends the loop at the first record that fails to
    // parse, so a count larger than the file does not add empty records up to that count.
    for (int i = 0; i < count && objects; i++) {
        FloorRecord f{};
        objects >> f.type >> f.x >> f.y >> f.orientation >> f.width >> f.height;
        course.floors.push_back(f);
    }
    objects >> count;
    for (int i = 0; i < count && objects; i++) {
        WallRecord w{};
        objects >> w.type >> w.x >> w.y;
        course.walls.push_back(w);
    }
    std::string rest;
    // The read into rest has to fail: any word left after the last wall object means that a count
    // and its records disagree. Trailing blanks and newlines are accepted.
    if (!objects || (objects >> rest)) return ::testing::AssertionFailure() << "objects.txt does not parse";
    return ::testing::AssertionSuccess();
}

// Grid position n (1 for the pole) as the game computes it, in course pixels.
sf::Vector2f gridSlot(const sf::FloatRect& start, int n) {
    // Odd positions stand 16 pixels to one side of the start box's centre and even ones 16 to the
    // other, with the pole on the side nearer the middle of the course. With a box at 820 and 160
    // wide, cx is 900, so the pole goes to 884 and position 2 to 916.
    const float cx = start.left + start.width * 0.5f;
    const float bottom = start.top + start.height;
    const float m = static_cast<float>(n % 2);
    const float shift = cx < 512.0f ? (2.0f * m - 1.0f) * 16.0f : (1.0f - 2.0f * m) * 16.0f;
    // The x is rounded down to a cell edge, so 884 becomes 880 and 916 becomes 912. Down the
    // course the pole is 28 pixels below the box and each later position 24 further, which puts
    // position 10 at 244.
    return sf::Vector2f(std::floor((cx + shift) * 0.125f) * 8.0f, bottom + 28.0f + 24.0f * static_cast<float>(n - 1));
}

// Size in pixels of a floor object as the game paints it.
sf::Vector2i floorSize(const FloorRecord& f) {
    if (f.type == 4 || f.type == 5) return sf::Vector2i(static_cast<int>(f.width), static_cast<int>(f.height));
    return f.type == 3 ? sf::Vector2i(8, 8) : sf::Vector2i(16, 16);
}

// The land grid as a race sees it, with the floor objects' lands written in.
Map::LandGrid raceLands(const CourseFiles& course) {
    // Indexed by the floor object's type, so the type must be 0 to 5. Types 1 and 3 write the same
    // land although their sizes differ.
    static const MapLand lands[6] = {MapLand::ZIPPER,   MapLand::SPECIAL,         MapLand::OIL_SLICK,
                                     MapLand::SPECIAL,  MapLand::RAMP_HORIZONTAL, MapLand::RAMP_VERTICAL};
    Map::LandGrid grid = course.lands;
    for (const FloorRecord& f : course.floors) {
        const sf::Vector2i size = floorSize(f);
        // Sizes are rounded up to whole cells: 16 pixels give 23 / 8 = 2 cells and 8 pixels give
        // 1. Where two objects overlap, the later one in the file wins.
        for (int i = 0; i < (size.y + 7) / 8; i++)
            for (int j = 0; j < (size.x + 7) / 8; j++)
                grid[static_cast<int>(f.y) / 8 + i][static_cast<int>(f.x) / 8 + j] = lands[f.type];
    }
    return grid;
}

// The guidance field takes its places as fractions of the course, so pixel 512 becomes 0.5.
sf::FloatRect normalised(const sf::FloatRect& pixels) {
    const float s = 1.0f / 1024.0f;
    return sf::FloatRect(pixels.left * s, pixels.top * s, pixels.width * s, pixels.height * s);
}

// Depends on the order of MapLand: a land listed from OIL_SLICK onwards counts as road, so a new
// land that is not drivable must not be added there.
bool isRoad(MapLand land) {
    return land == MapLand::TRACK || land >= MapLand::OIL_SLICK;
}

// The parameter is an index into CIRCUIT_ASSET_NAMES. The course is read again for each test, so
// no test sees changes made by another.
class Circuit : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        folder = CIRCUIT_ASSET_NAMES[GetParam()];
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
        // course without checking it again.
        ASSERT_TRUE(readCourse(folder, course)) << folder;
    }
    std::string folder;
    CourseFiles course;
};

TEST_P(Circuit, PicturesHaveTheSizesTheRendererCuts) {
    sf::Image base, back, front, edge;
    ASSERT_TRUE(base.loadFromFile(folder + "/base.png"));
    EXPECT_EQ(base.getSize(), sf::Vector2u(1024, 1024));
    ASSERT_TRUE(edge.loadFromFile(folder + "/edge.png"));
    EXPECT_GT(edge.getSize().x, 0u);
    for (const char* name : {"/sky_back.png", "/sky_front.png"}) {
        sf::Image sky;
        ASSERT_TRUE(sky.loadFromFile(folder + name)) << name;
        const sf::Vector2u size = sky.getSize();
        // A window starts in the left half and is 8 image heights wide: it must fit.
        EXPECT_GE(size.x, 16 * size.y) << name;
        // The right half must repeat the left pixel for pixel. A window that scrolls past the
        // middle can then jump back by half the width without a visible seam.
        for (unsigned int y = 0; y < size.y; y++)
            for (unsigned int x = 0; x < size.x / 2; x++)
                ASSERT_EQ(sky.getPixel(x, y), sky.getPixel(x + size.x / 2, y)) << name << " " << x << "," << y;
    }
}

TEST_P(Circuit, PictureAndLandGridAgree) {
    sf::Image base;
    ASSERT_TRUE(base.loadFromFile(folder + "/base.png"));
    // Each land type is drawn with its own colours: no colour seen at the centre of a cell of
    // one type appears at the centre of a cell of another type.
    std::map<sf::Uint32, MapLand> landOfColour;
    std::set<MapLand> landsSeen;
    for (int r = 0; r < N; r++) {
        for (int c = 0; c < N; c++) {
            const MapLand land = course.lands[r][c];
            ASSERT_TRUE(land >= MapLand::TRACK && land <= MapLand::OUTER) << "objects are not part of the grid";
            landsSeen.insert(land);
            // Samples the middle of the 8-pixel cell, away from its borders: column 5 is read at
            // pixel 44.
            const sf::Uint32 colour = base.getPixel(c * 8 + 4, r * 8 + 4).toInteger();
            // emplace leaves an existing entry alone and returns it, so the first land seen with a
            // colour is the one later cells are compared with.
            const auto found = landOfColour.emplace(colour, land);
            ASSERT_EQ(found.first->second, land)
                << "cell " << c << "," << r << " looks like land " << static_cast<int>(found.first->second);
        }
    }
    EXPECT_TRUE(landsSeen.count(MapLand::TRACK));
    EXPECT_TRUE(landsSeen.count(MapLand::SLOW) || landsSeen.count(MapLand::OUTER));
}

TEST_P(Circuit, FinishLineIsAHorizontalBandAcrossTheRoadWithTheStartBelowIt) {
    EXPECT_EQ(course.goal.height, 8.0f);
    const int row = static_cast<int>(course.goal.top) / 8;
    EXPECT_EQ(course.goal.top, row * 8.0f);
    // right is the first column beyond the line, not the last one on it. A line at 800 that is 160
    // wide covers columns 100 to 119, and the ends checked below are 99 and 120.
    const int left = static_cast<int>(course.goal.left) / 8, right = left + static_cast<int>(course.goal.width) / 8;
    int road = 0;
    for (int c = left; c < right; c++) road += course.lands[row][c] == MapLand::TRACK;
    EXPECT_GE(road, 8) << "the road crosses the line";
    // Both ends of the line meet walls or the void: nothing drivable goes round them.
    for (const int c : {left - 1, right}) {
        const MapLand land = course.lands[row][c];
        EXPECT_TRUE(land == MapLand::BLOCK || land == MapLand::OUTER) << "column " << c;
    }
    // The start box begins at most one line height under the line: with the line at 400 its top
    // must be between 408 and 416.
    EXPECT_GE(course.start.top, course.goal.top + course.goal.height);
    EXPECT_LE(course.start.top, course.goal.top + 2 * course.goal.height);
    EXPECT_TRUE(course.goal.left <= course.start.left &&
                course.start.left + course.start.width <= course.goal.left + course.goal.width);
    EXPECT_GT(course.farVision, 0);
}

TEST_P(Circuit, GridPositionsOneToTenStandOnClearRoad) {
    const int lineRow = static_cast<int>(course.goal.top) / 8;
    for (int n = 1; n <= 10; n++) {
        const sf::Vector2f slot = gridSlot(course.start, n);
        const int row = static_cast<int>(slot.y) / 8, column = static_cast<int>(slot.x) / 8;
        // The nine cells around the position must be plain track, so a kart there has a free cell
        // on each side of its own.
        for (int dr = -1; dr <= 1; dr++)
            for (int dc = -1; dc <= 1; dc++)
                EXPECT_EQ(course.lands[row + dr][column + dc], MapLand::TRACK) << "slot " << n;
        // A clear run to the line: no object in the slot's column.
        const Map::LandGrid race = raceLands(course);
        // Uses the grid with the objects written in, so an item panel, zipper, oil slick or ramp
        // in the column fails as well as bad terrain.
        for (int r = lineRow; r <= row; r++) EXPECT_EQ(race[r][column], MapLand::TRACK) << "slot " << n << " row " << r;
        // Nor a wall object in the slot's lane (half the gap to the other column on either
        // side), from a row behind the slot to the line: none stands against a waiting kart.
        constexpr float HALF_LANE = 16.0f, ROW = 24.0f;
        for (const WallRecord& w : course.walls) {
            // The two columns are about 32 pixels apart, so 16 to either side is one lane. For a
            // position at x 880 a wall object above 864 and below 896 is in the way.
            const bool inLane = std::abs(w.x - slot.x) < HALF_LANE;
            const bool beforeTheSlot = w.y >= course.goal.top && w.y < slot.y + ROW;
            EXPECT_FALSE(inLane && beforeTheSlot)
                << "wall object type " << w.type << " at " << w.x << "," << w.y << " by slot " << n;
        }
    }
}

TEST_P(Circuit, ObjectsLieOnTheRoad) {
    for (const FloorRecord& f : course.floors) {
        EXPECT_GE(f.type, 0);
        EXPECT_LE(f.type, 5);
        // Both corners must sit on a cell edge. raceLands divides by 8 and drops the rest, so an
        // object at 12 would write its land from 8 and no longer match its picture.
        EXPECT_EQ(static_cast<int>(f.x) % 8, 0);
        EXPECT_EQ(static_cast<int>(f.y) % 8, 0);
        const sf::Vector2i size = floorSize(f);
        for (int i = 0; i < (size.y + 7) / 8; i++)
            for (int j = 0; j < (size.x + 7) / 8; j++)
                EXPECT_EQ(course.lands[static_cast<int>(f.y) / 8 + i][static_cast<int>(f.x) / 8 + j], MapLand::TRACK)
                    << "floor object type " << f.type << " at " << f.x << "," << f.y;
    }
    for (const WallRecord& w : course.walls) {
        EXPECT_GE(w.type, 0);
        EXPECT_LE(w.type, 6);
        // A wall object is checked at the single cell that holds its point, as its record has no
        // size.
        EXPECT_EQ(course.lands[static_cast<int>(w.y) / 8][static_cast<int>(w.x) / 8], MapLand::TRACK);
    }
    int panels = 0;
    for (const FloorRecord& f : course.floors) panels += f.type == 1;
    EXPECT_GE(panels, 4) << "items come from question panels";
}

TEST_P(Circuit, GuidanceFieldReachesEveryRoadCellAndGoesRoundTheLap) {
    const Map::LandGrid race = raceLands(course);
    // The field is shared by the tests in this file, so each one that reads it has to fill it for
    // its own circuit first.
    field.buildGradient(race, normalised(course.goal));
    const int lineRow = static_cast<int>(course.goal.top) / 8;
    int farthest = 0;
    for (int r = 0; r < N; r++) {
        for (int c = 0; c < N; c++) {
            if (!isRoad(race[r][c])) continue;
            // Zero is accepted on the line's own row, where the descent ends. On any other row a
            // road cell with zero fails the next check.
            if (r == lineRow && field.gradientMatrix[r][c] == 0) continue;
            ASSERT_GT(field.gradientMatrix[r][c], 0) << "road cell " << c << "," << r << " not reached";
            ASSERT_GT(field.positionMatrix[r][c], 0) << c << "," << r;
            farthest = std::max(farthest, field.positionMatrix[r][c]);
        }
    }
    // Just past the line is as far as a lap goes: four to six course widths of road.
    EXPECT_GE(field.maxPosition, farthest * 9 / 10);
    EXPECT_GT(field.maxPosition, 350);
    EXPECT_LT(field.maxPosition, 800);
    // Position values run down towards the line and start again near the maximum just past it. A
    // rise of more than the maximum less 10 therefore means a crossing and not ordinary driving.
    EXPECT_EQ(field.lapCheck, field.maxPosition - 10);

    // From every road cell the next step goes downhill, never into an unreached pocket.
    for (int r = 1; r < N - 1; r++) {
        // The outermost rows and columns are left out so that a step to a neighbour stays inside
        // the matrix.
        for (int c = 1; c < N - 1; c++) {
            if (!isRoad(race[r][c]) || field.gradientMatrix[r][c] <= 0) continue;
            // Asks from the middle of the cell. The answer is a fraction of the course, so
            // multiplying by N gives a step in cells, which lround turns into a neighbour's index.
            const sf::Vector2f step = field.getNextDirection(sf::Vector2f((c + 0.5f) / N, (r + 0.5f) / N)) * float(N);
            const int next = field.gradientMatrix[r + std::lround(step.y)][c + std::lround(step.x)];
            ASSERT_GE(next, 0) << c << "," << r;
            // Strictly lower, not equal: a chain of such steps cannot come back to a cell it has
            // left.
            ASSERT_LT(next, field.gradientMatrix[r][c]) << c << "," << r;
        }
    }

    // A computer driver descending the field from the pole position drives a whole lap: it
    // crosses the line first, then comes round to it again.
    sf::Vector2f position = gridSlot(course.start, 1) / 1024.0f;
    int steps = 0, crossings = 0;
    int last = field.getPositionValue(position);
    // The limit of 4000 ends the walk when the driver stands still or circles without reaching the
    // line.
    while (crossings < 2 && steps < 4000) {
        position += field.getNextDirection(position);
        const int value = field.getPositionValue(position);
        // With lapCheck at 490, going from 3 to 498 is a rise of 495 and counts as a crossing.
        if (value - last > field.lapCheck) crossings++;
        // The second arrival is counted on reaching the line itself, because the descent ends at
        // zero. Zero on the first approach is not counted; the jump after it is.
        if (value == 0 && crossings == 1) crossings++;
        // A value of -1 is not kept as the last one, so the next rise is measured from a real
        // position.
        if (value != -1) last = value;
        steps++;
    }
    EXPECT_EQ(crossings, 2);
    // Guards against two crossings counted close together: with a maximum of 500 the walk must
    // take more than 400 steps.
    EXPECT_GT(steps, field.maxPosition * 8 / 10);
}

TEST_P(Circuit, GuidanceCacheRoundTrips) {
    // The process number keeps test runs going on at the same time out of each other's folder.
    const fs::path temp = fs::temp_directory_path() / ("rallora_circuit_cache_" + std::to_string(::getpid()));
    fs::remove_all(temp);
    fs::create_directories(temp);
    const Map::LandGrid race = raceLands(course);
    field.updateGradient(race, normalised(course.goal), temp.string());
    const AI::Matrix gradient = field.gradientMatrix, position = field.positionMatrix;
    const int maxPosition = field.maxPosition;
    // Wiping both matrices first means that a match below can come only from what readCache put
    // back.
    for (auto& row : field.gradientMatrix) row.fill(0);
    for (auto& row : field.positionMatrix) row.fill(0);
    EXPECT_TRUE(field.readCache(temp.string()));
    EXPECT_EQ(field.gradientMatrix, gradient);
    EXPECT_EQ(field.positionMatrix, position);
    EXPECT_EQ(field.maxPosition, maxPosition);
    fs::remove_all(temp);
}

TEST_P(Circuit, LoadsIntoTheMapWithoutAnyMessage) {
    std::ostringstream messages;
    std::streambuf* const old = std::cerr.rdbuf(messages.rdbuf());
    StateInitLoad::loadFloorObjectAssets();
    Map::loadCourse(folder);
    // The old buffer has to be back before messages goes out of scope, or std::cerr would keep
    // writing to a destroyed buffer.
    std::cerr.rdbuf(old);
    EXPECT_EQ(messages.str(), "");
    EXPECT_EQ(Map::getCircuit().getFloorObjectCount(), course.floors.size());
    EXPECT_EQ(Map::getCircuit().getWallObjectCount(), course.walls.size());
    EXPECT_EQ(Map::getCircuit().getLands(), raceLands(course)) << "the objects write the lands the checks assume";
    // Ties gridSlot to the game: the clear road test above is worth something only while both
    // compute the same positions.
    for (int n = 1; n <= 10; n++) EXPECT_EQ(Map::getPlayerInitialPosition(n), gridSlot(course.start, n));
}

TEST_P(Circuit, LoadAIBuildsTheFieldIntoTheCircuitFolder) {
    StateInitLoad::loadFloorObjectAssets();
    // Works on a copy because loadAI writes its files into the course folder, and the built assets
    // should stay as they are.
    const fs::path copy = fs::temp_directory_path() / ("rallora_circuit_copy_" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(folder, copy);
    // With no cached files in the copy, the two files found later must have been written by
    // loadAI. Removing a file that is not there is no error.
    fs::remove(copy / "gradient.txt");
    fs::remove(copy / "position.txt");
    Map::loadCourse(copy.string());
    Map::loadAI();
    EXPECT_TRUE(fs::exists(copy / "gradient.txt"));
    EXPECT_TRUE(fs::exists(copy / "position.txt"));
    field.buildGradient(raceLands(course), normalised(course.goal));
    EXPECT_EQ(Map::getCircuit().getGuidance().positionMatrix, field.positionMatrix);
    fs::remove_all(copy);
}

TEST_P(Circuit, FallMaterialMatchesTheTheme) {
    // Water circuits drown, the castles burn, the void and desert circuits are plain falls.
    static const int expected[NUM_CIRCUITS] = {4, 4, -1, 5, -1, 4, -1, 4, 4, 4,
                                               -1, 4, -1, 4, -1, 5, 4, -1, 4, -1};
    const int code = course.materials[2];
    if (expected[GetParam()] < 0) {
        EXPECT_NE(code, 4);
        EXPECT_NE(code, 5);
    } else {
        EXPECT_EQ(code, expected[GetParam()]);
    }
}

INSTANTIATE_TEST_SUITE_P(AllCircuits, Circuit, ::testing::Range(0, NUM_CIRCUITS),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // googletest allows no underscore or slash in a parameter name, so
                             // the last part of the path is taken and a folder such as a/b_c
                             // becomes bXc.
                             std::string name = CIRCUIT_ASSET_NAMES[info.param];
                             name = name.substr(name.rfind('/') + 1);
                             std::replace(name.begin(), name.end(), '_', 'X');
                             return name;
                         });

TEST(Circuits, TogetherTheyUseEveryObjectType) {
    std::set<int> floors, walls;
    for (const std::string& folder : CIRCUIT_ASSET_NAMES) {
        CourseFiles course;
        ASSERT_TRUE(readCourse(folder, course));
        for (const FloorRecord& f : course.floors) floors.insert(f.type);
        for (const WallRecord& w : course.walls) walls.insert(w.type);
    }
    // Comparing whole sets catches a type that no circuit uses as well as one outside the known
    // range.
    EXPECT_EQ(floors, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(walls, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
