#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ai/computersteering.h"
#include "race_fixture.h"

using namespace racefixture;

namespace {

class DriverTest : public ::testing::Test {
   protected:
    void SetUp() override {
        resetCourse();
        buildRing();
    }

    const VehicleProperties& balanced = VehicleProperties::BALANCED;
};

// A kart standing on a plain cell of the given land in the middle of the left side.
std::shared_ptr<Driver> kartOn(MapLand land, DriverControlType control = DriverControlType::DISABLED) {
    setLand(80, 80, 30, 30, land);
    return makeKart(control, cellCentre(80, 30), -PI / 2.0f);
}

TEST_F(DriverTest, StarKeepsFullAccelerationOnSlowGroundAndCrossesOilUnharmed) {
    // Same start speed on road and on slow ground: with a star both gain the same.
    auto onRoad = kartOn(MapLand::TRACK);
    auto onSlow = makeKart(DriverControlType::DISABLED, cellCentre(80, 25), -PI / 2.0f);
    setLand(79, 81, 25, 25, MapLand::SLOW);
    for (auto* kart : {onRoad.get(), onSlow.get()}) {
        kart->speedForward = balanced.maxNormalLinearSpeed * 0.8f;
        kart->applyStar();
    }
    step(*onRoad);
    moveKart(*onSlow);
    EXPECT_FLOAT_EQ(onSlow->speedForward, onRoad->speedForward);
    // Drag -0.04 times 2 (star on land) times 2 (star top speed) = -0.16 per second.
    EXPECT_NEAR(onRoad->speedForward, balanced.maxNormalLinearSpeed * 0.8f - 0.16f / 60.0f, 1e-6);

    // Without a star the slow ground brakes a fast kart.
    auto plain = makeKart(DriverControlType::DISABLED, cellCentre(80, 25), -PI / 2.0f);
    plain->speedForward = balanced.maxNormalLinearSpeed * 0.8f;
    moveKart(*plain);
    EXPECT_NEAR(plain->speedForward, balanced.maxNormalLinearSpeed * 0.8f - 0.24f / 60.0f, 1e-6);

    auto starOnOil = kartOn(MapLand::OIL_SLICK);
    starOnOil->applyStar();
    starOnOil->addCoin(3);
    step(*starOnOil);
    EXPECT_FALSE(starOnOil->hasState(DriverState::UNCONTROLLED));
    EXPECT_EQ(starOnOil->coins, 3);
    EXPECT_GT(starOnOil->speedForward, 0.0f) << "oil lifts a standing kart to at least 0.01";
}

TEST_F(DriverTest, OilSlickSpinsAPlainKartAndTakesTwoCoins) {
    auto kart = kartOn(MapLand::OIL_SLICK);
    kart->addCoin(5);
    kart->speedForward = balanced.maxNormalLinearSpeed;
    step(*kart);
    EXPECT_TRUE(kart->hasState(DriverState::UNCONTROLLED));
    EXPECT_FALSE(kart->canDrive());
    EXPECT_EQ(kart->coins, 3);
    EXPECT_LE(kart->speedForward, 0.6f * balanced.maxNormalLinearSpeed);
}

TEST_F(DriverTest, ZipperGivesComputerKartsMoreSpeedUpFromTheSecondUpdateButNotThePlayer) {
    setLand(60, 90, 25, 35, MapLand::ZIPPER);
    auto computer = makeKart(DriverControlType::DISABLED, cellCentre(85, 30), -PI / 2.0f);
    auto player = makeKart(DriverControlType::PLAYER, cellCentre(85, 30), -PI / 2.0f);
    for (auto* kart : {computer.get(), player.get()}) moveKart(*kart);
    EXPECT_TRUE(computer->hasState(DriverState::SPEED_UP));
    EXPECT_FALSE(computer->hasState(DriverState::MORE_SPEED_UP));
    // Drag -0.04 doubled by the speed-up.
    EXPECT_FLOAT_EQ(player->speedForward, balanced.maxSpeedUpLinearSpeed - 0.08f / 60.0f);

    for (auto* kart : {computer.get(), player.get()}) moveKart(*kart);
    EXPECT_TRUE(computer->hasState(DriverState::MORE_SPEED_UP));
    EXPECT_FALSE(player->hasState(DriverState::MORE_SPEED_UP));
    EXPECT_GT(computer->speedForward, balanced.maxSpeedUpLinearSpeed * 1.15f);
    EXPECT_LE(player->speedForward, balanced.maxSpeedUpLinearSpeed);
}

TEST_F(DriverTest, CoinsStayBetweenZeroAndTenAndRaiseTheTopSpeed) {
    auto kart = kartOn(MapLand::TRACK);
    kart->addCoin(7);
    kart->addCoin(7);
    EXPECT_EQ(kart->coins, 10);
    kart->addCoin(-3);
    kart->addCoin(-30);
    EXPECT_EQ(kart->coins, 0);

    // A mushroom at ten coins: top speed twice the normal one plus 0.02.
    kart->addCoin(10);
    kart->applyMushroom();
    kart->speedForward = 1.0f;
    step(*kart);
    EXPECT_FLOAT_EQ(kart->speedForward, 2.0f * balanced.maxNormalLinearSpeed + 0.02f);
}

TEST_F(DriverTest, HitAndSmashEffects) {
    auto kart = kartOn(MapLand::TRACK);
    kart->addCoin(1);
    kart->applyMushroom();
    kart->applyHit();
    EXPECT_EQ(kart->coins, 0);
    EXPECT_FALSE(kart->hasState(DriverState::SPEED_UP)) << "a hit ends the speed-up";
    EXPECT_TRUE(kart->hasState(DriverState::UNCONTROLLED));
    EXPECT_LE(kart->speedForward, 0.6f * balanced.maxNormalLinearSpeed);

    auto smashed = kartOn(MapLand::TRACK);
    smashed->addCoin(5);
    smashed->applyMushroom();
    smashed->applySmash();
    EXPECT_EQ(smashed->coins, 2);
    EXPECT_TRUE(smashed->hasState(DriverState::SPEED_UP)) << "a smash leaves the speed-up set";
    EXPECT_EQ(smashed->speedForward, 0.0f);
    EXPECT_TRUE(smashed->hasState(DriverState::UNCONTROLLED));

    auto starred = kartOn(MapLand::TRACK);
    starred->addCoin(5);
    starred->applyStar();
    starred->applyHit();
    starred->applySmash();
    EXPECT_EQ(starred->coins, 5);
    EXPECT_TRUE(starred->canDrive());
}

TEST_F(DriverTest, StatesExpireAfterTheirEndTime) {
    auto kart = kartOn(MapLand::TRACK);
    kart->applyThunder(sf::seconds(2.0f));
    EXPECT_TRUE(kart->hasState(DriverState::SPEED_DOWN));
    EXPECT_TRUE(kart->hasState(DriverState::UNCONTROLLED));
    for (int i = 0; i < 61; i++) step(*kart);
    EXPECT_FALSE(kart->hasState(DriverState::UNCONTROLLED));
    EXPECT_TRUE(kart->hasState(DriverState::SPEED_DOWN));
    for (int i = 0; i < 61; i++) step(*kart);
    EXPECT_FALSE(kart->hasState(DriverState::SPEED_DOWN));
}

struct BounceCase {
    const char* name;
    int row, column;  // where the kart stands
    float angle;      // heading into the wall
    int signX, signY; // expected signs of the bounce compared to the approach
};

TEST_F(DriverTest, WallBounceDirectionDependsOnTheWallsShape) {
    // A thin barrier across the left side runs along x, one down the bottom side along y; the
    // thick corner of the ring counts as a corner.
    setLand(70, 70, OUTER_LO, INNER_LO - 1, MapLand::BLOCK);
    setLand(INNER_HI + 1, OUTER_HI, 60, 60, MapLand::BLOCK);
    const BounceCase cases[] = {
        {"wall along x", 71, 30, -PI / 2.0f + 0.3f, 1, -1},
        {"wall along y", 97, 61, PI - 0.3f, -1, 1},
        {"corner", OUTER_LO, OUTER_LO, -3.0f * PI / 4.0f, -1, -1},
    };
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto kart = makeKart(DriverControlType::DISABLED, cellCentre(c.row, c.column), c.angle);
        kart->applyMushroom();
        kart->speedForward = balanced.maxNormalLinearSpeed;
        const sf::Vector2f approach(std::cos(c.angle), std::sin(c.angle));
        step(*kart);
        EXPECT_EQ(kart->speedForward, 0.0f);
        EXPECT_FALSE(kart->hasState(DriverState::SPEED_UP));
        const sf::Vector2f bounce = kart->bounceMomentum;
        EXPECT_GT(bounce.x * approach.x * c.signX, 0.0f);
        EXPECT_GT(bounce.y * approach.y * c.signY, 0.0f);
        // The bounce is at least half the top speed.
        EXPECT_GE(std::hypot(bounce.x, bounce.y), 0.5f * balanced.maxNormalLinearSpeed * 0.999f);
        // The kart bounced away: a few more steps never take it into the wall.
        for (int i = 0; i < 30; i++) step(*kart);
        EXPECT_NE(testWorld->getLand(kart->position), MapLand::BLOCK);
    }
}

TEST_F(DriverTest, AKartPushedBackwardsIntoAWallBouncesAwayFromIt) {
    // Facing out of the top-left corner of the ring, but still carried into it by a bounce.
    auto kart = makeKart(DriverControlType::DISABLED, cellCentre(OUTER_LO, OUTER_LO), PI / 4.0f);
    kart->bounceMomentum = sf::Vector2f(-0.15f, -0.15f);
    step(*kart);
    EXPECT_GT(kart->bounceMomentum.x, 0.0f);
    EXPECT_GT(kart->bounceMomentum.y, 0.0f);
    for (int i = 0; i < 30; i++) step(*kart);
    EXPECT_GT(kart->position.x, cellCentre(OUTER_LO, OUTER_LO).x);
    EXPECT_GT(kart->position.y, cellCentre(OUTER_LO, OUTER_LO).y);
}

TEST_F(DriverTest, AKartInTheNotchOfAWallThatStepsDrivesOutOfIt) {
    // A wall running diagonally steps down a cell at a time, and each step leaves a notch: wall
    // above the notch cell and wall beside it. A kart that bounced into the notch, facing out of
    // it with accelerate held, used to stand there for ever, its bounce sent from one wall into
    // the other every update.
    constexpr int NOTCH_ROW = 70, NOTCH_COLUMN = 30;
    const struct {
        const char* name;
        int side;  // the wall beside the notch: 1 right of it, -1 left of it
    } notches[] = {{"wall above and right", 1}, {"wall above and left", -1}};
    for (const auto& notch : notches) {
        SCOPED_TRACE(notch.name);
        resetCourse();
        buildRing();
        // A wall running down the course diagonally, a cell lower every two or three cells.
        // Each run: row offset, first and last column offsets from the notch.
        const int runs[][3] = {{-2, -4, -1}, {-1, -1, 1}, {0, 1, 3}, {1, 3, 4}};
        for (const auto& run : runs) {
            const int from = NOTCH_COLUMN + notch.side * run[1];
            const int to = NOTCH_COLUMN + notch.side * run[2];
            setLand(NOTCH_ROW + run[0], NOTCH_ROW + run[0], std::min(from, to),
                    std::max(from, to), MapLand::BLOCK);
        }
        // Two and a half pixels below the wall above, as far from the face of the run beside it,
        // as a kart ended up in a notch of a circuit; facing down and a little away from the run.
        const float side = static_cast<float>(notch.side);
        const sf::Vector2f corner =
            cellCentre(NOTCH_ROW, NOTCH_COLUMN) + sf::Vector2f(side * 0.5f * CELL, -0.5f * CELL);
        const sf::Vector2f start = corner + sf::Vector2f(-side * 2.6f, 2.4f) / 1024.0f;
        const float heading = PI / 2.0f + side * 0.28f;
        auto kart = makeKart(DriverControlType::PLAYER, start, heading);
        kart->bounceMomentum = sf::Vector2f(-side * 0.04f, -0.139f);  // into the notch
        const KartCommand accelerate = holding({KartCommand::ACCELERATE});
        for (int i = 0; i < 60; i++) step(*kart, accelerate);
        EXPECT_GT(kart->position.y - start.y, 2.0f * CELL) << "one second later";
    }
}

TEST_F(DriverTest, AKartInsideAWallIsNotProbedAndCanDriveOut) {
    setLand(80, 80, 30, 30, MapLand::BLOCK);
    auto kart = makeKart(DriverControlType::DISABLED, cellCentre(80, 30), -PI / 2.0f);
    kart->speedForward = balanced.maxNormalLinearSpeed;
    step(*kart);
    EXPECT_GT(kart->speedForward, 0.0f);
    EXPECT_LT(kart->position.y, cellCentre(80, 30).y);
}

TEST_F(DriverTest, AComputerKartThatFallsIsPutBackOnTheRoadHidden) {
    setLand(70, 75, 25, 35, MapLand::OUTER);
    auto kart = makeKart(DriverControlType::AI_GRADIENT, cellCentre(77, 30), -PI / 2.0f);
    kart->addCoin(5);
    kart->speedForward = balanced.maxNormalLinearSpeed;
    for (int i = 0; i < 60 && kart->getFalls() == 0; i++) step(*kart);
    ASSERT_EQ(kart->getFalls(), 1);
    EXPECT_EQ(kart->coins, 3);
    EXPECT_FALSE(kart->falling);
    EXPECT_TRUE(kart->hasState(DriverState::STOPPED));
    EXPECT_FALSE(kart->isVisible());
    EXPECT_EQ(kart->speedForward, 0.0f);
    EXPECT_NE(testWorld->getLand(kart->position), MapLand::OUTER);
    EXPECT_NE(testWorld->getLand(kart->position), MapLand::BLOCK);
    // Facing along the guidance field (up the left side).
    EXPECT_NEAR(std::sin(kart->posAngle), -1.0f, 0.3f);
}

TEST_F(DriverTest, AMoveAcrossTheCourseBorderIsDroppedAndTheKartFalls) {
    fillLand(MapLand::TRACK);
    rebuildGuidance();
    auto kart = makeKart(DriverControlType::DISABLED, sf::Vector2f(0.5f, 0.0005f), -PI / 2.0f);
    kart->speedForward = balanced.maxNormalLinearSpeed;
    step(*kart);
    EXPECT_EQ(kart->getFalls(), 1);
    EXPECT_GE(kart->position.y, 0.0f);
    EXPECT_LE(kart->position.y, 1.0f);
}

TEST_F(DriverTest, RelocationWalkThatNeverLeavesTheVoidFallsBackToAnEarlierSample) {
    // An island of void the guidance field never reached: walking the field from it never ends.
    setLand(0, 10, 0, 10, MapLand::OUTER);
    rebuildGuidance();
    auto kart = makeKart(DriverControlType::DISABLED, cellCentre(80, 30), -PI / 2.0f);
    kart->followedPath.assign(8, cellCentre(5, 5));
    kart->followedPathLaps.assign(8, 0);
    kart->followedPath[0] = cellCentre(80, 30);
    kart->relocateToNearestGoodPosition();
    EXPECT_EQ(testWorld->getLand(kart->position), MapLand::TRACK);
}

TEST_F(DriverTest, RelocationReachingTheLineEndsBehindItFacingAlongTheField) {
    auto kart = makeKart(DriverControlType::DISABLED, cellCentre(LINE_ROW + 1, 30), -PI / 2.0f);
    kart->followedPath.assign(6, cellCentre(LINE_ROW + 1, 30));
    kart->followedPathLaps.assign(6, 2);
    kart->relocateToNearestGoodPosition();
    EXPECT_EQ(kart->laps, 2);
    EXPECT_GT(kart->position.y, (LINE_ROW + 1) * CELL) << "put back behind the line";
    EXPECT_NEAR(kart->posAngle, -PI / 2.0f, 1e-5);
}

TEST_F(DriverTest, RelocationWithinTheFirstSamplesGoesBackToTheStart) {
    const sf::Vector2f start = cellCentre(90, 30);
    auto kart = makeKart(DriverControlType::DISABLED, start, -PI / 2.0f);
    kart->followedPath = {start, cellCentre(85, 30), cellCentre(80, 30), cellCentre(75, 30)};
    kart->followedPathLaps = {0, 0, 0, 0};
    kart->relocateToNearestGoodPosition();
    // From the start sample the walk takes 2 to 7 cells up the field.
    EXPECT_NEAR(kart->position.x, start.x, 1e-5);
    EXPECT_LT(kart->position.y, start.y - 1.5f * CELL);
    EXPECT_GT(kart->position.y, start.y - 7.5f * CELL);
}

// Moves the kart to the cell and lets it read the position value there.
void readAt(Driver& kart, int row, int column) {
    kart.position = cellCentre(row, column);
    kart.updateGradientPosition();
}

TEST_F(DriverTest, LapsCountForwardsAndBackwardsAcrossTheLine) {
    auto kart = makeKart(DriverControlType::DISABLED, cellCentre(LINE_ROW + 3, 30), -PI / 2.0f);
    readAt(*kart, LINE_ROW + 3, 30);
    readAt(*kart, LINE_ROW + 1, 30);
    EXPECT_EQ(kart->laps, 0);
    readAt(*kart, LINE_ROW - 1, 30);
    EXPECT_EQ(kart->laps, 1);
    EXPECT_EQ(kart->maxLapSoFar, 1);

    // Back over the line and forwards again: nothing new is counted.
    readAt(*kart, LINE_ROW + 1, 30);
    EXPECT_EQ(kart->laps, 0);
    readAt(*kart, LINE_ROW - 1, 30);
    EXPECT_EQ(kart->laps, 1);
    EXPECT_EQ(kart->maxLapSoFar, 1);
    EXPECT_EQ(kart->lapStarts.size(), 1u);

    // A full lap round the ring counts lap 2 and records where it began.
    for (int row = LINE_ROW - 2; row >= OUTER_LO + 5; row--) readAt(*kart, row, 30);
    for (int column = 30; column <= 97; column++) readAt(*kart, 30, column);
    for (int row = 30; row <= 97; row++) readAt(*kart, row, 97);
    for (int column = 97; column >= 30; column--) readAt(*kart, 97, column);
    for (int row = 97; row >= LINE_ROW - 1; row--) readAt(*kart, row, 30);
    EXPECT_EQ(kart->laps, 2);
    EXPECT_EQ(kart->maxLapSoFar, 2);
    EXPECT_EQ(kart->lapStarts.size(), 2u);
    EXPECT_TRUE(kart->goingForward);
}

TEST_F(DriverTest, WrongWayNeedsFiveReadingsInARow) {
    auto kart = makeKart(DriverControlType::DISABLED, cellCentre(80, 30), -PI / 2.0f);
    readAt(*kart, 80, 30);
    readAt(*kart, 81, 30);
    EXPECT_TRUE(kart->goingForward) << "one backwards cell does not trigger the warning";
    for (int row = 82; row <= 84; row++) readAt(*kart, row, 30);
    EXPECT_TRUE(kart->goingForward);
    readAt(*kart, 85, 30);
    EXPECT_FALSE(kart->goingForward);
    for (int row = 84; row >= 81; row--) readAt(*kart, row, 30);
    EXPECT_FALSE(kart->goingForward);
    for (int row = 80; row >= 76; row--) readAt(*kart, row, 30);
    EXPECT_FALSE(kart->goingForward) << "the counter has to run all the way back to -5";
    readAt(*kart, 75, 30);
    EXPECT_TRUE(kart->goingForward);
}

TEST_F(DriverTest, BookkeepingIgnoresCellsWithoutValueAndTheCourseEdge) {
    auto kart = makeKart(DriverControlType::DISABLED, cellCentre(80, 30), -PI / 2.0f);
    readAt(*kart, 80, 30);
    const int value = kart->lastGradientPosition;
    ASSERT_GT(value, 0);
    readAt(*kart, 50, 50);  // inside the inner wall: no value
    EXPECT_EQ(kart->lastGradientPosition, value);
    kart->position = sf::Vector2f(0.99995f, 0.5f);
    kart->updateGradientPosition();
    EXPECT_EQ(kart->lastGradientPosition, value);
}

TEST_F(DriverTest, AComputerKartPinnedForThreeSecondsIsRelocatedButThePlayerIsNot) {
    auto computer = makeKart(DriverControlType::DISABLED, cellCentre(80, 30), -PI / 2.0f);
    auto player = makeKart(DriverControlType::PLAYER, cellCentre(80, 30), -PI / 2.0f);
    for (int i = 0; i < 60 * 4; i++) {
        now() += STEP;
        moveKart(*computer);
        moveKart(*player);
    }
    EXPECT_GE(computer->getStuckRelocations(), 1);
    EXPECT_NE(computer->position, cellCentre(80, 30));
    EXPECT_EQ(player->getStuckRelocations(), 0);
    EXPECT_EQ(player->position, cellCentre(80, 30));
    EXPECT_EQ(computer->followedPath.size(), computer->followedPathLaps.size());
}

TEST_F(DriverTest, LapTrajectoryCoversTheSamplesOfOneLap) {
    auto kart = makeKart(DriverControlType::DISABLED, cellCentre(80, 30), -PI / 2.0f);
    kart->followedPath.assign(10, cellCentre(80, 30));
    kart->lapStarts = {0, 4};
    std::vector<sf::Vector2f>::const_iterator begin, end;
    kart->getLapTrajectory(1, begin, end);
    EXPECT_EQ(begin - kart->followedPath.cbegin(), 0);
    EXPECT_EQ(end - kart->followedPath.cbegin(), 5);
    kart->getLapTrajectory(2, begin, end);
    EXPECT_EQ(begin - kart->followedPath.cbegin(), 4);
    EXPECT_EQ(end, kart->followedPath.cend());
    for (int lap : {0, 3, -1}) {
        kart->getLapTrajectory(lap, begin, end);
        EXPECT_EQ(begin, kart->followedPath.cend());
        EXPECT_EQ(end, kart->followedPath.cend());
    }
}

TEST_F(DriverTest, RampJumpFliesStraightAcrossAndLandingFromItArmsNoDrift) {
    setLand(70, 70, 20, 39, MapLand::RAMP_HORIZONTAL);
    auto kart = makeKart(DriverControlType::PLAYER, cellCentre(71, 30), -PI / 2.0f + 0.4f);
    const KartCommand right = holding({KartCommand::TURN_RIGHT});
    kart->speedForward = balanced.maxNormalLinearSpeed;
    bool flew = false;
    for (int i = 0; i < 120; i++) {
        step(*kart, right);
        if (kart->height > 0.0f) {
            flew = true;
            EXPECT_FLOAT_EQ(kart->flightAngle, 3.0f * PI / 2.0f);
        }
    }
    EXPECT_TRUE(flew);
    EXPECT_EQ(kart->height, 0.0f);
    EXPECT_FALSE(kart->flyingFromRamp);
    EXPECT_FALSE(kart->driftPending) << "a ramp landing with a turn key held arms no drift";

    // A hop landing with the turn key held does arm it.
    kart->shortJump();
    for (int i = 0; i < 30 && kart->height > 0.0f; i++) step(*kart, right);
    EXPECT_EQ(kart->height, 0.0f);
    EXPECT_TRUE(kart->driftPending || kart->speedTurn >= 0.41f * balanced.maxTurningAngularSpeed);
}

TEST_F(DriverTest, StarredKartHitsAPlainKartAndTwoStarsBumpNormally) {
    auto starred = kartOn(MapLand::TRACK);
    auto plain = kartOn(MapLand::TRACK);
    starred->applyStar();
    CollisionData data;
    const sf::Vector2f speed(0.0f, -0.1f);
    // The plain kart runs into the starred one: it is hit.
    ASSERT_TRUE(starred->solveCollision(data, speed, plain->position, 1.0f, 0.0f, false, 1e-6f));
    EXPECT_EQ(data.type, CollisionType::HIT);
    EXPECT_FLOAT_EQ(data.speedFactor, 0.4f);
    // The starred kart passes through a plain one.
    EXPECT_FALSE(plain->solveCollision(data, speed, starred->position, 1.0f, 0.0f, true, 1e-6f));
    // Two stars: the ordinary push.
    plain->applyStar();
    plain->speedForward = 0.2f;
    ASSERT_TRUE(plain->solveCollision(data, speed, plain->position + sf::Vector2f(0.001f, 0.0f),
                                      1.0f, 0.0f, true, 1e-6f));
    EXPECT_EQ(data.type, CollisionType::BUMP);
    EXPECT_GT(data.momentum.x, 0.0f);
    // Height difference: no collision at all.
    EXPECT_FALSE(plain->solveCollision(data, speed, starred->position, 1.0f, 3.0f, true, 1e-6f));
}

TEST_F(DriverTest, KartPushDependsOnSpeedsAndWeights) {
    auto victim = kartOn(MapLand::TRACK);
    CollisionData data;
    // A standing kart is barely pushed but still slowed.
    ASSERT_TRUE(victim->solveCollision(data, sf::Vector2f(0.2f, 0.0f),
                                       victim->position + sf::Vector2f(-0.002f, 0.0f), 1.0f, 0.0f,
                                       false, 0.002f * 0.002f));
    EXPECT_LT(std::fabs(data.momentum.x), 1e-6f);
    EXPECT_FLOAT_EQ(data.speedFactor, 0.95f * std::sqrt(0.5f));
    // A fast kart pushes towards the other kart's side, harder against a heavy other.
    victim->speedForward = 0.2f;
    ASSERT_TRUE(victim->solveCollision(data, sf::Vector2f(0.01f, 0.0f),
                                       victim->position + sf::Vector2f(0.002f, 0.0f), 2.0f, 0.0f,
                                       false, 0.002f * 0.002f));
    const float againstHeavy = data.momentum.x;
    ASSERT_TRUE(victim->solveCollision(data, sf::Vector2f(0.01f, 0.0f),
                                       victim->position + sf::Vector2f(0.002f, 0.0f), 0.5f, 0.0f,
                                       false, 0.002f * 0.002f));
    EXPECT_GT(data.momentum.x, againstHeavy);
    EXPECT_GT(againstHeavy, 0.0f);
}

}  // namespace

namespace {

TEST_F(DriverTest, PlayerTurnsOnlyWithExactlyOneTurnKeyAndBrakesWhileTurningAtTopSpeed) {
    auto kart = kartOn(MapLand::TRACK, DriverControlType::PLAYER);
    const float tmax = balanced.maxTurningAngularSpeed;

    kart->speedTurn = 0.5f;
    float a = 0.0f;
    kart->readControls(holding({KartCommand::TURN_LEFT, KartCommand::TURN_RIGHT}), a);
    EXPECT_FLOAT_EQ(kart->speedTurn, 0.5f) << "both keys: no turning input";

    // A turn starts slowly: 0.15 of the turning acceleration per update.
    const KartCommand right = holding({KartCommand::TURN_RIGHT});
    kart->speedTurn = 0.0f;
    kart->readControls(right, a);
    EXPECT_FLOAT_EQ(kart->speedTurn, 0.15f * balanced.turningAcceleration);

    // At top speed a full turn brakes with the whole motor acceleration.
    kart->speedForward = balanced.maxNormalLinearSpeed;
    kart->speedTurn = tmax;
    a = 1.0f;
    kart->readControls(right, a);
    EXPECT_FLOAT_EQ(a, -balanced.motorAcceleration);
    EXPECT_TRUE(kart->animator.isDrifting());

    // Braking subtracts 0.2 whatever the speed.
    kart->speedForward = 0.0f;
    a = 0.0f;
    kart->readControls(holding({KartCommand::BRAKE}), a);
    EXPECT_FLOAT_EQ(a, -0.2f);
}

TEST_F(DriverTest, SpeedGraphPullsHardLowAndFadesNearTopSpeed) {
    struct Case {
        const VehicleProperties* set;
        float ratio;
        float expectedOverF0;  // NaN: expect the top-speed trickle instead
    };
    const Case cases[] = {
        {&VehicleProperties::BALANCED, 0.1f, 0.5f},  {&VehicleProperties::BALANCED, 0.3f, 0.5f},
        {&VehicleProperties::BALANCED, 0.7f, 0.3f},  {&VehicleProperties::HEAVY, 0.3f, 0.375f},
        {&VehicleProperties::HEAVY, 0.7f, 0.5f},     {&VehicleProperties::HEAVY, 0.96f, NAN},
        {&VehicleProperties::BALANCED, 1.0f, NAN},
    };
    for (const Case& c : cases) {
        auto kart = makeKart(DriverControlType::DISABLED, cellCentre(80, 30), -PI / 2.0f);
        kart->vehicle = c.set;
        kart->speedForward = c.ratio * c.set->maxNormalLinearSpeed;
        float a = 0.0f;
        simulateSpeedGraph(*kart, a);
        const float expected = std::isnan(c.expectedOverF0) ? 0.0125f * c.set->maxNormalLinearSpeed
                                                            : c.expectedOverF0 * c.set->motorAcceleration;
        EXPECT_NEAR(a, expected, 1e-5f) << "ratio " << c.ratio << " heavy " << c.set->heavySpeedGraph;
    }
}

}  // namespace

namespace {

TEST_F(DriverTest, ComputerKartLeansTowardsAFollowerMuchMoreToTheRightThanToTheLeft) {
    RaceRankingArray ranking{};
    auto leader = makeKart(DriverControlType::AI_GRADIENT, cellCentre(80, 30), -PI / 2.0f, &ranking, 64, 0);
    auto follower = makeKart(DriverControlType::DISABLED, cellCentre(80, 30), -PI / 2.0f, &ranking, 64, 1);
    ranking[0] = leader.get();
    ranking[1] = follower.get();
    testRace().players = {follower.get()};
    const auto lean = [&leader] { return ComputerSteering::followerLean(*leader, testRace()); };

    follower->position = leader->position + sf::Vector2f(0.0005f, 0.02f);  // behind, to the right
    EXPECT_NEAR(lean(), 0.095f, 0.005f);
    follower->position = leader->position + sf::Vector2f(-0.0005f, 0.02f);  // behind, to the left
    EXPECT_LT(lean(), 0.0f);
    EXPECT_GT(lean(), -0.001f);

    // A computer follower is leaned on eight times more weakly.
    testRace().players.clear();
    follower->position = leader->position + sf::Vector2f(0.0005f, 0.02f);
    EXPECT_NEAR(lean(), 0.095f / 8.0f, 0.001f);
    // Too far behind, or ahead: no lean.
    follower->position = leader->position + sf::Vector2f(0.0f, 0.05f);
    EXPECT_EQ(lean(), 0.0f);
    follower->position = leader->position + sf::Vector2f(0.0005f, -0.02f);
    EXPECT_EQ(lean(), 0.0f);
}

}  // namespace

