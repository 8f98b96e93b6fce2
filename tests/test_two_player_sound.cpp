// With two players one listener sits in player 1's kart: every engine is heard from the nearer
// player's kart, carried over to the listener as it stands around that kart.
#include <gtest/gtest.h>

#include <cmath>

#include "race_fixture.h"
#include "states/racefeedback.h"

using namespace racefixture;

namespace {

class TwoPlayerSound : public ::testing::Test {
   protected:
    void SetUp() override {
        resetCourse();
        buildRing();
    }
    RaceRankingArray positions{};
};

TEST_F(TwoPlayerSound, AKartNearPlayerTwoIsHeardAroundPlayerOneAsItStandsAroundPlayerTwo) {
    auto one = makeKart(DriverControlType::DISABLED, cellCentre(20, 20), 0.0f, &positions, 64, 0);
    auto two = makeKart(DriverControlType::DISABLED, cellCentre(100, 100), PI / 2.0f, &positions, 64, 1);
    const sf::Vector2f offset(0.01f, 0.0f);
    // Player 2 faces a quarter turn from player 1: what is at player 2's side along x is at
    // player 1's side along -y.
    const sf::Vector2f heard = RaceFeedback::heardAt(two->position + offset, *one, *two);
    EXPECT_NEAR(heard.x, one->position.x, 1e-6f);
    EXPECT_NEAR(heard.y, one->position.y - offset.x, 1e-6f);
    // Heard from player 1 itself, a kart stays where it is.
    const sf::Vector2f near = one->position + offset;
    const sf::Vector2f same = RaceFeedback::heardAt(near, *one, *one);
    EXPECT_NEAR(same.x, near.x, 1e-6f);
    EXPECT_NEAR(same.y, near.y, 1e-6f);
    // Player 2's own kart is heard at player 1's ears.
    const sf::Vector2f own = RaceFeedback::heardAt(two->position, *one, *two);
    EXPECT_NEAR(own.x, one->position.x, 1e-6f);
    EXPECT_NEAR(own.y, one->position.y, 1e-6f);
}

}  // namespace
