/*
 * Builds a field of costs and step counts outwards from a course's goal line and checks it against
 * values worked out by hand and against a slower second build, referenceBuild, kept here for
 * comparison. The GradientDescent tests call buildGradient and then read the matrices or ask for
 * the next step and the position at a point. The GradientCache tests go through updateGradient,
 * which reads gradient.txt and position.txt from a folder, or builds the field and writes them.
 * One global field is shared, so a test that reads it must first build it or fill in the cells it
 * relies on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "ai/gradientdescent.h"
#include "shared/gamerandom.h"

namespace {

namespace fs = std::filesystem;
using AI = AIGradientDescent;
// The field the tests build and read.
AI field;

constexpr int N = Map::LAND_GRID_SIZE;
// A power of two, so multiples of it are exact in a float and multiplying by 128 gives back the
// same cell. It fits a grid of N = 128 cells a side.
constexpr float CELL = 1.0f / 128.0f;

Map::LandGrid filledGrid(MapLand land) {
    Map::LandGrid grid;
    for (auto& row : grid) row.fill(land);
    return grid;
}

// Takes column before row, while the grid is indexed row first. Nothing checks the bounds, so the
// rectangle must lie inside the grid.
void fillRect(Map::LandGrid& grid, int left, int top, int width, int height, MapLand land) {
    for (int r = top; r < top + height; r++)
        for (int c = left; c < left + width; c++) grid[r][c] = land;
}

// A goal band in cells, given as the normalised rectangle a course file would give.
sf::FloatRect goalCells(int left, int top, int width, int height) {
    return sf::FloatRect(left * CELL, top * CELL, width * CELL, height * CELL);
}

// A ring road: walls everywhere except a 12-cell wide square ring between cells 10 and 117.
// The line crosses the left side of the ring at row 64; the race goes up the left side.
struct RingCourse {
    Map::LandGrid lands = filledGrid(MapLand::BLOCK);
    sf::FloatRect goal = goalCells(10, 64, 12, 1);
    RingCourse() {
        // The order matters: the full square of cells 10 to 117 is laid first, and the block of
        // cells 22 to 105 is then put back in its middle. What stays is 12 cells wide on each
        // side, 10 to 21 and 106 to 117.
        fillRect(lands, 10, 10, 108, 108, MapLand::TRACK);
        fillRect(lands, 22, 22, 84, 84, MapLand::BLOCK);
    }
};

class CerrCapture {
public:
    // Sends std::cerr into the buffer for as long as the object lives. Output written to stderr by
    // other means is not caught.
    CerrCapture() : old(std::cerr.rdbuf(buffer.rdbuf())) {}
    // The old stream buffer must go back before this object's own is destroyed, or std::cerr would
    // write into freed memory.
    ~CerrCapture() { std::cerr.rdbuf(old); }
    std::string text() const { return buffer.str(); }

private:
    // Has to be declared before old: members are initialised in this order, and the initialiser of
    // old already uses the buffer.
    std::ostringstream buffer;
    std::streambuf* old;
};

class TempFolder {
public:
    TempFolder() {
        // The process id keeps parallel test programs apart, and the counter keeps apart the
        // folders of one program.
        static int counter = 0;
        path = fs::temp_directory_path() /
               ("rallora_gradient_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Ids of processes come round again, so a folder of the same name may be left from an
        // earlier run.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Links inside are removed themselves and not followed, which matters for the test that puts a
    // link to a device here.
    ~TempFolder() { fs::remove_all(path); }
    std::string str() const { return path.string(); }
    std::string file(const std::string& name) const { return (path / name).string(); }

private:
    fs::path path;
};

// Read as binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the content is written out
// when the function returns. An existing file is replaced.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The propagation exactly as first designed: a plain list for the next wave, searched
// linearly for a cell already queued. The indexed build must agree with it on every grid.
struct ReferenceField {
    // In gradient, -2 means not reached, -1 a wall, 0 the line, and anything above is the cost of
    // getting there. In position, -1 means not reached, and other values count the steps from the
    // line.
    AI::Matrix gradient, position;
    int maxPosition = -1;
};

// Works in three stages: penalties around walls and poor ground, seeds just below the goal line,
// then waves that spread from the seeds until no cell gets cheaper.
ReferenceField referenceBuild(const Map::LandGrid& lands, const sf::FloatRect& goal) {
    ReferenceField field;
    for (auto& row : field.gradient) row.fill(-2);
    for (auto& row : field.position) row.fill(-1);
    AI::Matrix penalty{};
    struct Cell { int r, c; };
    std::vector<Cell> ring;
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++) {
            // The border counts as wall whatever land it holds, and the field therefore never
            // reaches the edge of the grid.
            const bool wall = r == 0 || c == 0 || r == N - 1 || c == N - 1 ||
                              lands[r][c] == MapLand::BLOCK;
            if (wall) field.gradient[r][c] = -1;
            // Slow and outer cells get the full penalty like a wall, but their gradient stays at
            // -2, so the waves can still enter them at a high price.
            if (wall || lands[r][c] == MapLand::SLOW || lands[r][c] == MapLand::OUTER) {
                penalty[r][c] = 4096;
                ring.push_back({r, c});
            }
        }
    // Lays 2048, 1024 and 512 on the three rings outside the penalised cells. A cell that already
    // has a penalty is passed over, so the ring nearest to a wall decides: with two walls near,
    // the higher value stands.
    for (int pass = 0, v = 2048; pass < 3; pass++, v /= 2) {
        std::vector<Cell> next;
        for (const Cell& cell : ring)
            for (const auto& d : AI::eightNeighbours) {
                const int r = cell.r + d.y, c = cell.c + d.x;
                if (r >= 0 && r < N && c >= 0 && c < N && penalty[r][c] == 0) {
                    penalty[r][c] = v;
                    next.push_back({r, c});
                }
            }
        ring = next;
    }
    // The cost is kept in 64 bits because one outer cell alone adds 500000, and some 4300 of them
    // in a row would pass the largest int.
    struct Entry { int p; std::int64_t k; int r, c; };
    std::vector<Entry> frontier;
    // Cuts to whole cells. A goal less than one cell high gives H = 0, and then nothing is seeded
    // and no reference cell is found.
    const int T = int(goal.top * 128), H = int(goal.height * 128);
    const int L = int(goal.left * 128), W = int(goal.width * 128);
    int refR = -1, refC = -1;
    if (H >= 1) {
        for (int r = T + 1; r <= T + H; r++)
            for (int c = L; c < L + W; c++) {
                // Each pass turns the row above into line, walls included. With T = 64 and H = 3,
                // rows 65 and 66 are seeded and then overwritten with 0 by the next pass, so row
                // 67 alone keeps its seeds. The entries already in the frontier stay there.
                field.gradient[r - 1][c] = 0;
                field.position[r - 1][c] = 0;
                if (lands[r][c] == MapLand::TRACK) {
                    field.gradient[r][c] = penalty[r][c] + 10;
                    field.position[r][c] = 1;
                    frontier.push_back({1, penalty[r][c] + 10, r, c});
                }
            }
        // No break here, so the rightmost track cell of the row above the line is taken. On the
        // ring course that is row 63, column 21.
        for (int c = L; c < L + W; c++)
            if (lands[T - 1][c] == MapLand::TRACK) refR = T - 1, refC = c;
    }
    // Each round handles one whole wave, so an entry's p is the number of steps from the line
    // along its path.
    while (!frontier.empty()) {
        std::vector<Entry> next;
        for (const Entry& e : frontier) {
            // A link spreads around the cell 13 columns to its left instead of around itself: from
            // column 40 it reaches columns 26 to 28.
            const int base = lands[e.r][e.c] == MapLand::GRADIENT_LINK ? e.c - 13 : e.c;
            for (const auto& d : AI::eightNeighbours) {
                const int r = e.r + d.y, c = base + d.x;
                if (r < 0 || r >= N || c < 0 || c >= N) continue;
                int& g = field.gradient[r][c];
                // Walls and the line are never given a new value. Because the line stops the
                // waves, they cannot cross it backwards and have to travel round the course.
                if (g == -1 || g == 0) continue;
                const std::int64_t cost = e.k + AI::weightLand(lands[r][c]) + penalty[r][c];
                // A reached cell is taken again when a cheaper way turns up, and its position is
                // then replaced too. The position therefore counts the steps of the cheapest path,
                // which need not be the shortest.
                if (g == -2 || cost < g) {
                    // The matrix holds at most the largest int, while the entry goes on with the
                    // full cost.
                    g = int(std::min<std::int64_t>(cost, INT_MAX));
                    field.position[r][c] = e.p + 1;
                    // A cell already waiting for the next wave has its entry replaced in its old
                    // place, so it is spread from once and with the newer cost.
                    auto found = std::find_if(next.begin(), next.end(),
                                              [&](const Entry& x) { return x.r == r && x.c == c; });
                    if (found != next.end()) *found = {e.p + 1, cost, r, c};
                    else next.push_back({e.p + 1, cost, r, c});
                }
            }
        }
        frontier = next;
    }
    field.maxPosition = refR < 0 ? -1 : field.position[refR][refC];
    return field;
}

TEST(GradientDescent, WallAndOffRoadPenaltiesFadeOverThreeRings) {
    // A wall in the seeded row shows its penalty rings directly in the seed costs.
    Map::LandGrid lands = filledGrid(MapLand::TRACK);
    // Row 101 lies just below the line and is seeded directly, each track cell with 10 plus its
    // penalty. Beside the wall at column 40 that is 2048 + 10 = 2058, then 1034, then 522, and
    // four cells away the bare 10.
    lands[101][40] = MapLand::BLOCK;
    lands[101][80] = MapLand::SLOW;
    lands[101][100] = MapLand::OUTER;
    field.buildGradient(lands, goalCells(1, 100, 126, 1));
    const auto& g = field.gradientMatrix[101];
    EXPECT_EQ(g[40], -1);
    EXPECT_EQ(g[39], 2058);
    EXPECT_EQ(g[41], 2058);
    EXPECT_EQ(g[38], 1034);
    EXPECT_EQ(g[37], 522);
    EXPECT_EQ(g[36], 10);
    EXPECT_EQ(g[1], 2058) << "the grid border is a wall";
    EXPECT_EQ(g[2], 1034);
    EXPECT_EQ(g[79], 2058) << "slow ground repels like a wall";
    EXPECT_EQ(g[99], 2058) << "outer ground repels like a wall";
    // Slow and outer cells are not seeded but are still reached, at their weight plus penalty.
    EXPECT_EQ(g[80], 2058 + 100 + 4096);
    // The cheapest way in is from the seeded neighbour at 2058. The weight of the ground and its
    // own penalty of 4096 come on top: 506154 here, and 6254 for the slow cell above.
    EXPECT_EQ(g[100], 2058 + 500000 + 4096);
}

TEST(GradientDescent, LineIsZeroSeedRowIsOneAndFieldTravelsAroundTheRing) {
    const RingCourse course;
    field.buildGradient(course.lands, course.goal);
    for (int c = 10; c < 22; c++) {
        EXPECT_EQ(field.gradientMatrix[64][c], 0);
        EXPECT_EQ(field.positionMatrix[64][c], 0);
        EXPECT_EQ(field.positionMatrix[65][c], 1);
    }
    // Every road cell off the line is reached and has a position.
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++)
            if (course.lands[r][c] == MapLand::TRACK && r != 64) {
                // An assertion that stops at the first bad cell, since a broken field would
                // otherwise report thousands.
                ASSERT_GT(field.gradientMatrix[r][c], 0) << r << "," << c;
                ASSERT_GT(field.positionMatrix[r][c], 0) << r << "," << c;
            }
    // Just beyond the line the field has gone all the way round: the ring's centre line is
    // 4 x 96 cells long, and diagonal steps cut its corners.
    EXPECT_EQ(field.maxPosition, field.positionMatrix[63][21]);
    // The centre line is 384 steps long. Cutting corners makes the count smaller, but a count
    // under 300 would mean that the field had found a way across the line or the walls.
    EXPECT_GT(field.maxPosition, 300);
    EXPECT_LT(field.maxPosition, 400);
    // The lap value sits 10 below the highest position. The cache stores just this number, and the
    // reading test gets maxPosition back by adding 10.
    EXPECT_EQ(field.lapCheck, field.maxPosition - 10);
    // Position falls towards the line going up the left side below it.
    EXPECT_GT(field.positionMatrix[100][16], field.positionMatrix[80][16]);
}

TEST(GradientDescent, DescendingTheFieldDrivesOneLapToTheLine) {
    const RingCourse course;
    field.buildGradient(course.lands, course.goal);
    // Starts in the middle of a cell right above the line, where the whole lap is still ahead.
    // Steps are whole cells, so the point stays in the middle of cells and cutting to an index is
    // never a close call.
    sf::Vector2f position((16 + 0.5f) * CELL, (63 + 0.5f) * CELL);
    int steps = 0;
    bool wentRight = false, wentDown = false;
    // The limit of 1000 steps ends the loop if the descent ever circles without meeting the line.
    while (field.gradientMatrix[int(position.y * 128)][int(position.x * 128)] != 0 && steps < 1000) {
        const sf::Vector2f step = field.getNextDirection(position);
        // 0.8 is cell 102.4, which lies near the far side of the ring. Passing it both across and
        // down shows that the way led round and not straight back.
        wentRight |= position.x > 0.8f;
        wentDown |= position.y > 0.8f;
        position += step;
        steps++;
    }
    EXPECT_TRUE(wentRight && wentDown) << "the lap goes round the ring";
    EXPECT_LT(steps, 1000) << "the descent reaches the line";
}

TEST(GradientDescent, IndexedBuildMatchesTheLinearReferenceOnRandomGrids) {
    // A fixed seed gives the same four grids on each run, so a failure can be repeated.
    srand15(2024);
    for (int trial = 0; trial < 4; trial++) {
        Map::LandGrid lands;
        for (int r = 0; r < N; r++)
            for (int c = 0; c < N; c++) {
                const int pick = rand15() % 100;
                MapLand land = MapLand::TRACK;
                // The limits are running totals out of 100: 12 wall, 6 slow, 3 outer, 2 zipper, 2
                // special and 1 link, the rest track. Links need column 14 or more, so that 13 to
                // the left is still column 1 or higher.
                if (pick < 12) land = MapLand::BLOCK;
                else if (pick < 18) land = MapLand::SLOW;
                else if (pick < 21) land = MapLand::OUTER;
                else if (pick < 23) land = MapLand::ZIPPER;
                else if (pick < 25) land = MapLand::SPECIAL;
                else if (pick < 26 && c >= 14) land = MapLand::GRADIENT_LINK;
                lands[r][c] = land;
            }
        // The goal moves one column per trial, and its height changes between one and two cells,
        // so the overwritten seed row is covered too.
        const sf::FloatRect goal = goalCells(20 + trial, 60, 40, 1 + trial % 2);
        const ReferenceField expected = referenceBuild(lands, goal);
        field.buildGradient(lands, goal);
        // Compared cell for cell, marks for walls and unreached cells included.
        ASSERT_EQ(field.gradientMatrix, expected.gradient) << "trial " << trial;
        ASSERT_EQ(field.positionMatrix, expected.position) << "trial " << trial;
        ASSERT_EQ(field.maxPosition, expected.maxPosition) << "trial " << trial;
    }
}

TEST(GradientDescent, ThinGoalSeedsNothing) {
    const RingCourse course;
    sf::FloatRect goal = course.goal;
    // Half a cell is cut to no rows at all. The walls are still marked, and the rest stays at -2
    // with position -1.
    goal.height = 0.5f * CELL;
    field.buildGradient(course.lands, goal);
    EXPECT_EQ(field.maxPosition, -1);
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++) {
            const int expected = course.lands[r][c] == MapLand::BLOCK || r == 0 || c == 0 ||
                                         r == N - 1 || c == N - 1 ? -1 : -2;
            ASSERT_EQ(field.gradientMatrix[r][c], expected);
            ASSERT_EQ(field.positionMatrix[r][c], -1);
        }
}

TEST(GradientDescent, TallLineTakesTheLapValueFromTheRowBeyondIt) {
    const RingCourse course;
    sf::FloatRect goal = course.goal;
    goal.height = 3 * CELL;
    field.buildGradient(course.lands, goal);
    // Rows 64 to 66 are line, and the seeds sit in row 67. The lap value still comes from row 63,
    // directly above the first row of the line.
    for (int r = 64; r < 67; r++) EXPECT_EQ(field.gradientMatrix[r][15], 0);
    EXPECT_EQ(field.positionMatrix[67][15], 1);
    EXPECT_EQ(field.maxPosition, field.positionMatrix[63][21]);
    EXPECT_GT(field.maxPosition, 300);
}

TEST(GradientDescent, LinkCellsHandTheirCostThirteenColumnsLeft) {
    // Two pockets joined only by a link: the left one is reachable through it alone.
    Map::LandGrid lands = filledGrid(MapLand::BLOCK);
    fillRect(lands, 40, 20, 10, 40, MapLand::TRACK);   // seeded area
    fillRect(lands, 20, 20, 8, 10, MapLand::TRACK);    // walled-off pocket
    // Takes the place of a track cell at the left edge of the seeded area. Columns 28 to 39
    // between the two areas are wall, so no other way leads across.
    lands[25][40] = MapLand::GRADIENT_LINK;            // 13 columns right of column 27
    field.buildGradient(lands, goalCells(40, 50, 5, 1));
    EXPECT_GT(field.gradientMatrix[25][27], 0) << "reached through the link";
    EXPECT_GT(field.gradientMatrix[25][20], 0);
    // The link hands on to the eight cells around the shifted cell, not to that cell itself.
    EXPECT_EQ(field.positionMatrix[24][27], field.positionMatrix[25][40] + 1);
    // 28 - 2 is column 26, the left neighbour of the shifted cell at column 27.
    EXPECT_EQ(field.positionMatrix[25][28 - 2], field.positionMatrix[25][40] + 1);
    // Column 27 is entered from those neighbours, so it lies at least one step later than they do.
    EXPECT_GT(field.positionMatrix[25][27], field.positionMatrix[25][40] + 1);

    // A link too close to the left edge looks outside the grid: that part is skipped safely.
    Map::LandGrid edge = filledGrid(MapLand::TRACK);
    // From column 3 the shifted cell is column -10, so the eight cells around it are off the grid
    // as well and these links hand on nothing. They fill the column from top to bottom and so cut
    // off columns 1 and 2.
    for (int r = 1; r < N - 1; r++) edge[r][3] = MapLand::GRADIENT_LINK;
    field.buildGradient(edge, goalCells(4, 100, 123, 1));
    EXPECT_GT(field.gradientMatrix[110][3], 0);
    EXPECT_EQ(field.gradientMatrix[110][1], -2) << "nothing reached beyond the grid's edge";
}

TEST(GradientDescent, NextDirectionRules) {
    const auto clearField = [] {
        // With walls everywhere, the cells a case sets afterwards are the only ones that can be
        // chosen.
        for (auto& row : field.gradientMatrix) row.fill(-1);
    };
    const sf::Vector2f centre(64.5f * CELL, 64.5f * CELL);
    // On the line: straight up whatever the neighbours say.
    clearField();
    // The cell below is the one open neighbour, yet the step still goes up: a value of 0 under the
    // point settles it before the neighbours are looked at.
    field.gradientMatrix[64][64] = 0;
    field.gradientMatrix[65][64] = 5;
    EXPECT_EQ(field.getNextDirection(centre), sf::Vector2f(0.0f, -CELL));
    // Equal lowest values: up before left before down before right.
    clearField();
    field.gradientMatrix[64][64] = 50;
    field.gradientMatrix[64][63] = 7;  // left
    field.gradientMatrix[65][64] = 7;  // down
    field.gradientMatrix[64][65] = 7;  // right
    field.gradientMatrix[63][65] = 9;  // up-right
    // Left, down and right tie at 7, so the order decides. The 9 at the upper right is higher and
    // plays no part.
    EXPECT_EQ(field.getNextDirection(centre), sf::Vector2f(-CELL, 0.0f));
    field.gradientMatrix[63][64] = 7;  // up
    EXPECT_EQ(field.getNextDirection(centre), sf::Vector2f(0.0f, -CELL));
    // A lower diagonal wins; walls never do.
    field.gradientMatrix[65][63] = 3;  // down-left
    EXPECT_EQ(field.getNextDirection(centre), sf::Vector2f(-CELL, CELL));
    // The line below is never taken by a step down, but the line beside or above is.
    clearField();
    field.gradientMatrix[64][64] = 50;
    field.gradientMatrix[63][64] = 20;
    // Straight down and down to the right are both line with the lowest value there is, and still
    // the 20 above is taken. Stepping down onto the line would cross it the wrong way.
    field.gradientMatrix[65][64] = 0;
    field.gradientMatrix[65][65] = 0;
    EXPECT_EQ(field.getNextDirection(centre), sf::Vector2f(0.0f, -CELL));
    field.gradientMatrix[64][65] = 0;
    EXPECT_EQ(field.getNextDirection(centre), sf::Vector2f(CELL, 0.0f));
    // Walled in on all eight sides: no step at all.
    clearField();
    field.gradientMatrix[64][64] = 50;
    // A caller has to expect this null step, which gives no direction to steer in.
    EXPECT_EQ(field.getNextDirection(centre), sf::Vector2f(0.0f, 0.0f));
    // At the grid corner the cells outside the grid count as walls.
    clearField();
    field.gradientMatrix[0][0] = 50;
    field.gradientMatrix[1][1] = 4;
    // The lower right neighbour is the single open cell, and five of the eight neighbours lie
    // outside the matrix, so they must not be read.
    EXPECT_EQ(field.getNextDirection(sf::Vector2f(0.0f, 0.0f)), sf::Vector2f(CELL, CELL));
}

TEST(GradientDescent, PositionValueClampsToTheGrid) {
    // Each cell holds its own row and column, so a result shows which one was read: 64127 is row
    // 64, column 127.
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++) field.positionMatrix[r][c] = r * 1000 + c;
    EXPECT_EQ(field.getPositionValue(sf::Vector2f(1.0f, 1.0f)), 127 * 1000 + 127);
    // A negative coordinate ends at the last column, not at column 0.
    EXPECT_EQ(field.getPositionValue(sf::Vector2f(-0.1f, 0.5f)), 64 * 1000 + 127);
    EXPECT_EQ(field.getPositionValue(sf::Vector2f(0.25f, 0.0f)), 32);
    // The whole-number form takes the column first and then the row, each held to 127 on its own.
    EXPECT_EQ(field.getPositionValue(5u, 700u), 127 * 1000 + 5);
    EXPECT_EQ(field.getPositionValue(900u, 3u), 3 * 1000 + 127);
}

TEST(GradientDescent, InvalidLandWeighsNothingAndSaysSo) {
    CerrCapture capture;
    EXPECT_EQ(AI::weightLand(static_cast<MapLand>(11)), 0);
    EXPECT_EQ(AI::weightLand(static_cast<MapLand>(-3)), 0);
    // The whole text is compared, so one line per call is expected and nothing else.
    EXPECT_EQ(capture.text(), "AIGradientDescent::weightLand: Invalid landType (11)\n"
                              "AIGradientDescent::weightLand: Invalid landType (-3)\n");
    EXPECT_EQ(AI::weightLand(MapLand::ZIPPER), 1);
    EXPECT_EQ(AI::weightLand(MapLand::OUTER), 500000);
}

TEST(GradientCache, FilesHaveOneLinePerRowEachValueFollowedByASpace) {
    const RingCourse course;
    TempFolder folder;
    // The folder is new and empty, so the field is built and both files are written.
    field.updateGradient(course.lands, course.goal, folder.str());
    const std::string gradient = readFile(folder.file("gradient.txt"));
    const std::string position = readFile(folder.file("position.txt"));
    std::istringstream gradientLines(gradient), positionLines(position);
    std::string line;
    for (int r = 0; r < N; r++) {
        ASSERT_TRUE(std::getline(gradientLines, line));
        std::string expected;
        for (int c = 0; c < N; c++) expected += std::to_string(field.gradientMatrix[r][c]) + " ";
        ASSERT_EQ(line, expected);
        ASSERT_TRUE(std::getline(positionLines, line));
        expected.clear();
        for (int c = 0; c < N; c++) expected += std::to_string(field.positionMatrix[r][c]) + " ";
        ASSERT_EQ(line, expected);
    }
    // The gradient file ends after N rows. The position file has one more line, which holds the
    // lap check.
    EXPECT_FALSE(std::getline(gradientLines, line));
    ASSERT_TRUE(std::getline(positionLines, line));
    EXPECT_EQ(line, std::to_string(field.lapCheck));
    EXPECT_FALSE(std::getline(positionLines, line));
    EXPECT_EQ(position.back(), '\n');
}

TEST(GradientCache, SecondUpdateReadsTheFilesInsteadOfRebuilding) {
    const RingCourse course;
    TempFolder folder;
    field.updateGradient(course.lands, course.goal, folder.str());
    const AI::Matrix built = field.positionMatrix;
    const int lapCheck = field.lapCheck;
    // Mark the cached files: a value only a read can bring back, and a different lap check.
    std::string gradient = readFile(folder.file("gradient.txt"));
    // The first value is the corner of the border, a wall that a build would mark -1, so 777 can
    // only have come from the file.
    gradient.replace(0, gradient.find(' '), "777");
    writeFile(folder.file("gradient.txt"), gradient);
    std::string position = readFile(folder.file("position.txt"));
    // Searches from the end, because the same number may also stand in the matrix. The last one is
    // the lap line.
    position.replace(position.rfind(std::to_string(lapCheck)), std::string::npos, "4321\n");
    writeFile(folder.file("position.txt"), position);

    CerrCapture capture;
    // A grid of walls and an empty goal would build a field without positions. Getting the old
    // positions back shows that the land passed in was not used.
    field.updateGradient(filledGrid(MapLand::BLOCK), sf::FloatRect(), folder.str());
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(field.gradientMatrix[0][0], 777);
    EXPECT_EQ(field.positionMatrix, built);
    EXPECT_EQ(field.lapCheck, 4321);
    // Derived from the stored lap check: 4321 + 10.
    EXPECT_EQ(field.maxPosition, 4331);
}

TEST(GradientCache, BrokenOrMissingFilesAreRebuiltAndRewritten) {
    const RingCourse course;
    TempFolder reference;
    field.updateGradient(course.lands, course.goal, reference.str());
    const std::string goodGradient = readFile(reference.file("gradient.txt"));
    const std::string goodPosition = readFile(reference.file("position.txt"));
    // The spoilt texts are made from good files, so each case has a single thing wrong with it.
    const std::string truncated = goodGradient.substr(0, goodGradient.size() / 2);
    std::string wordInside = goodGradient;
    wordInside.replace(wordInside.find(' '), 1, " x ");
    std::string shortRow = goodGradient;
    // Drops the first value, which leaves 127 numbers in the first row.
    shortRow.erase(0, shortRow.find(' ') + 1);
    std::string extraLine = goodGradient + "1 2 3\n";

    struct Case {
        const char* name;
        // Kept apart from the text, because a missing file and an empty one are different cases.
        bool gradientPresent;
        std::string gradientText;
        std::string positionText;
        bool positionPresent;
    };
    // The repeated rfind starts before the final newline and finds the one that ends the last
    // matrix row, so what is kept is the matrix without its lap line. A grid of 128 by 128 has
    // 16384 cells, so a position of 16385 is longer than any path, and a lap check of 16375 would
    // give the same number once 10 is added.
    const std::vector<Case> cases = {
        {"gradient missing", false, "", goodPosition, true},
        {"position missing", true, goodGradient, "", false},
        {"truncated gradient", true, truncated, goodPosition, true},
        {"garbage word", true, wordInside, goodPosition, true},
        {"row one value short", true, shortRow, goodPosition, true},
        {"trailing line", true, extraLine, goodPosition, true},
        {"no lap line", true, goodGradient, goodPosition.substr(0, goodPosition.rfind('\n', goodPosition.size() - 2) + 1), true},
        {"lap line not a number", true, goodGradient,
         goodPosition.substr(0, goodPosition.rfind('\n', goodPosition.size() - 2) + 1) + "lap\n", true},
        {"empty files", true, "", "", true},
        {"huge value", true, "99999999999999999999 " + goodGradient.substr(goodGradient.find(' ') + 1),
         goodPosition, true},
        // Numbers no build writes; taken, they would overflow the lap counting's arithmetic.
        {"gradient below the unreached mark", true,
         "-3 " + goodGradient.substr(goodGradient.find(' ') + 1), goodPosition, true},
        {"position longer than any path", true, goodGradient,
         "16385 " + goodPosition.substr(goodPosition.find(' ') + 1), true},
        {"lap check far below any position", true, goodGradient,
         goodPosition.substr(0, goodPosition.rfind('\n', goodPosition.size() - 2) + 1) + "-2147483648\n", true},
        {"lap check beyond any path", true, goodGradient,
         goodPosition.substr(0, goodPosition.rfind('\n', goodPosition.size() - 2) + 1) + "16375\n", true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        if (c.gradientPresent) writeFile(folder.file("gradient.txt"), c.gradientText);
        if (c.positionPresent) writeFile(folder.file("position.txt"), c.positionText);
        // Wipes out the previous case's result, which would otherwise pass the checks below even
        // if nothing had been rebuilt.
        for (auto& row : field.positionMatrix) row.fill(12345);
        {
            CerrCapture capture;
            field.updateGradient(course.lands, course.goal, folder.str());
        }
        // Both files are compared with the good ones, also where just one was broken: after a
        // rebuild the pair must match again.
        EXPECT_EQ(readFile(folder.file("gradient.txt")), goodGradient) << c.name;
        EXPECT_EQ(readFile(folder.file("position.txt")), goodPosition) << c.name;
        EXPECT_EQ(field.positionMatrix[63][21], field.maxPosition) << c.name;
        EXPECT_GT(field.maxPosition, 300) << c.name;
        // Looks for what remains of a write in progress, which must not stay in the folder once
        // the update returns.
        for (const auto& entry : fs::directory_iterator(folder.str())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << c.name << ": temporary file left behind: " << entry.path();
        }
    }
}

// A cache file replaced by a link to an endless device, or by a pipe, is not read (it would
// never end) and not written into: the field is built and the link or pipe left as it was.
TEST(GradientCache, ALinkToAnEndlessDeviceOrAPipeIsNeitherReadNorWritten) {
    const RingCourse course;
    const ReferenceField expected = referenceBuild(course.lands, course.goal);
    for (const bool pipe : {false, true}) {
        TempFolder folder;
        const std::string gradient = folder.file("gradient.txt");
        writeFile(folder.file("position.txt"), "0\n");
        if (pipe) {
            // Opening a pipe to read waits until someone opens it to write. Nobody does here, so a
            // plain read would hang the test.
            ASSERT_EQ(::mkfifo(gradient.c_str(), 0600), 0);
        } else {
            fs::create_symlink("/dev/zero", gradient);
        }
        {
            CerrCapture capture;
            field.updateGradient(course.lands, course.goal, folder.str());
            EXPECT_NE(capture.text().find("unreadable cache"), std::string::npos) << capture.text();
        }
        EXPECT_EQ(field.gradientMatrix, expected.gradient);
        EXPECT_EQ(field.positionMatrix, expected.position);
        // symlink_status looks at the link itself and not at its target, so a link replaced by an
        // ordinary file would show up here.
        EXPECT_EQ(fs::symlink_status(gradient).type(),
                  pipe ? fs::file_type::fifo : fs::file_type::symlink);
        EXPECT_EQ(fs::status("/dev/zero").type(), fs::file_type::character);
    }
}

TEST(GradientCache, UnwritableFolderStillLeavesACorrectField) {
    const RingCourse course;
    const ReferenceField expected = referenceBuild(course.lands, course.goal);
    TempFolder parent;
    // The parent folders are absent too, so neither reading nor writing can succeed.
    const std::string missing = parent.file("no/such/circuit");
    CerrCapture capture;
    field.updateGradient(course.lands, course.goal, missing);
    // A missing cache that cannot be written either is passed over in silence, and the folder is
    // not created. The field itself must still equal the reference.
    EXPECT_EQ(capture.text(), "");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(field.gradientMatrix, expected.gradient);
    EXPECT_EQ(field.positionMatrix, expected.position);
    EXPECT_EQ(field.maxPosition, expected.maxPosition);
}

}  // namespace
