/*
 * Tests the seeded random generator and the tables of display and asset names. The generator keeps
 * one state shared by the whole program, so each test seeds it before drawing and depends on no
 * other test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shared/definitions.h"
#include "shared/gamerandom.h"

namespace {

TEST(GameRandom, StaysInFifteenBitsAndCoversTheRange) {
    srand15(12345);
    // Both start at the opposite end, so the first draw replaces them.
    int lowest = GameRandom::MAX, highest = 0;
    for (int i = 0; i < 200000; i++) {
        const int value = rand15();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, GameRandom::MAX);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_LT(lowest, 10);
    EXPECT_GT(highest, GameRandom::MAX - 10);
}

TEST(GameRandom, ReseedingReplaysTheSequence) {
    srand15(77);
    std::vector<int> first;
    for (int i = 0; i < 16; i++) first.push_back(rand15());
    srand15(77);
    for (int i = 0; i < 16; i++) EXPECT_EQ(rand15(), first[i]);
    srand15(78);
    int same = 0;
    for (int i = 0; i < 16; i++) same += rand15() == first[i];
    // Single draws may coincide by chance; only sixteen matches in a row would mean that the seed
    // has no effect.
    EXPECT_LT(same, 16);
}

// A race started again from the generator's state at its start draws the same numbers.
TEST(GameRandom, ItsStateTakenAndSeededBackGoesOnWithTheSameSequence) {
    srand15(4321);
    // Moves the state on from the seed, so getState has to give the current state and not the
    // number first seeded.
    for (int i = 0; i < 5; i++) rand15();
    const std::uint32_t state = GameRandom::getState();
    std::vector<int> first;
    for (int i = 0; i < 16; i++) first.push_back(rand15());
    srand15(99);
    rand15();
    srand15(state);
    for (int i = 0; i < 16; i++) EXPECT_EQ(rand15(), first[i]) << i;
}

// The same index names the same driver in both tables, yet "duchess" loads quince.png, so changing
// a display name must leave the path alone.
TEST(Definitions, AssetNamesAreNotDerivedFromDisplayNames) {
    EXPECT_EQ(DRIVER_DISPLAY_NAMES[1], "duchess");
    EXPECT_EQ(DRIVER_ASSET_NAMES[1], "assets/drivers/quince.png");
    EXPECT_EQ(DRIVER_DISPLAY_NAMES[6], "tumbo");
    EXPECT_EQ(DRIVER_ASSET_NAMES[6], "assets/drivers/tb.png");
    EXPECT_EQ(CIRCUIT_ASSET_NAMES[STARLIGHT_WAY], "assets/circuit/starlight_way");
}

}  // namespace
