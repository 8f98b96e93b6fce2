// Bananas, green shells and red shells on small courses built in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "entities/banana.h"
#include "entities/effectdrown.h"
#include "entities/greenshell.h"
#include "entities/redshell.h"
#include "hudfixture.h"
#include "race/racestep.h"
#include "race_fixture.h"
#include "states/racefeedback.h"

using namespace racefixture;

namespace {

// Heading towards smaller y, since y grows down the course.
constexpr float UP = -PI / 2.0f;
// Ends a wait whose condition never comes; 1200 steps are 20 seconds at 60 steps a second.
constexpr int MAX_STEPS = 1200;

// Gives each test a fresh course of plain track, a way to put items on it and step them, and a
// record of the sounds. The tests then lay walls, water or ramps with setLand, which takes first
// and last row, then first and last column, both inclusive.
class ThrownItemTest : public ::testing::Test {
   protected:
    void SetUp() override {
        resetCourse();
        fillLand(MapLand::TRACK);
        setLandMaterials({0, 0, 0});
    }

    // Hands the same pointer back, so a test can still read an item's fields after the course has
    // dropped it.
    template <typename T>
    std::shared_ptr<T> put(const std::shared_ptr<T>& item) {
        testWorld->addItem(item);
        return item;
    }

    // Each comparison adds 0 or 1. The effects left by a splash or a break are items too and are
    // counted the same way.
    int countNamed(const std::string& name) const {
        int n = 0;
        for (const auto& item : testWorld->getItems()) n += item->name() == name;
        return n;
    }

    // Steps the course's items until `done` holds; the number of steps taken.
    template <typename Done>
    int stepUntil(Done done) {
        int steps = 0;
        // The condition is tested before each step, so one that already holds gives 0. Reaching
        // the cap gives MAX_STEPS without failing, so callers check the outcome themselves.
        while (!done() && steps < MAX_STEPS) {
            testWorld->updateObjects(STEP);
            steps++;
        }
        return steps;
    }

    hudfixture::RecordedSounds sounds;
};

// ---------------------------------------------------------------------------------------------
// Banana

TEST_F(ThrownItemTest, LobbedBananaLandsAboutAFifthAheadAndLiesStill) {
    const sf::Vector2f from(0.5f, 0.5f);
    auto banana = put(std::make_shared<Banana>(from, 0.0f, true, 0.0f));
    EXPECT_EQ(banana->height, 1.0f);
    const int steps = stepUntil([&] { return banana->height == 0.0f; });
    // About 33 steps; the tolerance admits 32 to 34.
    EXPECT_NEAR(steps / 60.0f, 0.55f, 0.03f);
    // Positions are fractions of the course's side, 128 cells long, so 0.195 is about 25 cells.
    EXPECT_NEAR(banana->position.x - from.x, 0.195f, 0.01f);
    EXPECT_FLOAT_EQ(banana->position.y, from.y);

    // Half a second more must not shift it at all, hence the exact comparison. The single item
    // left shows that landing on track adds no effect.
    const sf::Vector2f landed = banana->position;
    for (int k = 0; k < 30; k++) testWorld->updateObjects(STEP);
    EXPECT_EQ(banana->position, landed);
    EXPECT_FALSE(banana->used);
    EXPECT_EQ(testWorld->getItems().size(), 1u);
}

TEST_F(ThrownItemTest, DroppedBananaFallsOneUnitBehindAndLiesStill) {
    const sf::Vector2f from(0.5f, 0.5f);
    auto banana = put(std::make_shared<Banana>(from, 0.0f, false, 0.0f));
    EXPECT_EQ(banana->height, 1.0f);
    const int steps = stepUntil([&] { return banana->height == 0.0f; });
    EXPECT_LE(steps, 6);
    // The drop ends about 0.3 of a cell behind the start: 0.0023 * 128 = 0.29.
    EXPECT_LT(banana->position.x, from.x - 0.0023f);
    EXPECT_GT(banana->position.x, from.x - 0.003f);
    const sf::Vector2f landed = banana->position;
    for (int k = 0; k < 30; k++) testWorld->updateObjects(STEP);
    EXPECT_EQ(banana->position, landed);
}

TEST_F(ThrownItemTest, BananaLobbedIntoWaterSplashesWithoutSoundAndIsGone) {
    setLandMaterials({0, 0, 4});  // water
    // Water starts at column 80. The lob leaves from column 64 and carries about 25 cells, so it
    // comes down well inside it.
    setLand(0, 127, 80, 127, MapLand::OUTER);
    auto banana = put(std::make_shared<Banana>(sf::Vector2f(0.5f, 0.5f), 0.0f, true, 0.0f));
    stepUntil([&] { return banana->used; });
    EXPECT_TRUE(banana->used);
    // The stepping stops right after the step that marks the banana used, so it must leave the
    // course and the splash must appear within that same step.
    EXPECT_EQ(countNamed("Banana"), 0);
    EXPECT_EQ(countNamed("EffectDrown"), 1);
    EXPECT_TRUE(sounds.plays.empty());
}

TEST_F(ThrownItemTest, BananaLobbedOffTheCourseSquareIsGone) {
    // A lob of 0.195 from 0.95 would end near 1.145, past the edge at 1. Unlike the water case, no
    // effect is left behind.
    auto banana = put(std::make_shared<Banana>(sf::Vector2f(0.95f, 0.5f), 0.0f, true, 0.0f));
    stepUntil([&] { return banana->used; });
    EXPECT_TRUE(banana->used);
    EXPECT_TRUE(testWorld->getItems().empty());
}

// ---------------------------------------------------------------------------------------------
// Green shell

TEST_F(ThrownItemTest, GreenShellBouncesSixTimesAndBreaksOnTheSeventhWall) {
    // A corridor from column 40 to 60 between walls.
    fillLand(MapLand::BLOCK);
    setLand(60, 67, 40, 60, MapLand::TRACK);
    auto shell = put(std::make_shared<GreenShell>(cellCentre(63, 50), 0.0f, true, 0.0f));
    // In cells this is 0.515625 * 128 = 66 a second, straight along x because the angle is 0.
    EXPECT_NEAR(shell->speed.x, 0.515625f, 1e-6f);

    int bounces = 0;
    float lastSpeedX = shell->speed.x;
    int lastBounces = shell->bouncesLeft;
    // The condition doubles as a check after every step: it watches the shell's place and counts a
    // bounce whenever bouncesLeft changes.
    stepUntil([&] {
        // Must come before the range checks, because a shell that broke lies in the wall, outside
        // the corridor.
        if (shell->used) return true;  // broken in the wall
        EXPECT_GE(shell->position.x, 40.0f / 128.0f);
        // Column 60 still belongs to the corridor and ends at 61/128.
        EXPECT_LT(shell->position.x, 61.0f / 128.0f);
        if (shell->bouncesLeft != lastBounces) {
            bounces++;
            EXPECT_EQ(shell->speed.x, -lastSpeedX);  // back the way it came
            lastBounces = shell->bouncesLeft;
            lastSpeedX = shell->speed.x;
        }
        return shell->used;
    });
    EXPECT_EQ(bounces, 6);
    EXPECT_TRUE(shell->used);
    // Six bounces use the count up; the next wall finds 0 and breaks the shell instead of taking
    // the count below zero.
    EXPECT_EQ(shell->bouncesLeft, 0);
    EXPECT_EQ(countNamed("GreenShell"), 0);
    EXPECT_EQ(countNamed("EffectBreak"), 1);
}

TEST_F(ThrownItemTest, GreenShellOnAWallCornerTurnsAlongTheWallItMeets) {
    // A wall across its path ahead and a little to the side: it comes back along x.
    setLand(0, 127, 70, 127, MapLand::BLOCK);
    // The angle of 0.3 gives the shell speed along both axes, so the checks can tell which one the
    // wall turns.
    auto shell = put(std::make_shared<GreenShell>(cellCentre(64, 60), 0.3f, true, 0.0f));
    const sf::Vector2f before = shell->speed;
    // Stops in the step of the first bounce, before another could change the speed again.
    stepUntil([&] { return shell->bouncesLeft < GreenShell::BOUNCES; });
    EXPECT_EQ(shell->speed.x, -before.x);
    EXPECT_EQ(shell->speed.y, before.y);
}

TEST_F(ThrownItemTest, GreenShellHopsOverARampAndFliesOverKartsOnTheGround) {
    // One column of ramp across all rows, so the shell cannot miss it.
    setLand(0, 127, 70, 70, MapLand::RAMP_HORIZONTAL);
    auto shell = put(std::make_shared<GreenShell>(cellCentre(64, 60), 0.0f, true, 0.0f));
    stepUntil([&] { return shell->height > 2.5f; });
    // The wait ends quietly at its cap, so the height is asserted before the flight is tested.
    ASSERT_GT(shell->height, 2.5f);
    EXPECT_GE(shell->position.x, 70.0f / 128.0f);
    CollisionData data;
    // The other body is placed exactly at the shell with height 0. The same call hits once the
    // shell is down again, so it is the height that prevents the hit here.
    EXPECT_FALSE(shell->solveCollision(data, sf::Vector2f(), shell->position, 1.0f, 0.0f, false, 0.0f));
    EXPECT_FALSE(shell->used);
    // It comes down again and goes on.
    stepUntil([&] { return shell->height == 0.0f; });
    EXPECT_EQ(shell->height, 0.0f);
    EXPECT_FALSE(shell->used);
    EXPECT_TRUE(shell->solveCollision(data, sf::Vector2f(), shell->position, 1.0f, 0.0f, false, 0.0f));
    EXPECT_EQ(data.type, CollisionType::HIT);
    // The factor for the speed of whoever is hit: a kart keeps 0.4 of it, as the race step test
    // for bananas shows.
    EXPECT_EQ(data.speedFactor, 0.4f);
}

TEST_F(ThrownItemTest, GreenShellSinksInWater) {
    setLandMaterials({0, 0, 4});
    setLand(0, 127, 70, 127, MapLand::OUTER);
    auto shell = put(std::make_shared<GreenShell>(cellCentre(64, 60), 0.0f, true, 0.0f));
    // From column 60 the shell slides into the water at column 70 and must sink on reaching it,
    // with no fall needed.
    stepUntil([&] { return shell->used; });
    EXPECT_EQ(countNamed("EffectDrown"), 1);
    EXPECT_EQ(countNamed("GreenShell"), 0);
}

// ---------------------------------------------------------------------------------------------
// Red shell

TEST_F(ThrownItemTest, RedShellWithoutTargetFliesStraightAndBreaksAtTheFirstWall) {
    setLand(0, 127, 80, 80, MapLand::BLOCK);
    const sf::Vector2f from = cellCentre(64, 60);
    // The null target leaves the shell nothing to chase, so it keeps the angle of its throw.
    auto shell = put(std::make_shared<RedShell>(testWorld->getGuidance(), from, nullptr, 0.0f, true, 0.0f));
    const sf::Vector2f start = shell->position;
    testWorld->updateObjects(STEP);
    // One step is a sixtieth of a second, so the distance times 60 is the speed: 0.41015625 * 128
    // = 52.5 cells a second.
    EXPECT_NEAR((shell->position.x - start.x) * 60.0f, 0.41015625f, 1e-3f);
    EXPECT_EQ(shell->position.y, start.y);
    stepUntil([&] { return shell->used; });
    EXPECT_TRUE(shell->used);
    // It breaks inside the wall's single column. A step covers 52.5 / 60 = 0.875 of a cell, so it
    // cannot jump over the wall.
    EXPECT_GE(shell->position.x, 80.0f / 128.0f);
    EXPECT_LT(shell->position.x, 81.0f / 128.0f);
    EXPECT_EQ(countNamed("EffectBreak"), 1);
    EXPECT_EQ(countNamed("RedShell"), 0);
}

TEST_F(ThrownItemTest, RedShellNearItsTargetHalvesTheDistanceEveryUpdate) {
    // The kart stays where it is, six rows ahead of the throw. The shell gets a plain pointer to
    // it, so `target` has to live through the steps.
    auto target = makeKart(DriverControlType::DISABLED, cellCentre(60, 64), UP);
    auto shell = put(std::make_shared<RedShell>(testWorld->getGuidance(), cellCentre(66, 64), target.get(), UP, true, 0.0f));
    float distance = std::hypot(target->position.x - shell->position.x,
                                target->position.y - shell->position.y);
    // A precondition of the halving below; six cells are 6/128, about 0.047.
    ASSERT_LT(distance, 0.08f);
    for (int k = 0; k < 4; k++) {
        testWorld->updateObjects(STEP);
        const float now = std::hypot(target->position.x - shell->position.x,
                                     target->position.y - shell->position.y);
        // Compared with the distance before this update, not with the first one, so after four
        // updates a sixteenth is left.
        EXPECT_NEAR(now, distance / 2.0f, 1e-6f);
        distance = now;
    }
}

TEST_F(ThrownItemTest, RedShellCannotHitAnybodyInItsFirstTenUpdates) {
    RedShell shell(testWorld->getGuidance(), cellCentre(64, 64), nullptr, 0.0f, true, 0.0f);
    // This shell is never put on the course, so it gets its world by hand before its first update.
    shell.world = testWorld.get();
    CollisionData data;
    for (int k = 0; k < RedShell::GRACE_UPDATES; k++) {
        // Asked before each update, so the refusal is checked from the fresh shell up to the last
        // update of grace.
        EXPECT_FALSE(shell.solveCollision(data, sf::Vector2f(), shell.position, 1.0f, 0.0f, false, 0.0f))
            << "update " << k;
        shell.update(STEP);
    }
    EXPECT_EQ(shell.graceUpdates, 0);
    // The same call as in the loop now hits, and the hit uses the shell up.
    EXPECT_TRUE(shell.solveCollision(data, sf::Vector2f(), shell.position, 1.0f, 0.0f, false, 0.0f));
    EXPECT_EQ(data.type, CollisionType::HIT);
    EXPECT_TRUE(shell.used);
}

TEST_F(ThrownItemTest, RedShellLeapsOverARampAlongTheField) {
    buildRing();
    // A ramp across the right side of the ring, where the road runs down the course; the shell
    // follows it towards its target far ahead.
    setLand(50, 50, 88, 107, MapLand::RAMP_HORIZONTAL);
    // Sixty rows beyond the shell, almost half the course, so the shell is still following the
    // road when it meets the ramp in row 50.
    auto target = makeKart(DriverControlType::DISABLED, cellCentre(100, 97), PI / 2.0f);
    auto shell = put(
        std::make_shared<RedShell>(testWorld->getGuidance(), cellCentre(40, 97), target.get(),
                                   PI / 2.0f, true, 0.0f));
    stepUntil([&] { return shell->flightTime > sf::Time::Zero; });
    ASSERT_GT(shell->flightTime, sf::Time::Zero);
    // Straight down the road at full homing speed: the leap keeps the direction the field gave.
    EXPECT_EQ(shell->homingSpeed, sf::Vector2f(0.0f, RedShell::HOMING_SPEED));
    const float rampY = shell->position.y;
    float top = 0.0f;
    const int steps = stepUntil([&] {
        // Taken in the condition, so the height is seen before each step and once more after the
        // last.
        top = std::max(top, shell->height);
        return shell->flightTime <= sf::Time::Zero;
    });
    // About 30 steps in the air, give or take three.
    EXPECT_NEAR(steps / 60.0f, 0.5f, 0.05f);
    EXPECT_GT(top, 3.5f);
    EXPECT_LE(top, 4.0f);
    // 0.1 is nearly 13 cells, so the shell comes down far past the one row of ramp.
    EXPECT_GT(shell->position.y, rampY + 0.1f);  // carried on down the road
    EXPECT_FALSE(shell->used);
}

TEST_F(ThrownItemTest, WarningLoopsWhileAnyRedShellChasesThePlayer) {
    auto player = makeKart(DriverControlType::PLAYER, cellCentre(30, 64), UP);
    auto computer = makeKart(DriverControlType::DISABLED, cellCentre(30, 70), UP);
    RaceFeedback feedback(player.get(), RACE_LAPS);
    // Hands the waiting events to the feedback and then clears them; without the clearing, the
    // next call would count the same chases again.
    const auto showEvents = [&feedback] {
        feedback.show(testRace().events);
        testRace().events.clear();
    };
    const AIGradientDescent& field = testWorld->getGuidance();
    auto first = put(std::make_shared<RedShell>(field, cellCentre(90, 64), player.get(), UP, true, 0.0f));
    auto second = put(std::make_shared<RedShell>(field, cellCentre(90, 66), player.get(), UP, true, 0.0f));
    // These two must not count: one is aimed at the other kart, the other is aimed at the player
    // but thrown backwards.
    RedShell notChasing(field, cellCentre(90, 70), computer.get(), UP, true, 0.0f);
    RedShell backwards(field, cellCentre(90, 68), player.get(), UP, false, 0.0f);
    showEvents();
    EXPECT_EQ(feedback.getChasingShells(), 2);
    // Two shells chase, yet the warning starts once; a second start would lay one loop over the
    // other.
    EXPECT_EQ(sounds.playCount(SFX::RED_SHELL), 1);
    EXPECT_TRUE(sounds.plays.back().second);  // looping
    // The first one flies off the course: its chase ends.
    first->position = sf::Vector2f(2.0f, 2.0f);
    first->update(STEP);
    ASSERT_TRUE(first->used);
    showEvents();
    EXPECT_EQ(feedback.getChasingShells(), 1);
    // The second shell is still on its way, so the end of one chase must not silence the warning.
    EXPECT_EQ(sounds.stopCount(SFX::RED_SHELL), 0);
    // The second one hits: the chase ends there, and the warning with it.
    for (int k = 0; k < RedShell::GRACE_UPDATES; k++) second->update(STEP);
    CollisionData data;
    EXPECT_TRUE(second->solveCollision(data, sf::Vector2f(), player->position, 1.0f, 0.0f,
                                       false, 0.0f));
    showEvents();
    // The loop is stopped when the count falls to zero, and just once.
    EXPECT_EQ(feedback.getChasingShells(), 0);
    EXPECT_EQ(sounds.stopCount(SFX::RED_SHELL), 1);
}

// ---------------------------------------------------------------------------------------------
// Karts meeting items in the race step

class ItemCollisionTest : public ThrownItemTest {
   protected:
    void SetUp() override {
        // The base set-up resets the course, so it has to run before the karts are made and the
        // race is opened.
        ThrownItemTest::SetUp();
        for (int k = 0; k < 8; k++) {
            // The karts stand in column 30, twelve rows apart, from row 20 to row 104, so that
            // none touches its neighbour. Each gets the address of the ranking array while that is
            // still being filled.
            drivers[k] = makeKart(DriverControlType::DISABLED, cellCentre(20 + 12 * k, 30), UP,
                                  &positions, 64, k);
            positions[k] = drivers[k].get();
        }
        openRace(drivers, positions);
    }

    void collide() {
        // Rebuilt ahead of each resolve, since karts and items have been placed or moved since the
        // last one.
        RaceStep::rebuildDynamicCells(*testWorld);
        RaceStep::resolveCollisions(*testWorld);
    }

    RaceStep::DriverArray drivers;
    // Plain pointers in order of rank; `drivers` keeps the karts alive.
    RaceRankingArray positions{};
};

TEST_F(ItemCollisionTest, StarredKartBreaksTheItemAndDrivesOnOthersSpinOut) {
    Driver& starred = *drivers[2];
    Driver& plain = *drivers[5];
    for (Driver* d : {&starred, &plain}) {
        d->speedForward = 0.8f * d->vehicle->maxNormalLinearSpeed;
        d->addCoin(5);
        // A dropped banana starts a little off the kart, so it is moved onto the kart's exact
        // position afterwards.
        put(std::make_shared<Banana>(d->position, 0.0f, false, -1.0f))->position = d->position;
    }
    starred.applyStar();
    // Read after the coins and the star are given, so a difference later can come from the
    // collision alone.
    const float starredSpeed = starred.speedForward, plainSpeed = plain.speedForward;
    collide();

    EXPECT_EQ(starred.speedForward, starredSpeed);
    EXPECT_TRUE(starred.canDrive());
    EXPECT_EQ(starred.coins, 5);
    EXPECT_EQ(testWorld->tallies[2].hitsTaken, 0);

    EXPECT_FLOAT_EQ(plain.speedForward, plainSpeed * 0.4f);
    EXPECT_FALSE(plain.canDrive());
    // A hit costs two of the five coins.
    EXPECT_EQ(plain.coins, 3);
    EXPECT_EQ(testWorld->tallies[5].hitsTaken, 1);

    // The collision marks the bananas; this update is what takes them off the course. Both leave a
    // break effect, the starred kart's included.
    testWorld->updateObjects(STEP);
    EXPECT_EQ(countNamed("Banana"), 0);
    EXPECT_EQ(countNamed("EffectBreak"), 2);
}

TEST_F(ItemCollisionTest, RedShellCatchesTheDriverAheadOnceItsGraceIsOver) {
    buildRing();
    // Opened again because the ring has replaced the course on which the set-up opened the race.
    openRace(drivers, positions);
    Driver& thrower = *drivers[3];
    Driver& ahead = *drivers[2];
    thrower.rank = 3;
    ahead.rank = 2;
    // The ranks count from 0 and must agree with the slots here: the thrower in slot 3 has `ahead`
    // in slot 2 before it. That kart also stands twelve rows further up the course.
    positions = {drivers[0].get(), drivers[1].get(), &ahead, &thrower,
                 drivers[4].get(), drivers[5].get(), drivers[6].get(), drivers[7].get()};
    thrower.powerUp = PowerUps::RED_SHELL;
    testRace().now = sf::seconds(5.0f);
    Item::useItem(drivers[3], positions, true, false);
    ASSERT_EQ(countNamed("RedShell"), 1);
    int steps = 0;
    while (ahead.canDrive() && steps < 30) {
        // No race loop runs here, so the clock is moved by hand, then the items, and the
        // collisions come last, on the new positions.
        testRace().now += STEP;
        testWorld->updateObjects(STEP);
        collide();
        steps++;
    }
    EXPECT_FALSE(ahead.canDrive());
    // A hit before the grace is over would be too early; three steps more are allowed for closing
    // in.
    EXPECT_GE(steps, RedShell::GRACE_UPDATES);
    EXPECT_LE(steps, RedShell::GRACE_UPDATES + 3);
    // The shell starts out beside its thrower, who must come away unharmed.
    EXPECT_TRUE(thrower.canDrive());
    EXPECT_EQ(testWorld->tallies[2].hitsTaken, 1);
}

}  // namespace
