/*
 * Checks how wall objects are sorted into the cells of an eight by eight grid, and what they do to
 * a kart that reaches them. The grid tests register markers of known size and then search the
 * cells for the object's address. The object tests call the collision functions directly, with
 * speed, heights and squared distance given by hand. Positions and radii are shares of a
 * 1024-pixel course, while heights are plain numbers. The block's cycle is driven by updates in a
 * fixed order, since each state is reached from the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "course_fixture.h"
#include "entities/collisionhashmap.h"
#include "entities/item.h"
#include "entities/pipe.h"
#include "entities/stompblock.h"
#include "map/circuit.h"
#include "race/raceworld.h"
#include "shared/definitions.h"
#include "shared/gamerandom.h"

using namespace fixture;

namespace {


// A round thing of the given radius at a normalised position.
class Marker : public Item {
   public:
    // Scaled up by 1024 because the base class takes course pixels and stores shares of the
    // course, so a marker made at (0.6, 0.6) is also hashed there.
    Marker(const sf::Vector2f& position, float radius)
        : Item(position * 1024.0f, radius * 1024.0f, radius * 1024.0f, 0.0f, 1024, 1024) {}
    void update(const sf::Time&) override {}
    std::string name() const override { return "Marker"; }
};

// Goes by the object's address, so markers at one place stay apart. An object listed twice in a
// cell shows up once here; the test of registration order catches that by comparing a whole cell.
std::set<int> cellsHolding(const CollisionHashMap::Cells& cells, const WallObject* object) {
    std::set<int> found;
    for (int i = 0; i < CollisionHashMap::NUM_CELLS; i++) {
        const CollisionHashMap::Cell& cell = cells[static_cast<std::size_t>(i)];
        if (std::count(cell.begin(), cell.end(), object) > 0) {
            found.insert(i);
        }
    }
    return found;
}

TEST(CollisionHashMap, HashesByCellAndPutsEverythingOffTheCourseInTheLastRowOrColumn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The index is column + 8 * row, each cell being 0.125 wide. (0.124, 0.126) lies on either
    // side of a border, so column 0 and row 1 give 8. (0.3, -5) keeps its column 2 and takes row
    // 7, which is 58. Each coordinate is judged by itself, and one that is not a number counts as
    // off the course.
    const std::pair<sf::Vector2f, int> cases[] = {
        {{0.0f, 0.0f}, 0},   {{0.999f, 0.0f}, 7}, {{1.0f, 0.5f}, 39},
        {{-0.01f, 0.0f}, 7}, {{0.5f, 0.5f}, 36},  {{0.124f, 0.126f}, 8},
        {{0.3f, -5.0f}, 58}, {{nan, nan}, 63},    {{1e30f, -1e30f}, 63},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollisionHashMap::hash(c.first), c.second) << c.first.x << ", " << c.first.y;
    }
}

TEST(CollisionHashMap, ObjectsAreRegisteredInEveryCellTheirProbePointsReach) {
    CollisionHashMap grid;
    const float r = 2.0f / 1024.0f;
    Marker corner({0.125f, 0.125f}, r);  // where four cells meet
    Marker inside({0.6f, 0.6f}, r);
    grid.registerStatic(&corner);
    grid.registerDynamic(&inside);
    // The same marker is registered again as a kart, so that both probe patterns are compared at
    // one position. Its centre lies in cell 9, the probe to the left reaches 8 and the one upwards
    // reaches 1.
    grid.registerKart(&corner);

    EXPECT_EQ(cellsHolding(grid.staticCells, &corner),
              (std::set<int>{0, 1, 8, 9}));
    // A kart probes along the axes only: the diagonal cell up-left is not reached.
    EXPECT_EQ(cellsHolding(grid.dynamicCells, &corner),
              (std::set<int>{1, 8, 9}));
    EXPECT_EQ(cellsHolding(grid.dynamicCells, &inside), (std::set<int>{36}));
    EXPECT_EQ(grid.getStaticCell({0.1f, 0.1f}).size(), 1u);

    grid.resetDynamic();
    for (const auto& cell : grid.dynamicCells) EXPECT_TRUE(cell.empty());
    EXPECT_EQ(cellsHolding(grid.staticCells, &corner).size(), 4u);
    grid.reset();
    for (const auto& cell : grid.staticCells) EXPECT_TRUE(cell.empty());
}

// The first object in a cell that answers a kart decides the collision, so a cell keeps the
// order in which its objects were registered: never the order of their memory addresses, which
// would make a race depend on what the program allocated before it.
TEST(CollisionHashMap, CellsKeepTheOrderOfRegistrationAndEachObjectOnce) {
    CollisionHashMap grid;
    const float r = 1.0f / 1024.0f;
    std::vector<std::unique_ptr<Marker>> markers;
    for (int k = 0; k < 4; k++)
        markers.push_back(std::make_unique<Marker>(sf::Vector2f(0.6f, 0.6f), r));
    for (const int k : {2, 0, 3, 1}) grid.registerDynamic(markers[k].get());
    // Marker 2 is already in the cell; coming in again as a kart must neither add a second entry
    // nor move it from the front.
    grid.registerKart(markers[2].get());
    const CollisionHashMap::Cell expected = {markers[2].get(), markers[0].get(), markers[3].get(),
                                             markers[1].get()};
    EXPECT_EQ(grid.getDynamicCell({0.6f, 0.6f}), expected);
}

TEST(CollisionHashMap, ARaceRegistersItsItemsInTheDynamicCells) {
    RaceRankingArray ranking{};
    RaceWorld race(std::make_shared<Circuit>(), RaceWorld::DriverArray{}, ranking, {},
                   CCOption::CC_50);
    // This is pixel (256, 768), the corner between columns 1 and 2 and rows 5 and 6. A radius of
    // two pixels reaches over both borders, giving cells 41, 42, 49 and 50.
    auto item = std::make_shared<Marker>(sf::Vector2f(0.25f, 0.75f), 2.0f / 1024.0f);
    race.addItem(nullptr);
    race.addItem(item);
    race.rebuildDynamicCells();
    EXPECT_EQ(cellsHolding(race.getCells().dynamicCells, item.get()),
              (std::set<int>{1 + 8 * 5, 2 + 8 * 5, 1 + 8 * 6, 2 + 8 * 6}));
    for (const auto& cell : race.getCells().staticCells) EXPECT_TRUE(cell.empty());
}

TEST(WallObjects, PositionsAndRadiiAreNormalised) {
    const Pipe pipe({512, 256}, true);
    EXPECT_EQ(pipe.position, sf::Vector2f(0.5f, 0.25f));
    EXPECT_EQ(pipe.visualRadius, 2.5f / 1024);
    EXPECT_EQ(pipe.hitboxRadius, 2.0f / 1024);
    EXPECT_EQ(pipe.height, 0.0f);
    const Stompblock block({0, 1024}, false);
    EXPECT_EQ(block.hitboxRadius, 1.5f / 1024);
    EXPECT_EQ(block.height, 20.0f);
    EXPECT_EQ(block.state, Stompblock::WAITING_UP);
    EXPECT_EQ(block.timer, 0.0f);
}

// A gap of exactly 2.5 still collides, as 20 against 17.5 shows, and 2.51 is too much. True means
// that the two miss each other.
TEST(WallObjects, OnlyHeightsWithinTwoAndAHalfCollide) {
    EXPECT_FALSE(WallObject::collisionHasHeightDifference(0.0f, 2.5f));
    EXPECT_FALSE(WallObject::collisionHasHeightDifference(20.0f, 17.5f));
    EXPECT_TRUE(WallObject::collisionHasHeightDifference(0.0f, 2.51f));
    EXPECT_TRUE(WallObject::collisionHasHeightDifference(-3.0f, 0.0f));
}

TEST(WallObjects, TheStandardBumpPushesAwayFromTheObject) {
    CollisionData data;
    // Kart 0.01 to the right of the object, moving at 0.15 (|(0.09, 0.12)|).
    EXPECT_TRUE(WallObject::defaultSolveCollision(data, {0.09f, 0.12f}, {0.51f, 0.5f}, {0.5f, 0.5f},
                                                  0.0001f));
    // The offset of 0.01 stands above and below the line and cancels, leaving a push of 0.2 / 35,
    // about 0.0057. There is no push along y because both centres share their y.
    EXPECT_NEAR(data.momentum.x, 0.01f * 0.2f / (0.01f * 35.0f), 1e-6f);
    EXPECT_EQ(data.momentum.y, 0.0f);
    EXPECT_EQ(data.speedFactor, 0.4f);
    EXPECT_EQ(data.type, CollisionType::BUMP);

    // Standing exactly on the object's centre: no direction, and nothing that is not a number.
    EXPECT_TRUE(
        WallObject::defaultSolveCollision(data, {0.1f, 0.0f}, {0.5f, 0.5f}, {0.5f, 0.5f}, 0.0f));
    // The first call's result is still in data, so the zero has to be written and not merely left.
    // Dividing 0 by 0 would show here, as not-a-number is unequal to zero.
    EXPECT_EQ(data.momentum, sf::Vector2f(0.0f, 0.0f));
}

TEST(WallObjects, APipeIsBumpedUnlessTheKartFliesOverIt) {
    // The pipe stands at height 0, so a kart at 3 clears it and one at 2.5 does not. The second
    // call also sets the immunity flag, which does not spare a kart this bump.
    Pipe pipe({512, 512}, false);
    CollisionData data;
    EXPECT_FALSE(
        pipe.solveCollision(data, {0.1f, 0.0f}, {0.501f, 0.5f}, 1.0f, 3.0f, false, 0.000001f));
    EXPECT_TRUE(
        pipe.solveCollision(data, {0.1f, 0.0f}, {0.501f, 0.5f}, 1.0f, 2.5f, true, 0.000001f));
    EXPECT_GT(data.momentum.x, 0.0f);
    EXPECT_EQ(data.speedFactor, 0.4f);
}

struct CycleCase {
    bool super;
    unsigned int seed;
};

TEST(Stompblock, FallsWaitsRisesAndWaitsAgain) {
    for (const CycleCase c : {CycleCase{false, 7}, CycleCase{true, 99}}) {
        // A twin of the race's generator: the same seed gives the same waits as long as the order
        // of draws is the same, landing first and reaching the top second. Any other draw from the
        // race in between would upset the expected values.
        GameRandom::Generator draws(c.seed);
        const int downExtra = draws.next() % 3;
        const int upExtra = draws.next() % 5;
        // The block waits by the draws of the race it stands in.
        RaceRankingArray ranking{};
        RaceWorld race(std::make_shared<Circuit>(), RaceWorld::DriverArray{}, ranking, {},
                       CCOption::CC_50, RACE_LAPS, c.seed);

        Stompblock block({100, 100}, c.super);
        block.world = &race;
        block.update(FIXED_STEP);  // a new block starts falling at once
        EXPECT_EQ(block.state, Stompblock::FALLING);
        EXPECT_EQ(block.timer, 0.0f);
        EXPECT_EQ(block.height, 20.0f);

        block.update(sf::seconds(0.05f));
        // While falling the height is (0.15 - timer) * 80, so 0.05 s gives 8. The block drops from
        // 20 to 12 at once and then takes 0.15 s to the ground.
        EXPECT_FLOAT_EQ(block.height, (0.15f - 0.05f) * 4 * 20);
        // After 0.25 s the formula would give -8, so the height is held at 0. The timer is then
        // set to minus the wait and counts up to zero.
        block.update(sf::seconds(0.2f));  // lands
        EXPECT_EQ(block.height, 0.0f);
        EXPECT_EQ(block.state, Stompblock::WAITING_DOWN);
        EXPECT_EQ(block.timer, -(2.0f + downExtra));

        // One millisecond short of the wait, then one past it. That last millisecond is dropped,
        // since the rise begins with the timer at 0.
        block.update(sf::seconds(2.0f + downExtra - 0.001f));
        EXPECT_EQ(block.state, Stompblock::WAITING_DOWN);
        block.update(sf::seconds(0.002f));
        EXPECT_EQ(block.state, Stompblock::RISING);
        EXPECT_EQ(block.timer, 0.0f);

        // The rise goes at 10 a second; 2.5 s would make 25, but the block stops at 20.
        block.update(sf::seconds(1.0f));
        EXPECT_FLOAT_EQ(block.height, 10.0f);
        block.update(sf::seconds(1.5f));  // reaches the top
        EXPECT_EQ(block.height, 20.0f);
        EXPECT_EQ(block.state, Stompblock::WAITING_UP);
        const float wait = -(2.0f + upExtra) * (c.super ? 0.85f : 1.0f);
        EXPECT_FLOAT_EQ(block.timer, wait);

        block.update(sf::seconds(-wait + 0.001f));
        EXPECT_EQ(block.state, Stompblock::FALLING);
        block.update(sf::Time::Zero);
        EXPECT_FLOAT_EQ(block.height, 12.0f);  // the fall starts at 12
    }
}

struct StompCase {
    const char* name;
    int state;
    float blockHeight;
    sf::Vector2f speed;
    float kartHeight;
    bool immune;
    float distance2;
    bool answers;
    CollisionType type;
    float speedFactor;
};

TEST(Stompblock, SmashesWhatIsUnderItAndBumpsTheRest) {
    const float under = 0.5f / 1024 / 1024;          // well inside the 1.5-pixel radius
    const float beside = 2.0f * 2.0f / 1024 / 1024;  // outside it
    const sf::Vector2f still(0.0f, 0.0f), crawling(0.03f, 0.03f), fast(0.1f, 0.0f);
    const CollisionType BUMP = CollisionType::BUMP, SMASH = CollisionType::SMASH;
    // In the first two rows the kart is level or nearly level with the block, so it is the block's
    // own height that rules a collision out; the third is ruled out by the gap of 3. A falling
    // block smashes even a fast kart, a lowered one smashes slow karts under it, and a rising one
    // bumps even a still kart.
    const StompCase cases[] = {
        {"raised block", Stompblock::WAITING_UP, 20, still, 20, false, under, false, BUMP, 0},
        {"just above the smash height", Stompblock::FALLING, 4.5f, still, 4, false, under, false,
         BUMP, 0},
        {"kart jumping high", Stompblock::WAITING_DOWN, 0, still, 3, false, under, false, BUMP, 0},
        {"falling onto a kart", Stompblock::FALLING, 2, fast, 0, false, under, true, SMASH, 0},
        {"falling onto a starred kart", Stompblock::FALLING, 2, fast, 0, true, under, true, BUMP,
         1},
        {"down on a still kart", Stompblock::WAITING_DOWN, 0, still, 0, false, under, true, SMASH,
         0},
        {"down on a crawling kart", Stompblock::WAITING_DOWN, 0, crawling, 0, false, under, true,
         SMASH, 0},
        {"down, kart passing at speed", Stompblock::WAITING_DOWN, 0, fast, 0, false, under, true,
         BUMP, 0.4f},
        {"down, kart beside it", Stompblock::WAITING_DOWN, 0, still, 0, false, beside, true, BUMP,
         0.4f},
        {"rising low", Stompblock::RISING, 2, still, 0, false, under, true, BUMP, 0.4f},
    };
    for (const StompCase& c : cases) {
        Stompblock block({512, 512}, false);
        block.state = c.state;
        block.height = c.blockHeight;
        CollisionData data;
        // Filled with 9 so that a smash, or a block falling on an immune kart, has to clear the
        // momentum itself.
        data.momentum = {9.0f, 9.0f};
        const sf::Vector2f kart = block.position + sf::Vector2f(std::sqrt(c.distance2), 0.0f);
        EXPECT_EQ(
            block.solveCollision(data, c.speed, kart, 1.0f, c.kartHeight, c.immune, c.distance2),
            c.answers)
            << c.name;
        if (!c.answers) continue;
        EXPECT_EQ(data.type, c.type) << c.name;
        EXPECT_EQ(data.speedFactor, c.speedFactor) << c.name;
        if (c.speedFactor != 0.4f) {
            EXPECT_EQ(data.momentum, sf::Vector2f(0.0f, 0.0f)) << c.name;
        } else {
            EXPECT_GT(data.momentum.x, 0.0f) << c.name;
        }
    }
}

TEST(WallObjectPictures, PipesAndBlocksShowTheirOwnPictureStandingOnTheirBase) {
    TempDir dir;
    const std::string sheet = dir.file("wall.png");
    // A pixel's colour tells its column and row, so the first pixel of a loaded texture shows
    // where it was cut: (158, 53, 7) is the corner of the second pipe rectangle.
    coordinatePicture(200, 100, 7).saveToFile(sheet);
    Pipe::loadAssets(sheet, sf::IntRect(2, 53, 24, 32), sf::IntRect(158, 53, 24, 32));
    Stompblock::loadAssets(sheet, sf::IntRect(2, 20, 24, 32), sf::IntRect(158, 20, 24, 32));
    EXPECT_EQ(Pipe::assetOrangeTexture.get()->copyToImage().getPixel(0, 0), sf::Color(158, 53, 7));
    EXPECT_EQ(Stompblock::assetNormal.get()->copyToImage().getPixel(0, 0), sf::Color(2, 20, 7));

    Pipe green({100, 100}, true);
    Pipe orange({100, 100}, false);
    Stompblock super({100, 100}, true);
    EXPECT_EQ(green.getSprite().getTexture(), Pipe::assetGreenTexture.get());
    EXPECT_EQ(orange.getSprite().getTexture(), Pipe::assetOrangeTexture.get());
    EXPECT_EQ(super.getSprite().getTexture(), Stompblock::assetSuper.get());
    // Half the width of 24 and the whole height of 32 make the middle of the bottom edge, so the
    // picture stands on its position.
    EXPECT_EQ(orange.getSprite().getOrigin(), sf::Vector2f(12.0f, 32.0f));
    EXPECT_EQ(super.getSprite().getOrigin(), sf::Vector2f(12.0f, 32.0f));

    CerrCapture errors;
    Pipe::loadAssets(dir.file("missing.png"), sf::IntRect(0, 0, 8, 8), sf::IntRect(8, 0, 8, 8));
    EXPECT_NE(errors.text().find("ERROR: Can't load image '" + dir.file("missing.png") + "'"),
              std::string::npos);
}

}  // namespace
