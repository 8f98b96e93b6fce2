// The fall of the player's kart as the race runs it: the fade to black and back, and the
// official's rescue, both part of the race (the kart waits for them) and both independent of
// the window the race is shown in; and the rescue key, which calls the official as a fall does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "entities/fallfade.h"
#include "entities/rescue.h"
#include "race_fixture.h"

using namespace racefixture;

namespace {

const float STEP_SECONDS = STEP.asSeconds();

// Updates (at 60 a second) for the given seconds, with one or two of slack for the rounding of
// the fixed step.
void expectAbout(int updates, float seconds, const char* what) {
    const int expected = static_cast<int>(std::lround(seconds * UPDATES_PER_SECOND));
    EXPECT_GE(updates, expected) << what;
    EXPECT_LE(updates, expected + 2) << what;
}

TEST(FallFade, ToBlackDarkensAtOnceAndIsBlackOnlyAtItsEnd) {
    FallFade fade;
    fade.start(1.5f, false);
    EXPECT_FALSE(fade.hasBegun()) << "the alpha changes from the next step on";
    int previous = -1;
    int firstBlack = -1;
    for (int update = 1; update <= 92; update++) {
        fade.advance(STEP_SECONDS);
        EXPECT_GE(fade.getAlpha(), previous);
        previous = fade.getAlpha();
        EXPECT_TRUE(fade.hasBegun()) << update;
        if (firstBlack < 0 && fade.isBlack()) firstBlack = update;
    }
    EXPECT_EQ(fade.getAlpha(), 255);
    // 1.5 s are 90 updates: the view counts as black only in the last one or two.
    EXPECT_GE(firstBlack, 89);
    EXPECT_LE(firstBlack, 91);

    fade.start(1.0f, true);
    fade.advance(STEP_SECONDS);
    EXPECT_GE(fade.getAlpha(), 250);
    EXPECT_FALSE(fade.isBlack()) << "the view clears at once";
    for (int update = 0; update < 61; update++) fade.advance(STEP_SECONDS);
    EXPECT_EQ(fade.getAlpha(), 0);
    EXPECT_FALSE(fade.hasBegun());
}

TEST(Rescue, TheOfficialComesDownHoldsTheKartHalfASecondAndLetsItGo) {
    Rescue rescue;
    rescue.begin();
    EXPECT_TRUE(rescue.isHolding());
    EXPECT_EQ(rescue.getOfficialY(), -40.0f);
    // Down to 672 / 10 = 67 at two pixels a step: 54 steps, the kart lowered with him.
    float previousHeight = 1e9f;
    int steps = 0;
    while (!rescue.hasArrived()) {
        EXPECT_FALSE(rescue.advance(STEP_SECONDS));
        EXPECT_LT(rescue.kartHeight(), previousHeight);
        previousHeight = rescue.kartHeight();
        steps++;
    }
    EXPECT_EQ(steps, 54);
    EXPECT_EQ(rescue.getOfficialY(), 68.0f);
    // The kart hangs under his picture and the line, in the HUD's scale of that view.
    EXPECT_NEAR(rescue.kartHeight(), (336.0f - 68.0f - 96.0f - 76.8f) * 0.125f / 1.5f, 1e-4f);
    int held = 0;
    while (!rescue.advance(STEP_SECONDS) && held < 600) held++;
    expectAbout(held + 1, 0.5f, "let go after arriving");
    EXPECT_FALSE(rescue.isHolding());
    EXPECT_FALSE(rescue.advance(STEP_SECONDS)) << "let go once";
}

class FallTest : public ::testing::Test {
   protected:
    void SetUp() override {
        resetCourse();
        buildRing();
        setLand(70, 75, 25, 35, MapLand::OUTER);
        kart = makeKart(DriverControlType::PLAYER, cellCentre(77, 30), -PI / 2.0f);
        kart->addCoin(5);
        kart->speedForward = kart->vehicle->maxNormalLinearSpeed;
    }
    // One step of the race for the kart alone: its own part, the official's and the fade's.
    void raceStep() {
        step(*kart);
        kart->advanceRescue(STEP);
        kart->advanceFallFade(STEP);
    }

    std::shared_ptr<Driver> kart;
};

TEST_F(FallTest, ThePlayerIsPutBackWhenTheViewIsBlackAndHeldUntilTheOfficialLetsGo) {
    int steps = 0;
    while (kart->getFalls() == 0 && steps < 600) {
        raceStep();
        steps++;
    }
    ASSERT_EQ(kart->getFalls(), 1) << "it drove into the void";
    int fading = 0;
    while (!kart->heldByOfficial && fading < 600) {
        EXPECT_FALSE(kart->canDrive()) << fading;
        EXPECT_TRUE(kart->isVisible()) << "the player is never hidden";
        raceStep();
        fading++;
    }
    ASSERT_TRUE(kart->heldByOfficial);
    EXPECT_EQ(kart->getFalls(), 1);
    EXPECT_NE(testWorld->getLand(kart->position), MapLand::OUTER);
    EXPECT_TRUE(kart->getRescue().isHolding());
    expectAbout(fading, 1.5f, "put back once the view is black");
    const float hanging = kart->height;
    EXPECT_GT(hanging, 0.0f);
    while (kart->heldByOfficial && steps < 1200) {
        raceStep();
        steps++;
    }
    EXPECT_FALSE(kart->heldByOfficial);
    EXPECT_EQ(kart->coins, 3) << "the official takes two coins";
    EXPECT_TRUE(kart->canDrive()) << "the official ends the stop";
    for (int k = 0; k < 120; k++) raceStep();
    EXPECT_EQ(kart->height, 0.0f) << "set down, it lands";
    EXPECT_EQ(kart->getFalls(), 1);
    EXPECT_FALSE(kart->getFallFade().hasBegun());
}

// Nothing of a fall outlives it: a fresh kart's fall plays step for step as the first one's.
TEST_F(FallTest, AFallPlaysTheSameWhateverFellBefore) {
    std::vector<std::pair<sf::Vector2f, float>> first;
    for (int k = 0; k < 400; k++) {
        raceStep();
        first.emplace_back(kart->position, kart->height);
    }
    SetUp();
    for (int k = 0; k < 400; k++) {
        raceStep();
        EXPECT_EQ(kart->position, first[k].first) << k;
        EXPECT_EQ(kart->height, first[k].second) << k;
    }
}

// The ring's left side, driven upwards, runs into grass across the whole road at row 70, and the
// finish line lies in the grass: a kart driven into it and over the line calls the official with
// the rescue key.
class RescueKeyTest : public FallTest {
   protected:
    static constexpr int GRASS_FROM_ROW = 50, GRASS_TO_ROW = 70;
    void SetUp() override {
        resetCourse();
        buildRing();
        setLand(GRASS_FROM_ROW, GRASS_TO_ROW, OUTER_LO, INNER_LO - 1, MapLand::SLOW);
        kart = makeKart(DriverControlType::PLAYER, cellCentre(90, 30), -PI / 2.0f);
        kart->addCoin(5);
        for (int k = 0; k < 600 && testWorld->getLand(kart->position) != MapLand::SLOW; k++) {
            raceStep(holding({KartCommand::ACCELERATE}));
        }
        leftRoadAt = kart->position;
        lapsOnTheRoad = kart->laps;
        // Well into the grass, turned off the way.
        kart->posAngle = -PI / 4.0f;
        for (int k = 0; k < 60; k++) raceStep(holding({KartCommand::ACCELERATE}));
    }
    void raceStep(const KartCommand& command) {
        step(*kart, command);
        kart->advanceRescue(STEP);
        kart->advanceFallFade(STEP);
    }
    // Steps with the rescue key (and accelerate) held until the official is called; how many.
    int holdUntilCalled(int most) {
        int steps = 0;
        while (!kart->isRescueCalled() && steps < most) {
            raceStep(holding({KartCommand::ACCELERATE, KartCommand::RESCUE}));
            steps++;
        }
        return steps;
    }
    bool calledInEvents() const {
        return std::any_of(testRace().events.begin(), testRace().events.end(), [](const KartEvent& e) {
            return e.type == KartEvent::Type::RESCUE_CALLED;
        });
    }
    int newLaps() const {
        return static_cast<int>(std::count_if(
            testRace().events.begin(), testRace().events.end(),
            [](const KartEvent& e) { return e.type == KartEvent::Type::NEW_LAP; }));
    }
    sf::Vector2f leftRoadAt;
    int lapsOnTheRoad = 0;
};

TEST_F(RescueKeyTest, HeldASecondTheKeyCallsTheOfficialWhoPutsTheKartBackOnTheRoadItLeft) {
    ASSERT_EQ(testWorld->getLand(kart->position), MapLand::SLOW);
    ASSERT_EQ(kart->laps, lapsOnTheRoad + 1) << "over the line in the grass";
    testRace().events.clear();
    expectAbout(holdUntilCalled(600), 1.0f, "called after a second");
    EXPECT_TRUE(calledInEvents());
    int fading = 0;
    while (!kart->heldByOfficial && fading < 600) {
        EXPECT_FALSE(kart->canDrive()) << fading;
        raceStep(holding({KartCommand::ACCELERATE}));
        fading++;
    }
    expectAbout(fading, 1.5f, "put back once the view is black, as after a fall");
    // On the road, behind where it left it, facing up the road again.
    EXPECT_EQ(testWorld->getLand(kart->position), MapLand::TRACK);
    EXPECT_GT(kart->position.y, leftRoadAt.y);
    EXPECT_LT(kart->position.y - leftRoadAt.y, 2.0f * Driver::STEPS_BACK_FOR_RELOCATION * CELL +
                                                   kart->vehicle->maxNormalLinearSpeed);
    EXPECT_NEAR(kart->posAngle, -PI / 2.0f, 0.01f);
    EXPECT_EQ(kart->laps, lapsOnTheRoad) << "back behind the line";
    EXPECT_EQ(kart->getFalls(), 0) << "a call is no fall";
    int held = 0;
    while (kart->heldByOfficial && held < 600) {
        raceStep(KartCommand());
        held++;
    }
    EXPECT_FALSE(kart->heldByOfficial);
    EXPECT_TRUE(kart->canDrive());
    EXPECT_EQ(kart->coins, 3) << "the official takes two coins";
    // Over the line again: the lap counts once more, but it is no new lap.
    for (int k = 0; k < 600 && kart->laps == lapsOnTheRoad; k++) {
        raceStep(holding({KartCommand::ACCELERATE}));
    }
    EXPECT_EQ(kart->laps, lapsOnTheRoad + 1);
    EXPECT_EQ(newLaps(), 0);
}

TEST_F(RescueKeyTest, AShortPressCallsNobodyAndAHeldKeyCallsOnceUntilLetGo) {
    const sf::Vector2f where = kart->position;
    for (int round = 0; round < 3; round++) {
        for (int k = 0; k < 50; k++) raceStep(holding({KartCommand::RESCUE}));
        raceStep(KartCommand());
    }
    EXPECT_FALSE(kart->isRescueCalled()) << "under a second at a time";
    ASSERT_EQ(testWorld->getLand(kart->position), MapLand::SLOW);
    EXPECT_NE(kart->position, where) << "the kart went on rolling";

    ASSERT_GT(holdUntilCalled(600), 0);
    // Still held all through the rescue and after it: no second call.
    for (int k = 0; k < 600; k++) {
        raceStep(holding({KartCommand::RESCUE}));
        ASSERT_FALSE(kart->isRescueCalled() && !kart->getFallFade().hasBegun()) << k;
    }
    EXPECT_TRUE(kart->canDrive());
    EXPECT_FALSE(kart->isRescueCalled());
    EXPECT_EQ(kart->coins, 3);
    // Let go and held again: the official comes again.
    raceStep(KartCommand());
    EXPECT_GT(holdUntilCalled(600), 50);
    EXPECT_TRUE(kart->isRescueCalled());
}

// A kart that cannot take commands (spinning) cannot call: the hold waits until it can.
TEST_F(RescueKeyTest, TheHoldWaitsWhileTheKartSpins) {
    kart->applyHit();
    ASSERT_FALSE(kart->takesControls());
    int steps = 0;
    while (!kart->takesControls() && steps < 600) {
        raceStep(holding({KartCommand::RESCUE}));
        EXPECT_FALSE(kart->isRescueCalled());
        steps++;
    }
    expectAbout(holdUntilCalled(600), 1.0f, "a whole second once it drives again");
}

}  // namespace
