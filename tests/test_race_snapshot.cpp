// A race saved, run on and brought back: it must run on again exactly as it ran the first time,
// whatever came onto the course or left it meanwhile, in the race it came from or in another
// made from the same opening; its fingerprint must see any one value of it change.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "map/circuit.h"
#include "map/coin.h"
#include "map/floorobjectpictures.h"
#include "map/map.h"
#include "race/headlessrace.h"
#include "race/raceworld.h"

namespace {

const std::string CIRCUIT = "assets/circuit/maple_meadows_1";
constexpr int LAPS = 3;
constexpr unsigned int SEED = 1;
// At 150 cc on the first circuit, items come and go all through these steps.
constexpr int SAVED_AT = 790;
constexpr int RUN_ON = 180;

class RaceSnapshotTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_TRUE(race.load(CIRCUIT));
        for (int k = 0; k < SAVED_AT; k++) race.step();
    }

    // The fingerprints after each of the next steps, and how many items the course held.
    std::vector<std::uint64_t> runOn(HeadlessRace& headless, std::set<std::size_t>* itemCounts = nullptr) {
        std::vector<std::uint64_t> hashes;
        for (int k = 0; k < RUN_ON; k++) {
            headless.step();
            hashes.push_back(headless.getWorld().hash());
            if (itemCounts) itemCounts->insert(headless.getWorld().getItems().size());
        }
        return hashes;
    }

    HeadlessRace race{CC_150, LAPS, SEED};
};

TEST_F(RaceSnapshotTest, ARestoredRaceRunsOnExactlyAsItRanTheFirstTime) {
    const RaceSnapshot saved = race.getWorld().save();
    const std::size_t itemsWhenSaved = race.getWorld().getItems().size();
    std::set<std::size_t> itemCounts;
    const std::vector<std::uint64_t> first = runOn(race, &itemCounts);
    ASSERT_GE(itemCounts.size(), 4u) << "items came onto the course and left it meanwhile";
    ASSERT_NE(race.getWorld().hash(), saved.hash());

    race.getWorld().restore(saved);
    EXPECT_EQ(race.getWorld().hash(), saved.hash());
    EXPECT_EQ(race.getWorld().getItems().size(), itemsWhenSaved);
    EXPECT_EQ(race.now(), saved.now);
    EXPECT_EQ(RaceSnapshot::firstDifference(race.getWorld().save(), saved), "");
    EXPECT_EQ(runOn(race), first);
}

TEST_F(RaceSnapshotTest, RestoredOftenAndFarApartItStillRunsAsItDid) {
    // Back and forth over the same steps: every restore takes the race back whole, from
    // whatever the run before it left (more items, fewer, others).
    const RaceSnapshot saved = race.getWorld().save();
    const std::vector<std::uint64_t> first = runOn(race);
    const RaceSnapshot later = race.getWorld().save();
    for (int round = 0; round < 3; round++) {
        race.getWorld().restore(saved);
        EXPECT_EQ(runOn(race), first) << "round " << round;
        EXPECT_EQ(RaceSnapshot::firstDifference(race.getWorld().save(), later), "");
    }
}

TEST_F(RaceSnapshotTest, ARaceFromTheSameOpeningTakesTheSnapshotAndRunsTheSame) {
    const RaceSnapshot saved = race.getWorld().save();
    HeadlessRace other(race.getOpening());
    other.start(race.getWorld().getSharedCircuit());
    other.getWorld().restore(saved);
    EXPECT_EQ(other.getWorld().hash(), saved.hash());
    EXPECT_EQ(runOn(other), runOn(race));
}

// One value of the race changed, and what the difference is said to be.
struct Change {
    const char* what;
    std::function<void(RaceWorld&)> change;
    std::string named;
};

TEST_F(RaceSnapshotTest, TheFingerprintSeesAnyOneValueChangeAndNamesIt) {
    RaceWorld& world = race.getWorld();
    ASSERT_FALSE(world.getItems().empty());
    const std::string kart3 = "kart 3 (" + DRIVER_DISPLAY_NAMES[world.getDrivers()[3]->id] + ") ";
    const std::string item0 = "item 0 (" + std::string(world.getItems()[0]->name()) + ") ";
    const std::vector<Change> changes = {
        {"the clock", [](RaceWorld& w) { w.getContext().now += sf::microseconds(1); }, "race now"},
        {"the generator", [](RaceWorld& w) { w.nextRandom(); }, "race random"},
        {"a kart's timer",
         [](RaceWorld& w) { w.getDrivers()[3]->stateEnd[4] += sf::microseconds(1); },
         kart3 + "stateEnd"},
        {"a kart's path",
         [](RaceWorld& w) { w.getDrivers()[3]->followedPath.front().x += 1e-6f; },
         kart3 + "followedPath"},
        {"a kart's animation", [](RaceWorld& w) { w.getDrivers()[3]->animator.bumpPhase += 1e-6f; },
         kart3 + "look.bumpPhase"},
        {"an item", [](RaceWorld& w) { w.getItems()[0]->height += 1e-3f; }, item0 + "height"},
        {"a floor object",
         [](RaceWorld& w) { w.getFloorObjects()[2]->state = FloorObjectState::FIXED; },
         "floor object 2 state"},
        {"the ranking", [](RaceWorld& w) { std::swap(w.getRanking()[0], w.getRanking()[1]); },
         "ranking kart"},
        {"a collision cell", [](RaceWorld& w) { w.getCells().dynamicCells[0].push_back(w.kartAt(0)); },
         "collision cells cellStart"},
        {"a tally", [](RaceWorld& w) { w.tallies[5].hitsTaken++; }, "kart 5 ("},
    };
    for (const Change& c : changes) {
        const RaceSnapshot before = world.save();
        c.change(world);
        const RaceSnapshot after = world.save();
        EXPECT_NE(before.hash(), after.hash()) << c.what;
        const std::string named = RaceSnapshot::firstDifference(before, after);
        EXPECT_EQ(named.rfind(c.named, 0), 0u) << c.what << ": " << named;
        world.restore(before);
        EXPECT_EQ(world.hash(), before.hash()) << c.what;
    }
}

TEST_F(RaceSnapshotTest, AsBytesItComesBackWholeAndRunsTheSame) {
    const RaceSnapshot saved = race.getWorld().save();
    const std::string bytes = saved.encode();
    RaceSnapshot decoded;
    std::string problem;
    ASSERT_TRUE(RaceSnapshot::decode(bytes, decoded, &problem)) << problem;
    EXPECT_EQ(decoded.hash(), saved.hash());
    EXPECT_EQ(RaceSnapshot::firstDifference(decoded, saved), "");
    EXPECT_EQ(decoded.encode(), bytes);

    const std::vector<std::uint64_t> first = runOn(race);
    ASSERT_TRUE(race.getWorld().restore(decoded));
    EXPECT_EQ(runOn(race), first);
}

TEST_F(RaceSnapshotTest, BytesThatAreNoSnapshotAreRefused) {
    const std::string bytes = race.getWorld().save().encode();
    std::string anotherVersion = bytes;
    anotherVersion[0] = static_cast<char>(RaceSnapshot::BYTES_VERSION + 1);
    std::string endless = bytes.substr(0, 2);
    for (int k = 0; k < 10; k++) endless += '\xff';  // a clock of more bits than a time has
    const struct {
        const char* what;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"nothing", "", "is cut short"},
        {"cut in the last byte", bytes.substr(0, bytes.size() - 1), "is cut short"},
        {"a byte after its end", bytes + '\0', "is damaged (bytes after its end)"},
        {"another version", anotherVersion, "is damaged (another version)"},
        {"a clock that is no number", endless, "is damaged (bad now)"},
    };
    for (const auto& c : cases) {
        RaceSnapshot decoded;
        std::string problem;
        EXPECT_FALSE(RaceSnapshot::decode(c.bytes, decoded, &problem)) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
    }
    // Cut anywhere, the bytes are refused, whatever they were read as up to the cut.
    for (std::size_t cut = 2; cut < bytes.size(); cut += bytes.size() / 97 + 1) {
        RaceSnapshot decoded;
        std::string problem;
        EXPECT_FALSE(RaceSnapshot::decode(bytes.substr(0, cut), decoded, &problem)) << cut;
        EXPECT_FALSE(problem.empty()) << cut;
    }
}

// A snapshot that is not of this race (another circuit's objects, karts it does not have, an index
// out of range) is refused whole: the race is left exactly as it was.
TEST_F(RaceSnapshotTest, ASnapshotThatDoesNotFitTheRaceLeavesItAlone) {
    RaceWorld& world = race.getWorld();
    const RaceSnapshot saved = world.save();
    const std::vector<std::pair<const char*, std::function<void(RaceSnapshot&)>>> misfits = {
        {"a kart ranked twice", [](RaceSnapshot& s) { s.ranking[1] = s.ranking[0]; }},
        {"a kart that is not there", [](RaceSnapshot& s) { s.ranking[2] = 8; }},
        {"a floor object more", [](RaceSnapshot& s) { s.floorStates.push_back(2); }},
        {"a wall object more", [](RaceSnapshot& s) { s.walls.emplace_back(); }},
        {"a state no floor object has", [](RaceSnapshot& s) { s.floorStates[0] = 9; }},
        {"a path without its laps", [](RaceSnapshot& s) { s.karts[4].kart.followedPathLaps.pop_back(); }},
        {"an item chasing nobody there", [](RaceSnapshot& s) { s.items.push_back(ItemSnapshot{ItemKind::RED_SHELL, {}, 0.0f, false, 11, RedShellState()}); }},
        {"a cell of an item that is not there",
         [](RaceSnapshot& s) {
             s.cellEntries.push_back(static_cast<std::uint16_t>(RaceSnapshot::NUM_KARTS + 500));
             s.cellStarts.back()++;
         }},
    };
    for (const auto& [what, misfit] : misfits) {
        RaceSnapshot wrong = saved;
        misfit(wrong);
        world.nextRandom();  // the race as it stands now, unlike the snapshot
        const std::uint64_t before = world.hash();
        EXPECT_FALSE(world.restore(wrong)) << what;
        EXPECT_EQ(world.hash(), before) << what;
    }
    EXPECT_TRUE(world.restore(saved));
}

// The course's picture is no part of the race: shown after a restore, it is the restored race's.
TEST(RaceSnapshotPictures, TheCourseShowsTheFloorOfTheRestoredRace) {
    FloorObjectPictures::load();
    ASSERT_TRUE(Map::loadCourse(CIRCUIT));
    Map::loadAI();
    HeadlessRace race(CC_100, LAPS, SEED);
    race.start(Map::sharedCircuit());
    RaceWorld& world = race.getWorld();
    const sf::Image asLoaded = Map::instance.assetCourse;
    const RaceSnapshot saved = world.save();

    std::size_t taken = 0;
    for (const auto& object : world.getFloorObjects()) {
        if (auto* coin = dynamic_cast<Coin*>(object.get())) taken += coin->take() ? 1 : 0;
    }
    ASSERT_GT(taken, 0u);
    world.applyFloorChanges();
    EXPECT_TRUE(Map::showFloorOf(world));
    EXPECT_NE(Map::instance.assetCourse.getPixelsPtr(), nullptr);
    const sf::Image taking = Map::instance.assetCourse;
    const auto same = [](const sf::Image& a, const sf::Image& b) {
        return a.getSize() == b.getSize() &&
               std::equal(a.getPixelsPtr(), a.getPixelsPtr() + 4 * a.getSize().x * a.getSize().y,
                          b.getPixelsPtr());
    };
    EXPECT_FALSE(same(taking, asLoaded)) << "the coins taken are no longer shown";

    world.restore(saved);
    EXPECT_TRUE(Map::showFloorOf(world));
    EXPECT_TRUE(same(Map::instance.assetCourse, asLoaded));
    EXPECT_FALSE(Map::showFloorOf(world)) << "nothing left to repaint";
}

}  // namespace
