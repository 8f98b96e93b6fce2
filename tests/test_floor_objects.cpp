/*
 * Checks the objects that lie on a course's floor: how their frames are cut from a sheet, which
 * land they write, and how karts use them up. A state change takes effect in the object at once
 * but reaches the course picture and the land grid only through a queue, so most tests set a
 * state, apply the queue and then read both. The sheet and the course picture are coordinate
 * pictures, so the colour of a pixel tells where it came from. The frames are static members of
 * the object classes, shared by all the tests. The last tests also cover the item tables, a whole
 * race world and the hitboxes.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "course_fixture.h"
#include "map/floorobject.h"
#include "race/raceworld.h"
#include "shared/gamerandom.h"

using namespace fixture;

namespace {

constexpr FloorObjectOrientation O0 = FloorObjectOrientation::ORIENTATION_0;

// A 64 x 64 course of slow ground with the floor pictures cut from a coordinate sheet, and the
// queue of changes of a race on it.
class FloorObjects : public ::testing::Test {
   protected:
    void SetUp() override {
        // Loaded again before each test because the frames are static and some tests replace them
        // with a shifted or missing sheet.
        loadFloorAssets(writeFloorSheet(dir));
        Map::instance.assetCourseBase = coordinatePicture(64, 64, BASE_BLUE);
        Map::instance.assetCourse = Map::instance.assetCourseBase;
        // None of the objects here writes SLOW in any state the tests reach, so a cell that is
        // still SLOW was not touched. Several tests count on this.
        for (auto& row : lands) row.fill(MapLand::SLOW);
    }

    // The object's changes go to the race's queue.
    template <typename T>
    T& inRace(T& object) {
        // The object keeps the pointer, so its later state changes go to the same queue without
        // another call. The reference is returned so that setState can be chained.
        object.changes = &changes;
        return object;
    }

    // What a step and the screen do with the queue: each queued object is painted on the
    // course picture, and writes its land into the grid.
    bool apply() {
        // Painting has to come first, because applyTo empties the queue.
        for (std::size_t k = 0; k < changes.size(); k++) {
            changes[k]->paint(Map::instance.assetCourse, Map::instance.assetCourseBase);
        }
        // True means that something was queued, not that a cell changed: objects without a picture
        // give true and write no land.
        return changes.applyTo(lands);
    }

    int cells(MapLand land) const { return countCells(lands, land); }

    TempDir dir;
    FloorObject::Changes changes;
    // Indexed by row, then column, with one cell for 8 x 8 course pixels. An object at pixel (16,
    // 8) starts at lands[1][2].
    Map::LandGrid lands{};
};

TEST_F(FloorObjects, FramesAreCutAlongTheSheet) {
    for (unsigned int k = 0; k < 4; k++) {
        EXPECT_EQ(Zipper::assets[k].getSize(), sf::Vector2u(16, 16));
        EXPECT_EQ(Zipper::assets[k].getPixel(0, 0), sheetPixel(16 * k, 0));
        EXPECT_EQ(Zipper::assets[k].getPixel(15, 15), sheetPixel(16 * k + 15, 15));
        EXPECT_EQ(OilSlick::assets[k].getPixel(0, 0), sheetPixel(16 * k, 16));
        // In this sheet the panels share their pixels with the other two kinds, active with the
        // zippers and inactive with the oil slicks. Pixel (3, 2) of frame 2 is sheet pixel (35, 2)
        // or (35, 18).
        EXPECT_EQ(QuestionPanel::assetsActive[k].getPixel(3, 2), sheetPixel(16 * k + 3, 2));
        EXPECT_EQ(QuestionPanel::assetsInactive[k].getPixel(3, 2), sheetPixel(16 * k + 3, 18));
        EXPECT_EQ(Coin::assetsActive[k].getSize(), sf::Vector2u(8, 8));
        EXPECT_EQ(Coin::assetsActive[k].getPixel(7, 7), sheetPixel(8 * k + 7, 39));
    }
    // A used coin has one picture for all orientations, just right of the four active frames: 4 *
    // 8 = 32.
    EXPECT_EQ(Coin::assetInactive.getPixel(0, 0), sheetPixel(32, 32));
    for (unsigned int k = 0; k < 3; k++) {
        EXPECT_EQ(RampHorizontal::assets[k].getPixel(0, 0), sheetPixel(8 * k, 40));
        EXPECT_EQ(RampVertical::assets[k].getPixel(0, 0), sheetPixel(32 + 8 * k, 40));
    }
}

TEST_F(FloorObjects, FramesReachingPastTheSheetAreTransparentThere) {
    // The sheet is 64 x 64. Frames 16 wide from x = 40 start at 40, 56 and 72, so the second is
    // cut after 8 columns and the third lies wholly outside. From y = 56 only the upper 8 rows are
    // covered.
    Zipper::loadAssets(writeFloorSheet(dir), sf::IntRect(40, 56, 16, 16));
    EXPECT_EQ(Zipper::assets[0].getSize(), sf::Vector2u(16, 16));
    EXPECT_EQ(Zipper::assets[0].getPixel(0, 0), sheetPixel(40, 56));
    EXPECT_EQ(Zipper::assets[0].getPixel(0, 8), sf::Color::Transparent);
    EXPECT_EQ(Zipper::assets[1].getPixel(7, 7), sheetPixel(63, 63));
    EXPECT_EQ(Zipper::assets[1].getPixel(8, 0), sf::Color::Transparent);
    EXPECT_EQ(Zipper::assets[2].getPixel(0, 0), sf::Color::Transparent);
}

TEST_F(FloorObjects, AMissingSheetPaintsNothingAndWritesNoLand) {
    CerrCapture errors;
    const std::string missing = dir.file("missing.png");
    Zipper::loadAssets(missing, sf::IntRect(0, 0, 16, 16));
    Coin::loadAssets(missing, sf::IntRect(0, 32, 8, 8));
    RampVertical::loadAssets(missing, sf::IntRect(32, 40, 8, 8));
    // One message for each load, not one for each frame.
    EXPECT_EQ(errors.text(), "ERROR: Can't load image '" + missing + "'\n" +
                                 "ERROR: Can't load image '" + missing + "'\n" +
                                 "ERROR: Can't load image '" + missing + "'\n");
    // A failed load empties the frames that SetUp had loaded instead of leaving the old ones in
    // place.
    EXPECT_EQ(Zipper::assets[2].getSize(), sf::Vector2u(0, 0));
    EXPECT_EQ(Coin::assetInactive.getSize(), sf::Vector2u(0, 0));

    Zipper zipper({8, 8}, O0);
    Coin coin({24, 8}, O0);
    inRace(zipper).setState(FloorObjectState::INITIAL);
    inRace(coin).setState(FloorObjectState::INITIAL);
    EXPECT_TRUE(apply());
    // The hitbox takes its size from the picture, so without a picture it has no width.
    EXPECT_EQ(zipper.hitbox.width, 0.0f);
    EXPECT_EQ(cells(MapLand::SLOW), 128 * 128);
    EXPECT_EQ(Map::instance.assetCourse.getPixel(8, 8), sf::Color(8, 8, BASE_BLUE));
}

TEST_F(FloorObjects, EachKindStartsInItsOwnStateWithItsOwnLand) {
    struct Case {
        std::shared_ptr<FloorObject> object;
        FloorObjectState initial;
        MapLand land;
    };
    const Case cases[] = {
        {std::make_shared<Zipper>(sf::Vector2f(0, 0), O0), FloorObjectState::FIXED,
         MapLand::ZIPPER},
        {std::make_shared<QuestionPanel>(sf::Vector2f(0, 0), O0), FloorObjectState::ACTIVE,
         MapLand::SPECIAL},
        {std::make_shared<OilSlick>(sf::Vector2f(0, 0), O0), FloorObjectState::FIXED,
         MapLand::OIL_SLICK},
        {std::make_shared<Coin>(sf::Vector2f(0, 0), O0), FloorObjectState::ACTIVE,
         MapLand::SPECIAL},
        {std::make_shared<RampHorizontal>(sf::Vector2f(0, 0), O0, sf::Vector2f(16, 8)),
         FloorObjectState::ACTIVE, MapLand::RAMP_HORIZONTAL},
        {std::make_shared<RampVertical>(sf::Vector2f(0, 0), O0, sf::Vector2f(8, 16)),
         FloorObjectState::ACTIVE, MapLand::RAMP_VERTICAL},
    };
    for (const Case& c : cases) {
        // INITIAL is a request rather than a lasting state: setState turns it into the starting
        // state of the kind, FIXED or ACTIVE.
        inRace(*c.object).setState(FloorObjectState::INITIAL);
        EXPECT_EQ(c.object->getState(), c.initial);
        EXPECT_EQ(c.object->getCurrentLand(), c.land);
    }
    EXPECT_EQ(changes.size(), 6u);
}

TEST_F(FloorObjects, EveryStateChangeIsQueuedAndAppliedOnce) {
    EXPECT_FALSE(apply());
    QuestionPanel panel({16, 16}, O0);
    inRace(panel).setState(FloorObjectState::ACTIVE);
    panel.setState(FloorObjectState::ACTIVE);  // unchanged, still written again
    // The queue does not merge entries: the same panel is in it twice.
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(lands[2][2], MapLand::SLOW);  // nothing before the apply
    EXPECT_TRUE(apply());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(lands[2][2], MapLand::SPECIAL);
    EXPECT_FALSE(apply());
}

// Without a queue, state changes still work and are simply not reported anywhere.
TEST_F(FloorObjects, AnObjectOfNoRaceOnlyKeepsItsState) {
    Coin coin({0, 0}, O0);
    coin.setState(FloorObjectState::INITIAL);
    EXPECT_TRUE(coin.take());
    EXPECT_EQ(coin.getState(), FloorObjectState::INACTIVE);
    EXPECT_TRUE(changes.empty());
}

TEST_F(FloorObjects, LandCoversTheCellsOfThePictureRoundedUp) {
    Zipper zipper({8, 8}, O0);                   // 16 x 16: 2 x 2 cells
    RampHorizontal ramp({40, 80}, O0, {12, 8});  // 12 wide: 2 cells
    RampVertical tall({80, 40}, O0, {8, 20});    // 20 high: 3 cells
    // The list type is spelled out because three different pointer types in plain braces give the
    // compiler no common type to deduce.
    for (FloorObject* object : std::initializer_list<FloorObject*>{&zipper, &ramp, &tall}) {
        inRace(*object).setState(FloorObjectState::INITIAL);
    }
    // Both ramps lie wholly outside the 64 x 64 course picture, yet their land is written: the
    // grid does not depend on the size of the picture.
    apply();
    EXPECT_EQ(lands[1][1], MapLand::ZIPPER);
    EXPECT_EQ(lands[2][2], MapLand::ZIPPER);
    // Pixel (40, 80) is column 40 / 8 = 5 and row 80 / 8 = 10.
    EXPECT_EQ(lands[10][5], MapLand::RAMP_HORIZONTAL);
    EXPECT_EQ(lands[10][6], MapLand::RAMP_HORIZONTAL);
    for (int row = 5; row <= 7; row++) EXPECT_EQ(lands[row][10], MapLand::RAMP_VERTICAL);
    // The three areas do not overlap, so the exact count also shows that no cell beyond them was
    // written.
    EXPECT_EQ(cells(MapLand::SLOW), 128 * 128 - 4 - 2 - 3);
}

// Which piece (0 first end, 1 middle, 2 last end) and which column of it lies at each
// position along the ramp: the sheet pixel tells.
int pieceAt(const sf::Image& image, unsigned int along, bool horizontal, unsigned int firstX) {
    const sf::Color c = horizontal ? image.getPixel(along, 0) : image.getPixel(0, along);
    // Tested before the division, since black has a red of 0 and would pass for piece 0 of a
    // horizontal ramp.
    if (c == sf::Color::Black) return -1;  // uncovered
    // Red holds the sheet's x. For a vertical ramp, whose pieces start at 32, a red of 40 gives
    // (40 - 32) / 8 = 1, the middle piece.
    return (c.r - static_cast<int>(firstX)) / 8;
}

TEST_F(FloorObjects, RampsAreBuiltFromTheirPieces) {
    struct Case {
        float length;
        std::vector<int> pieces;  // piece found at 0, 8, 16, ... along the ramp
    };
    const Case cases[] = {
        {40, {0, 1, 1, 1, 2}}, {16, {0, 2}}, {8, {2}},  // the last end is laid over the first
    };
    for (const Case& c : cases) {
        RampHorizontal across({0, 0}, O0, {c.length, 8});
        RampVertical down({0, 0}, O0, {8, c.length});
        // A wrong size has to stop the test here, because getPixel does not check its coordinates.
        ASSERT_EQ(across.getCurrentImage().getSize(),
                  sf::Vector2u(static_cast<unsigned int>(c.length), 8));
        ASSERT_EQ(down.getCurrentImage().getSize(),
                  sf::Vector2u(8, static_cast<unsigned int>(c.length)));
        for (std::size_t i = 0; i < c.pieces.size(); i++) {
            const unsigned int along = static_cast<unsigned int>(8 * i);
            EXPECT_EQ(pieceAt(across.getCurrentImage(), along, true, 0), c.pieces[i])
                << c.length << " at " << along;
            EXPECT_EQ(pieceAt(down.getCurrentImage(), along, false, 32), c.pieces[i])
                << c.length << " at " << along;
        }
    }
}

TEST_F(FloorObjects, RampsOfOddSizesStayInsideTheirPicture) {
    // 20 long: a middle piece at 8 and the last end at 12, over it.
    RampHorizontal twenty({0, 0}, O0, {20, 8});
    EXPECT_EQ(twenty.getCurrentImage().getPixel(8, 0), sheetPixel(8, 40));
    EXPECT_EQ(twenty.getCurrentImage().getPixel(12, 0), sheetPixel(16, 40));
    // The last end starts at 20 - 8 = 12, so pixel (19, 7) is its column 7: sheet x is 16 + 7 = 23
    // and y is 40 + 7 = 47.
    EXPECT_EQ(twenty.getCurrentImage().getPixel(19, 7), sheetPixel(23, 47));
    // 4 long: the last end starts at -4 and shows its right half.
    RampHorizontal four({0, 0}, O0, {4, 8});
    // Column 0 of the picture is column 4 of the last end, hence sheet x 16 + 4 = 20.
    EXPECT_EQ(four.getCurrentImage().getPixel(0, 0), sheetPixel(20, 40));
    // 12 high: rows past the 8-pixel pieces stay opaque black.
    RampHorizontal thick({0, 0}, O0, {16, 12});
    EXPECT_EQ(thick.getCurrentImage().getPixel(3, 10), sf::Color::Black);
    // Nothing at all, and far too much.
    RampVertical none({0, 0}, O0, {-8, 40});
    // One negative side empties the whole picture, although the other side is valid.
    EXPECT_EQ(none.getCurrentImage().getSize(), sf::Vector2u(0, 0));
    // 1e12 does not fit an unsigned int, and converting such a float is undefined, so the length
    // must be limited while it is still a float. The limit is 1024, the side of the course in
    // pixels.
    RampVertical huge({0, 0}, O0, {8, 1e12f});
    EXPECT_EQ(huge.getCurrentImage().getSize(), sf::Vector2u(8, 1024));
}

TEST_F(FloorObjects, ATakenCoinShowsOnTheNextApply) {
    Coin coin({16, 8}, FloorObjectOrientation::ORIENTATION_2);
    inRace(coin).setState(FloorObjectState::INITIAL);
    apply();
    EXPECT_EQ(lands[1][2], MapLand::SPECIAL);
    // Orientation 2 picks the third active frame, at sheet x 2 * 8 = 16.
    EXPECT_EQ(Map::instance.assetCourse.getPixel(16, 8), sheetPixel(16, 32));

    EXPECT_TRUE(coin.take());
    EXPECT_FALSE(coin.take());  // a second kart in the same update gets nothing
    EXPECT_EQ(lands[1][2], MapLand::SPECIAL);
    EXPECT_TRUE(apply());
    EXPECT_EQ(coin.getState(), FloorObjectState::INACTIVE);
    // A taken coin leaves TRACK behind, not the SLOW that was there before it.
    EXPECT_EQ(lands[1][2], MapLand::TRACK);
    EXPECT_EQ(Map::instance.assetCourse.getPixel(16, 8), sheetPixel(32, 32));
}

TEST_F(FloorObjects, APanelGivesAnItemOnlyToAKartHoldingNone) {
    QuestionPanel panel({0, 0}, FloorObjectOrientation::ORIENTATION_1);
    // Set before the panel gets the queue, so that this change is not queued and the queue can be
    // expected empty after the refused take below.
    panel.setState(FloorObjectState::INITIAL);
    inRace(panel);
    constexpr unsigned int SEED = 1234;
    GameRandom::Generator random(SEED);
    EXPECT_EQ(panel.takeFor(true, 0, random), 0);
    EXPECT_EQ(panel.getState(), FloorObjectState::ACTIVE);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(random.getState(), SEED) << "nothing drawn for a kart holding an item";

    // A second generator with the same seed foretells the draw. The value modulo 16 is the index
    // into the table, and rank 5, counted from 0, uses ITEMS_67.
    GameRandom::Generator expectedDraw(SEED);
    const int expected = QuestionPanel::ITEMS_67[static_cast<std::size_t>(expectedDraw.next() % 16)];
    EXPECT_EQ(panel.takeFor(false, 5, random), expected);
    EXPECT_EQ(panel.getState(), FloorObjectState::INACTIVE);
    EXPECT_EQ(panel.takeFor(false, 5, random), 0);
    apply();
    EXPECT_EQ(lands[0][0], MapLand::TRACK);
    EXPECT_EQ(Map::instance.assetCourse.getPixel(0, 0), sheetPixel(16, 16));
}

TEST(QuestionPanelTables, EachPlaceDrawsFromItsTable) {
    // Ranks count from 0, so 0 is the first place. The ranks tried outside 0 to 6, -1 among them,
    // get the table of the last place.
    const std::pair<int, const QuestionPanel::ItemTable*> cases[] = {
        {0, &QuestionPanel::ITEMS_1},  {1, &QuestionPanel::ITEMS_23}, {2, &QuestionPanel::ITEMS_23},
        {3, &QuestionPanel::ITEMS_45}, {4, &QuestionPanel::ITEMS_45}, {5, &QuestionPanel::ITEMS_67},
        {6, &QuestionPanel::ITEMS_67}, {7, &QuestionPanel::ITEMS_8},  {8, &QuestionPanel::ITEMS_8},
        {-1, &QuestionPanel::ITEMS_8},
    };
    for (const auto& c : cases) {
        // Comparing addresses shows that the very table is returned, not a copy or another with
        // equal contents.
        EXPECT_EQ(&QuestionPanel::itemsForRank(c.first), c.second) << c.first;
    }
}

TEST(QuestionPanelTables, ChancesInSixteenths) {
    // Item value -> sixteenths: 1 mushroom, 2 coin, 3 star, 4 banana, 5 green, 6 red, 7 thunder.
    using Chances = std::map<int, int>;
    // Each row adds up to 16, the size of a table. Comparing whole maps also catches an item that
    // is missing from the row.
    const std::pair<const QuestionPanel::ItemTable*, Chances> cases[] = {
        {&QuestionPanel::ITEMS_1, {{4, 6}, {2, 6}, {5, 2}, {6, 1}, {1, 1}}},
        {&QuestionPanel::ITEMS_23, {{4, 4}, {6, 4}, {5, 3}, {2, 3}, {1, 2}}},
        {&QuestionPanel::ITEMS_45, {{6, 3}, {5, 3}, {2, 3}, {4, 3}, {1, 3}, {3, 1}}},
        {&QuestionPanel::ITEMS_67, {{1, 4}, {6, 3}, {2, 2}, {4, 2}, {3, 2}, {5, 2}, {7, 1}}},
        {&QuestionPanel::ITEMS_8, {{1, 5}, {6, 4}, {3, 3}, {7, 2}, {5, 1}, {2, 1}}},
    };
    for (const auto& c : cases) {
        Chances counted;
        for (int item : *c.first) counted[item]++;
        EXPECT_EQ(counted, c.second);
    }
    // Counts say nothing about order, but the draw is an index, so moving entries would change the
    // item a given seed yields. These two lines pin the place of an item that its table holds
    // once.
    EXPECT_EQ(QuestionPanel::ITEMS_1[14], 6);
    EXPECT_EQ(QuestionPanel::ITEMS_67[12], 7);
}

TEST_F(FloorObjects, ReactivationBringsBackPanelsButNotCoins) {
    const std::string folder = dir.file("course");
    // The two lines after the 2 become floor objects 0 and 1: a panel at pixel (0, 0) and a coin
    // at (16, 0).
    writeCourse(folder, "0 0 0 0 0 0 0 0 0 0 0 0\n2\n1 0 0 0 0 0\n3 16 0 0 0 0\n0\n",
                uniformLands('0'));
    Map::loadCourse(folder);
    RaceRankingArray ranking{};
    RaceWorld race(Map::sharedCircuit(), RaceWorld::DriverArray{}, ranking, {}, CCOption::CC_50);
    // A cast to a reference throws if the object is of another kind, so a course read wrongly
    // fails here.
    auto& panel = dynamic_cast<QuestionPanel&>(*race.getFloorObjects().at(0));
    auto& coin = dynamic_cast<Coin&>(*race.getFloorObjects().at(1));
    EXPECT_NE(panel.takeFor(false, 0, race.getRandom()), 0);
    EXPECT_TRUE(coin.take());
    EXPECT_TRUE(race.applyFloorChanges());
    EXPECT_EQ(race.getLand({0.0f, 0.0f}), MapLand::TRACK);

    race.reactivateQuestionPanels();
    EXPECT_EQ(panel.getState(), FloorObjectState::ACTIVE);
    EXPECT_EQ(coin.getState(), FloorObjectState::INACTIVE);
    EXPECT_TRUE(race.applyFloorChanges());
    EXPECT_FALSE(race.applyFloorChanges()) << "the panel alone was queued, once";
    EXPECT_EQ(race.getLand({0.0f, 0.0f}), MapLand::SPECIAL);
    // Positions are fractions of the course's side. 2.5 / 128 is the middle of column 2, where the
    // coin at pixel 16 lies.
    EXPECT_EQ(race.getLand({2.5f / 128.0f, 0.0f}), MapLand::TRACK);
}

TEST_F(FloorObjects, HitboxHoldsItsLeftAndTopEdgesOnly) {
    Zipper zipper({64, 128}, O0);  // normalised (0.0625, 0.125) to (0.078125, 0.140625)
    // Pixels are divided by 1024: 64 / 1024 = 0.0625 and 16 / 1024 = 0.015625. These values are
    // exact in a float, so they can be compared for equality.
    EXPECT_EQ(zipper.hitbox, sf::FloatRect(0.0625f, 0.125f, 0.015625f, 0.015625f));
    EXPECT_TRUE(zipper.contains({0.0625f, 0.125f}));
    EXPECT_TRUE(zipper.contains({0.078f, 0.14f}));
    // The right and bottom edges are outside, so two objects side by side do not both hold a point
    // on their common edge.
    EXPECT_FALSE(zipper.contains({0.078125f, 0.13f}));
    EXPECT_FALSE(zipper.contains({0.07f, 0.140625f}));
    EXPECT_FALSE(zipper.contains({0.06f, 0.13f}));
}

TEST_F(FloorObjects, SamplingThePictureOfAnObject) {
    Zipper zipper({0, 0}, FloorObjectOrientation::ORIENTATION_3);
    sf::Color color = sf::Color::Magenta;
    EXPECT_TRUE(zipper.sampleColor({0.0f, 0.0f}, color));
    EXPECT_EQ(color, sheetPixel(48, 0));
    // Unlike contains, sampling accepts the far edge and gives the last pixel: 48 + 15 = 63.
    EXPECT_TRUE(zipper.sampleColor({16 / 1024.0f, 16 / 1024.0f}, color));  // the far corner
    EXPECT_EQ(color, sheetPixel(63, 15));
    // Reset so that the check below can tell that a miss leaves the caller's colour alone.
    color = sf::Color::Magenta;
    EXPECT_FALSE(zipper.sampleColor({0.5f, 0.0f}, color));
    EXPECT_EQ(color, sf::Color::Magenta);
}

TEST_F(FloorObjects, AnOrientationOutsideTheStripHasNoPicture) {
    // The strip has frames for orientations 0 to 3. Any other value gives an empty picture instead
    // of reading outside the array, and an empty picture covers no cells.
    Zipper odd({8, 8}, static_cast<FloorObjectOrientation>(9));
    Coin negative({8, 8}, static_cast<FloorObjectOrientation>(-1));
    EXPECT_EQ(odd.getCurrentImage().getSize(), sf::Vector2u(0, 0));
    inRace(odd).setState(FloorObjectState::INITIAL);
    inRace(negative).setState(FloorObjectState::INITIAL);
    apply();
    EXPECT_EQ(cells(MapLand::SLOW), 128 * 128);
}

}  // namespace
