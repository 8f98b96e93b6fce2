/*
 * Exercises the phases of a race step one at a time on eight karts parked on a ring course, then
 * as a whole step, then over a complete computer-only race. The collision tests place karts and
 * objects by hand, build a RaceWorld over them, call rebuildDynamicCells and then
 * resolveCollisions, and read the outcome from momentum, coins and speed. Other tests go through
 * the fixture's testWorld or through RaceStep::run with key commands. The karts and the ranking
 * array are shared between a test and the worlds it makes, so a change made by one world is still
 * there for the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/computersteering.h"
#include "entities/pipe.h"
#include "entities/stompblock.h"
#include "race/headlessrace.h"
#include "race/racestep.h"
#include "race_fixture.h"
#include "shared/gamerandom.h"

using namespace racefixture;

namespace {

// An item that only bumps, and counts how often it was asked.
class TestItem : public Item {
   public:
    explicit TestItem(const sf::Vector2f& pixelPosition) : Item(pixelPosition, 1.0f, 2.0f, 0.0f, 1024, 1024) {}
    void update(const sf::Time&) override {}
    std::string name() const override { return "TestItem"; }
    // Counts the call before handing over to the default bump, so a test can tell a collision that
    // was never tried from one that had no effect.
    bool solveCollision(CollisionData& data, const sf::Vector2f& speed, const sf::Vector2f& kart,
                        float, float, bool, float distance2) override {
        asked++;
        return defaultSolveCollision(data, speed, kart, position, distance2);
    }
    int asked = 0;
};

// Gives each test fresh karts whose id, index and first place in the ranking are all the same
// number, so expectations can name karts by index. DISABLED karts do not drive off, which keeps
// the distances a test sets up intact.
class RaceStepTest : public ::testing::Test {
   protected:
    void SetUp() override {
        resetCourse();
        buildRing();
        // Eight karts parked far apart on the bottom side of the ring.
        for (int i = 0; i < 8; i++) {
            // The karts stand nine cells apart, from column 25 to column 88, facing up (towards
            // smaller y). A test that wants contact has to move one of them.
            drivers[i] = makeKart(DriverControlType::DISABLED, cellCentre(100, 25 + 9 * i),
                                  -PI / 2.0f, &positions, 64, i);
            // The ranking holds plain pointers; the drivers array is what keeps the karts alive.
            positions[i] = drivers[i].get();
        }
    }
    RaceStep::DriverArray drivers;
    RaceRankingArray positions{};
};

TEST_F(RaceStepTest, KartsCollideWithEachOtherBeforeCourseObjects) {
    Driver& a = *drivers[0];
    Driver& b = *drivers[1];
    b.position = a.position + sf::Vector2f(0.002f, 0.0f);
    // The constructor takes pixels while kart positions are normalised, hence the factor 1024: the
    // offset of 0.002 is about two pixels. The pipe and kart b thus overlap a from opposite sides
    // at equal distance, and the sign of the push shows which was handled first.
    auto pipe = std::make_shared<Pipe>((a.position + sf::Vector2f(-0.002f, 0.0f)) * 1024.0f, true);
    RaceWorld race(testCircuit, drivers, positions, {}, CC_100);
    race.addWallObject(pipe);
    a.speedForward = 0.1f;
    a.posAngle = 0.0f;
    // Coins are given first so that a loss can be seen; with none, a bump and no bump would look
    // alike.
    a.addCoin(4);
    RaceStep::rebuildDynamicCells(race);
    RaceStep::resolveCollisions(race);
    // a ran into b: pushed back towards -x by the kart, not by the pipe (which would push +x).
    EXPECT_LT(a.collisionMomentum.x, 0.0f);
    EXPECT_EQ(a.coins, 3) << "a bump costs one coin";
    // The speed left is about 0.067 of the original 0.1.
    EXPECT_FLOAT_EQ(a.speedForward, 0.1f * 0.95f * std::sqrt(0.5f));
}

TEST_F(RaceStepTest, ExactTouchCollidesWithItemsButNotWithWallObjects) {
    Driver& kart = *drivers[0];
    kart.speedForward = 0.05f;
    const float kartRadius = kart.hitboxRadius;
    auto pipe = std::make_shared<Pipe>(sf::Vector2f(0.0f, 0.0f), true);
    // The centres are exactly the sum of the two radii apart, the boundary case: a wall object
    // counts as hit only when the distance is smaller than that.
    pipe->position = kart.position + sf::Vector2f(kartRadius + pipe->hitboxRadius, 0.0f);
    {
        RaceWorld race(testCircuit, drivers, positions, {}, CC_100);
        race.addWallObject(pipe);
        RaceStep::rebuildDynamicCells(race);
        RaceStep::resolveCollisions(race);
        EXPECT_EQ(kart.collisionMomentum, sf::Vector2f(0.0f, 0.0f));
    }

    // Just inside the pipe's reach it bumps.
    pipe->position.x -= 1e-6f;
    // The pipe now stands closer by a millionth, more than the spacing of floats below 1, so the
    // subtraction does change the position. The karts are the same as before and still carry no
    // momentum, because the first half ended without a bump.
    RaceWorld race(testCircuit, drivers, positions, {}, CC_100);
    race.addWallObject(pipe);
    RaceStep::rebuildDynamicCells(race);
    RaceStep::resolveCollisions(race);
    EXPECT_LT(kart.collisionMomentum.x, 0.0f);
}

TEST_F(RaceStepTest, StarredKartBumpingAnItemKeepsItsCoinsButIsPushed) {
    Driver& kart = *drivers[0];
    kart.addCoin(5);
    kart.applyStar();
    kart.speedForward = 0.1f;
    auto item = std::make_shared<TestItem>((kart.position + sf::Vector2f(0.001f, 0.0f)) * 1024.0f);
    RaceWorld race(testCircuit, drivers, positions, {}, CC_100);
    race.addItem(item);
    RaceStep::rebuildDynamicCells(race);
    RaceStep::resolveCollisions(race);
    EXPECT_EQ(item->asked, 1);
    EXPECT_EQ(kart.coins, 5);
    EXPECT_LT(kart.collisionMomentum.x, 0.0f);
    // The star saves the coins but not the speed: 0.1 drops to 0.04.
    EXPECT_FLOAT_EQ(kart.speedForward, 0.1f * 0.4f);
}

TEST_F(RaceStepTest, StarredKartSpinsTheKartsItMeets) {
    Driver& star = *drivers[0];
    Driver& victim = *drivers[1];
    victim.position = star.position + sf::Vector2f(0.001f, 0.0f);
    star.applyStar();
    star.speedForward = victim.speedForward = 0.1f;
    victim.addCoin(3);
    RaceWorld race(testCircuit, drivers, positions, {}, CC_100);
    RaceStep::rebuildDynamicCells(race);
    RaceStep::resolveCollisions(race);
    EXPECT_TRUE(victim.hasState(DriverState::UNCONTROLLED));
    // Being spun costs two of the three coins, where an ordinary bump between karts costs one.
    EXPECT_EQ(victim.coins, 1);
    EXPECT_TRUE(star.canDrive());
    EXPECT_FLOAT_EQ(star.speedForward, 0.1f) << "the starred kart passes through";
}

TEST_F(RaceStepTest, StompblockSmashesAStandingKartAndBumpsAFastOne) {
    Driver& standing = *drivers[0];
    // Kart 4 is 36 cells away from kart 0, so neither comes near the other's block.
    Driver& fast = *drivers[4];
    RaceWorld race(testCircuit, drivers, positions, {}, CC_100);
    for (Driver* kart : {&standing, &fast}) {
        auto block = std::make_shared<Stompblock>(kart->position * 1024.0f, false);
        // The block is set resting on the ground, the same for both karts; only the kart's speed
        // decides between a smash (5 coins to 2) and a bump (5 to 4).
        block->state = Stompblock::WAITING_DOWN;
        block->timer = -3.0f;
        block->height = 0.0f;
        race.addWallObject(block);
        kart->addCoin(5);
    }
    fast.speedForward = 0.1f;
    RaceStep::rebuildDynamicCells(race);
    RaceStep::resolveCollisions(race);
    EXPECT_EQ(standing.coins, 2);
    EXPECT_TRUE(standing.hasState(DriverState::UNCONTROLLED));
    EXPECT_GT(standing.animator.getSmashTime(), sf::Time::Zero);
    EXPECT_EQ(fast.coins, 4);
    EXPECT_TRUE(fast.canDrive());
}

TEST_F(RaceStepTest, StompblockFallsAndRisesThroughTheObjectUpdate) {
    auto block = std::make_shared<Stompblock>(sf::Vector2f(500.0f, 500.0f), false);
    testWorld->addWallObject(block);
    testWorld->updateObjects(STEP);
    EXPECT_EQ(block->state, Stompblock::FALLING);
    for (int i = 0; i < 12; i++) testWorld->updateObjects(STEP);
    EXPECT_EQ(block->state, Stompblock::WAITING_DOWN);
    // Compared exactly: the fall has to end at zero itself, not slightly above or below the
    // ground.
    EXPECT_EQ(block->height, 0.0f);
}

TEST_F(RaceStepTest, FinishedItemsLeaveTheCourseInTheSameUpdate) {
    auto kept = std::make_shared<TestItem>(sf::Vector2f(100.0f, 100.0f));
    auto done = std::make_shared<TestItem>(sf::Vector2f(200.0f, 100.0f));
    done->used = true;
    testWorld->addItem(kept);
    testWorld->addItem(done);
    // A null item must be tolerated and must not remain after the update. The count below also
    // relies on testWorld holding no items at the start.
    testWorld->addItem(nullptr);
    testWorld->updateObjects(STEP);
    ASSERT_EQ(testWorld->getItems().size(), 1u);
    EXPECT_EQ(testWorld->getItems()[0], kept);
}

// Every kart's turn slows down unless the turn keys handed to the step hold it: the player's
// own keys, computer karts included.
TEST_F(RaceStepTest, EveryKartsTurnSlowsDownUnlessThePlayersTurnKeysHoldIt) {
    // Kart 0 is the player here although it is parked; the loop below checks the other seven,
    // which must follow its keys.
    RaceWorld race(testCircuit, drivers, positions, {drivers[0]}, CC_100);
    const struct {
        const char* keys;
        KartCommand command;
        // The share of the turn left after one step: with no matching key, 1.0 becomes 1 / 1.2,
        // about 0.83. A positive speedTurn is a turn to the right.
        float kept;
    } cases[] = {
        {"none", KartCommand(), 1.0f / 1.2f},
        {"the same way", holding({KartCommand::TURN_RIGHT}), 1.0f},
        {"the other way", holding({KartCommand::TURN_LEFT}), 1.0f / 1.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Set back before each case, since the one world is reused and the previous step may have
        // damped the turn.
        for (const auto& kart : drivers) kart->speedTurn = 1.0f;
        RaceStep::run(race, STEP, RaceStep::Input::forPlayer(c.command));
        for (int k = 1; k < 8; k++) EXPECT_FLOAT_EQ(drivers[k]->speedTurn, c.kept) << "kart " << k;
    }
}

// With two players, player 2's turn keys hold player 2's kart's turn alone: the computer
// drivers and player 1's kart follow player 1's.
TEST_F(RaceStepTest, WithTwoPlayersEachPlayersKartFollowsItsOwnTurnKeys) {
    RaceWorld race(testCircuit, drivers, positions, {drivers[0], drivers[1]}, CC_100);
    const KartCommand right = holding({KartCommand::TURN_RIGHT});
    const struct {
        const char* keys;
        KartCommand first, second;
        float keptByFirst, keptBySecond, keptByComputers;
    } cases[] = {
        {"player 1 turns", right, KartCommand(), 1.0f, 1.0f / 1.2f, 1.0f},
        {"player 2 turns", KartCommand(), right, 1.0f / 1.2f, 1.0f, 1.0f / 1.2f},
        {"both turn", right, right, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Every case starts again from a full right turn. When only player 2 turns right, kart 1
        // keeps 1.0 while kart 0 and karts 2 to 7 fall to about 0.83.
        for (const auto& kart : drivers) kart->speedTurn = 1.0f;
        RaceStep::run(race, STEP, RaceStep::Input::forPlayers(c.first, c.second));
        // The players' karts are parked (they take no command), so only the damping acts.
        EXPECT_FLOAT_EQ(drivers[0]->speedTurn, c.keptByFirst);
        EXPECT_FLOAT_EQ(drivers[1]->speedTurn, c.keptBySecond);
        for (int k = 2; k < 8; k++) {
            EXPECT_FLOAT_EQ(drivers[k]->speedTurn, c.keptByComputers) << "kart " << k;
        }
    }
}

// What the karts did comes out of the step in order, each naming its kart; taken, it is gone.
TEST_F(RaceStepTest, TheStepsEventsNameTheirKartsInTheOrderTheyHappened) {
    RaceWorld race(testCircuit, drivers, positions, {drivers[0]}, CC_100);
    // The coins are added before the step runs, so their event has to come ahead of the hop's.
    drivers[5]->addCoin(2);
    KartCommand hop = holding({KartCommand::DRIFT});
    // The command carries the press as well as the held key. The kart hops even though its control
    // type is DISABLED.
    hop.press(KartCommand::DRIFT);
    RaceStep::run(race, STEP, RaceStep::Input::forPlayer(hop));
    const std::vector<KartEvent> events = race.takeEvents();
    const auto find = [&events](KartEvent::Type type) {
        return std::find_if(events.begin(), events.end(),
                            [type](const KartEvent& e) { return e.type == type; });
    };
    const auto coins = find(KartEvent::Type::COINS);
    const auto jump = find(KartEvent::Type::JUMPED);
    // Both must be found before they are dereferenced, so these checks end the test on failure.
    ASSERT_NE(coins, events.end());
    ASSERT_NE(jump, events.end());
    EXPECT_EQ(coins->kart, drivers[5].get());
    EXPECT_EQ(coins->value, 2);
    EXPECT_EQ(jump->kart, drivers[0].get());
    EXPECT_LT(coins - events.begin(), jump - events.begin());
    EXPECT_TRUE(race.takeEvents().empty());
}

TEST_F(RaceStepTest, RankingKeepsFinishersInOrderAndSortsTheRestStably) {
    RaceWorld race(testCircuit, drivers, positions, {}, CC_100);
    // Six laps means finished. Kart 6 has the smallest value of all, yet stays behind 0 and 1:
    // value does not reorder finishers. Among the karts on 3 laps, 5 (value 10) goes ahead of 2
    // (value 20).
    const int laps[8] = {6, 6, 3, 4, 4, 3, 6, 4};
    const int value[8] = {50, 10, 20, 30, 30, 10, 5, 40};
    for (int i = 0; i < 8; i++) {
        drivers[i]->laps = laps[i];
        drivers[i]->lastGradientPosition = value[i];
    }
    RaceStep::rankDrivers(race);
    // 0 and 1 had finished at the head and stay; 6 finished later and comes next; then 4 laps
    // by smaller value (3 before 4 keeps their order, both 30), then 3 laps.
    const int expected[8] = {0, 1, 6, 3, 4, 7, 5, 2};
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(positions[k]->id, expected[k]) << "place " << k;
        EXPECT_EQ(positions[k]->rank, k);
    }
}

TEST_F(RaceStepTest, ComputerKartWithoutImpedimentStillSteersAndAccelerates) {
    Driver& kart = *drivers[0];
    kart.controlType = DriverControlType::AI_GRADIENT;
    // Zero is the edge case: dividing by it would give an infinite or undefined turn, which the
    // isfinite check would catch. Kart 1 is put just behind, 0.01 further down.
    kart.impediment = 0;
    kart.position = cellCentre(80, 30);
    drivers[1]->position = kart.position + sf::Vector2f(0.0f, 0.01f);
    kart.rank = 0;
    positions[1] = drivers[1].get();
    for (int i = 0; i < 60; i++) step(kart);
    EXPECT_TRUE(std::isfinite(kart.speedTurn));
    EXPECT_GT(kart.speedForward, 0.0f);
    // Smaller y is further up, so the kart has really driven forwards.
    EXPECT_LT(kart.position.y, cellCentre(80, 30).y);
}

TEST_F(RaceStepTest, ComputerKartThatIsThePlayerAcceleratesInHalfItsUpdates) {
    Driver& kart = *drivers[0];
    kart.controlType = DriverControlType::AI_GRADIENT;
    kart.position = cellCentre(80, 30);
    // Being listed among the players is what makes this computer-driven kart hold back.
    testRace().players = {&kart};
    kart.speedForward = 0.6f * kart.vehicle->maxNormalLinearSpeed;
    // A fixed seed makes the count the same on every run.
    testWorld->getRandom().seed(5);
    int accelerated = 0;
    const int tries = 2000;
    for (int i = 0; i < tries; i++) {
        // Speed, heading and turn are restored each time so that only the random draw differs
        // between tries; the command is inspected, not carried out.
        kart.speedForward = 0.6f * kart.vehicle->maxNormalLinearSpeed;
        kart.posAngle = -PI / 2.0f;
        kart.speedTurn = 0.0f;
        accelerated += ComputerSteering::steer(kart, testRace()).isHeld(KartCommand::ACCELERATE);
    }
    // Over 2000 even draws the share strays by about 0.011 (one standard deviation), so 0.05
    // leaves more than four of them.
    EXPECT_NEAR(accelerated / static_cast<double>(tries), 0.5, 0.05);
}

TEST(HeadlessRaceRing, EightComputerKartsFinishTwoLapsOnTheRing) {
    resetCourse();
    buildRing();
    HeadlessRace race(CC_100, 2, 7);
    race.start(testCircuit);
    // The time limit keeps a kart that never finishes from running the test forever; the checks
    // below need a complete finishing order.
    ASSERT_TRUE(race.runUntilFinished(sf::seconds(240.0f)));
    ASSERT_EQ(race.getFinishingOrder().size(), 8u);
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(race.getRanking()[k]->id, race.getFinishingOrder()[k]);
    }
    for (const HeadlessDriverResult& result : race.getResults()) {
        EXPECT_EQ(result.lapTimes.size(), 2u);
        EXPECT_FALSE(result.leftCourse);
        EXPECT_LE(result.stuckRelocations, 2);
        sf::Time sum;
        for (const sf::Time& lap : result.lapTimes) sum += lap;
        // Times are whole microseconds, so the laps must add up to the finish time exactly,
        // without a tolerance.
        EXPECT_EQ(sum, result.finishTime);
    }
}

}  // namespace
