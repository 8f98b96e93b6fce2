/*
 * Checks the numbers that karts drive by, held in shared static sets such as BALANCED and HEAVY.
 * setScaleFactor rewrites the normal sets in place from their base values and stores the player
 * multiplier, and makePlayer then returns a separate copy raised by that multiplier. The tests
 * therefore set a scale first and read the sets or make a player afterwards. Two kinds of
 * comparison are used: near-equality against decimal literals, and exact equality where the order
 * of the float operations is itself the thing being fixed.
 */
#include <gtest/gtest.h>

#include "entities/vehicleproperties.h"
#include "shared/definitions.h"

namespace {

using VP = VehicleProperties;

// Compares by position, so the literals must follow the order of the array below: motor, normal,
// speed-up and slow-down speed, turning acceleration, turning speed, slow-land speed, weight. A
// failure names the set and the index, so "HEAVY field 4" is its turning acceleration.
void expectSet(const VP& set, const float (&expected)[8], bool heavy, const char* name) {
    const float actual[8] = {set.motorAcceleration,      set.maxNormalLinearSpeed,
                             set.maxSpeedUpLinearSpeed,  set.maxSpeedDownLinearSpeed,
                             set.turningAcceleration,    set.maxTurningAngularSpeed,
                             set.slowLandMaxLinearSpeed, set.weight};
    for (int field = 0; field < 8; field++) {
        EXPECT_FLOAT_EQ(actual[field], expected[field]) << name << " field " << field;
    }
    EXPECT_EQ(set.heavySpeedGraph, heavy) << name;
}

// Derived fields always follow the two base speeds with their fixed ratios, exactly.
void expectDerivedExactly(const VP& set) {
    // Exact equality is fair here because both sides multiply the same stored float by the same
    // float literal. Computing a derived field from the unscaled base instead could differ in the
    // last bit and fail.
    EXPECT_EQ(set.maxSpeedUpLinearSpeed, 2.0f * set.maxNormalLinearSpeed);
    EXPECT_EQ(set.maxSpeedDownLinearSpeed, 0.85f * set.maxNormalLinearSpeed);
    EXPECT_EQ(set.slowLandMaxLinearSpeed, 0.45f * set.maxNormalLinearSpeed);
    EXPECT_EQ(set.maxTurningAngularSpeed, 10.0f * set.turningAcceleration);
}

// Every test starts from the sets the program starts with, and leaves them so.
class VehiclePropertiesTest : public ::testing::Test {
   protected:
    // The sets are static and outlive a test, so a scale left behind by one test would change the
    // numbers seen by the next.
    void SetUp() override { VP::restoreInitialSets(); }
    void TearDown() override { VP::restoreInitialSets(); }
};

TEST_F(VehiclePropertiesTest, InitialSets) {
    expectSet(VP::BALANCED, {0.11f, 0.102f, 0.204f, 0.0867f, 0.14f, 1.4f, 0.0459f, 1.0f}, false,
              "BALANCED");
    expectSet(VP::ACCELERATION,
              {0.15f, 0.10175f, 0.2035f, 0.0864875f, 0.13f, 1.3f, 0.0457875f, 1.0f}, false,
              "ACCELERATION");
    expectSet(VP::HEAVY, {0.1f, 0.1025f, 0.205f, 0.087125f, 0.13f, 1.3f, 0.046125f, 2.0f}, true,
              "HEAVY");
    expectSet(VP::HANDLING, {0.12f, 0.1015f, 0.203f, 0.086275f, 0.15f, 1.5f, 0.045675f, 0.5f},
              false, "HANDLING");
    // GODMODE is compared with tolerance here and is not in the exact loop below, though its
    // figures fit the same ratios: 0.2 gives 0.4, 0.17 and 0.09.
    expectSet(VP::GODMODE, {0.2f, 0.2f, 0.4f, 0.17f, 0.3f, 3.0f, 0.09f, 10.0f}, false, "GODMODE");
    EXPECT_EQ(VP::PLAYER_CHARACTER_MULTIPLIER, 1.0f);
    for (const VP* set : {&VP::BALANCED, &VP::ACCELERATION, &VP::HEAVY, &VP::HANDLING}) {
        expectDerivedExactly(*set);
    }
}

TEST_F(VehiclePropertiesTest, FiftyCcEdgeValues) {
    // The speed scale is 1.75, so BALANCED goes from 0.102 to 0.1785. Turning is also divided by
    // 1.5: 0.14 x 1.75 / 1.5 = 0.163333.
    VP::setScaleFactor(CC_SPEED_SCALE_FACTORS[CC_50], CC_PLAYER_CHARACTER_MULTIPLIERS[CC_50]);
    EXPECT_FLOAT_EQ(VP::BALANCED.maxNormalLinearSpeed, 0.1785f);
    EXPECT_FLOAT_EQ(VP::BALANCED.maxSpeedUpLinearSpeed, 0.357f);
    EXPECT_NEAR(VP::BALANCED.turningAcceleration, 0.163333f, 1e-6f);
    EXPECT_NEAR(VP::BALANCED.maxTurningAngularSpeed, 1.63333f, 1e-5f);
    EXPECT_FLOAT_EQ(VP::PLAYER_CHARACTER_MULTIPLIER, 1.15f);

    // The player's copy takes the multiplier on speed, motor and turning, here 0.1785 x 1.15 =
    // 0.205275, while weight and the speed graph flag stay as they are.
    const VP player = VP::BALANCED.makePlayer();
    EXPECT_FLOAT_EQ(player.maxNormalLinearSpeed, 0.205275f);
    EXPECT_FLOAT_EQ(VP::BALANCED.maxNormalLinearSpeed, 0.1785f);  // the computer's set is kept
    EXPECT_FLOAT_EQ(player.motorAcceleration, 0.11f * 1.75f * 1.15f);
    EXPECT_EQ(player.turningAcceleration, VP::BALANCED.turningAcceleration * 1.15f);
    EXPECT_EQ(player.weight, 1.0f);
    EXPECT_FALSE(player.heavySpeedGraph);
    expectDerivedExactly(player);
}

TEST_F(VehiclePropertiesTest, RescaleComputesInSinglePrecisionInTheWrittenOrder) {
    const struct {
        const VP* set;
        float motor, speed, turning;
    } bases[] = {{&VP::BALANCED, 0.11f, 0.102f, 0.14f},
                 {&VP::ACCELERATION, 0.15f, 0.10175f, 0.13f},
                 {&VP::HEAVY, 0.1f, 0.1025f, 0.13f},
                 {&VP::HANDLING, 0.12f, 0.1015f, 0.15f}};
    for (int cc = 0; cc < __NUM_CC_OPTIONS; cc++) {
        const float s = CC_SPEED_SCALE_FACTORS[cc];
        VP::setScaleFactor(s, CC_PLAYER_CHARACTER_MULTIPLIERS[cc]);
        for (const auto& b : bases) {
            // Multiply by the scale, then divide by 1.5: not the same float as b x (s / 1.5).
            const float motor = b.motor * s, speed = b.speed * s;
            // Storing the product in a float rounds it to single precision before the division,
            // which the exact comparison below depends on.
            const float scaledTurning = b.turning * s;
            const float turning = scaledTurning / 1.5f;
            EXPECT_EQ(b.set->motorAcceleration, motor);
            EXPECT_EQ(b.set->maxNormalLinearSpeed, speed);
            EXPECT_EQ(b.set->turningAcceleration, turning);
            expectDerivedExactly(*b.set);
        }
    }
    // The scale need not come from the table: 0.102 x 2.7 = 0.2754.
    VP::setScaleFactor(2.7f, 1.055f);
    EXPECT_FLOAT_EQ(VP::BALANCED.maxNormalLinearSpeed, 0.2754f);
}

TEST_F(VehiclePropertiesTest, HeavyAndHandlingKeepTheirCharacterAndGodmodeNeverChanges) {
    VP::setScaleFactor(2.1f, 1.09f);
    EXPECT_TRUE(VP::HEAVY.heavySpeedGraph);
    EXPECT_EQ(VP::HEAVY.weight, 2.0f);
    EXPECT_EQ(VP::HANDLING.weight, 0.5f);
    EXPECT_FALSE(VP::HANDLING.heavySpeedGraph);
    for (const VP* set : {&VP::BALANCED, &VP::ACCELERATION}) {
        EXPECT_FALSE(set->heavySpeedGraph);
        // Weight is not scaled, so the order 0.5, 1 and 2 must hold at whatever scale is set.
        EXPECT_GT(set->weight, VP::HANDLING.weight);
        EXPECT_LT(set->weight, VP::HEAVY.weight);
    }
    EXPECT_EQ(VP::GODMODE.maxNormalLinearSpeed, 0.2f);
    EXPECT_EQ(VP::GODMODE.turningAcceleration, 0.3f);
    EXPECT_EQ(VP::GODMODE.weight, 10.0f);
}

TEST_F(VehiclePropertiesTest, AScaleChangeLeavesAPlayersSetAsItWasMade) {
    VP::setScaleFactor(2.0f, 1.5f);
    const VP heavyPlayer = VP::HEAVY.makePlayer();
    const VP handlingPlayer = VP::HANDLING.makePlayer();
    EXPECT_TRUE(heavyPlayer.heavySpeedGraph);
    EXPECT_FALSE(handlingPlayer.heavySpeedGraph);
    EXPECT_EQ(handlingPlayer.weight, 0.5f);
    EXPECT_EQ(handlingPlayer.maxNormalLinearSpeed, VP::HANDLING.maxNormalLinearSpeed * 1.5f);
    const float made = heavyPlayer.maxNormalLinearSpeed;
    // At scale 1 HEAVY itself falls back to 0.1025, while the copy made earlier must keep about
    // 0.1025 x 2 x 1.5 = 0.3075.
    VP::setScaleFactor(1.0f, 1.0f);
    EXPECT_EQ(heavyPlayer.maxNormalLinearSpeed, made);
    expectDerivedExactly(heavyPlayer);
}

}  // namespace
