/*
 * Checks the race start in two ways. The camera path and the computer drivers' starts are plain
 * functions called with chosen inputs, while the other tests step a real start sequence from
 * fly-over to release. That sequence loads guidance data on a second thread through a replaceable
 * loader, so a test that wants its own loader installs it before pushStart. Time moves by direct
 * update calls on the sequence, or by frames of the game where the state stack matters; the
 * loading alone runs in real time, which is why tests wait for it.
 */
#include <gtest/gtest.h>

#include <SFML/System/Sleep.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raceflow_fixture.h"
#include "shared/definitions.h"
#include "shared/gamerandom.h"
#include "states/racepause.h"
#include "states/racestart.h"

using namespace raceflow;

namespace {


// Waits (in real time) until the condition holds; false after a generous timeout.
template <typename Condition>
bool waitFor(Condition condition) {
    // The limit counts sleeps, not clock time: 5000 sleeps of 2 ms make ten seconds or somewhat
    // more.
    for (int waited = 0; waited < 10000; waited += 2) {
        if (condition()) return true;
        sf::sleep(sf::milliseconds(2));
    }
    // One more look, for a condition that came true during the last sleep.
    return condition();
}

TEST(RaceStartCamera, FollowsTheFlyOverAndTurnsBehindThePlayer) {
    const sf::Vector2f player(0.5f, 0.6f);
    struct Case {
        float seconds;
        sf::Vector2f position;
        float angle;
    };
    const float s45 = 0.0707106781f;  // 0.1 x sin(pi / 4)
    // Times are taken at the ends and middles of the path's sections. The last approach, for
    // example, runs from 6 s to 8.75 s, so at 7.375 s the camera is halfway from y 0.4 to the
    // player's 0.6, at 0.5. The turn then takes 1.25 s and passes angle 0 in its middle, at 9.375
    // s. The row at 25 s shows that the pose holds once the turn is over.
    const Case cases[] = {
        // A quarter circle round (0.8, 0.8).
        {0.0f, {0.8f, 0.9f}, 0.0f},
        {1.0f, {0.8f + s45, 0.8f + s45}, -PI / 4.0f},
        // Up the left side.
        {2.0f, {0.225f, 0.575f}, PI + PI / 8.0f},
        {3.0f, {0.225f, 0.525f}, PI},
        // Across the middle.
        {4.0f, {0.3f, 0.4f}, PI / 4.0f},
        {5.0f, {0.325f, 0.425f}, PI / 8.0f},
        // Towards the grid from ahead, looking back at the karts.
        {6.0f, {0.5f, 0.4f}, PI / 2.0f},
        {7.375f, {0.5f, 0.5f}, PI / 2.0f},
        // On the player's place, turning round to look down the course.
        {8.75f, {0.5f, 0.6f}, PI / 2.0f},
        {9.375f, {0.5f, 0.6f}, 0.0f},
        {10.0f, {0.5f, 0.6f}, -PI / 2.0f},
        {25.0f, {0.5f, 0.6f}, -PI / 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const StateRaceStart::CameraPose pose =
            StateRaceStart::cameraPose(sf::seconds(c.seconds), player);
        EXPECT_NEAR(pose.position.x, c.position.x, 1e-5f);
        EXPECT_NEAR(pose.position.y, c.position.y, 1e-5f);
        EXPECT_NEAR(pose.angle, c.angle, 1e-5f);
    }
}

TEST(RaceStartComputerDrivers, SpinOnlyAtTheShareOfTheirEngineClass) {
    racefixture::resetCourse();
    struct Case {
        CCOption cc;
        // The highest share that does not spin. With p in steps of 0.01 that is 0.95 at 50 cc, but
        // 0.97 at 100 cc, since 0.98 already exceeds 0.975.
        float bestGoodStart;  // of top speed
        float spinShareLow, spinShareHigh;
    };
    // p runs 0.75 to 0.99: at 50 cc the four values above 0.95 spin, at 100 cc the two above
    // 0.975, at 150 cc none.
    const Case cases[] = {{CC_50, 0.95f, 0.13f, 0.19f},
                          {CC_100, 0.97f, 0.055f, 0.105f},
                          {CC_150, 0.99f, 0.0f, 0.0f}};
    // With 25 equally likely values of p this gives about 100 starts for each: some 400 spins at
    // 50 cc (4 / 25 = 0.16) and 200 at 100 cc (2 / 25 = 0.08). The allowed shares lie around these
    // two.
    constexpr int STARTS = 2500;
    // The fixed seed makes the counts repeatable. The generator runs on from one engine class to
    // the next, so reordering the cases changes their draws.
    GameRandom::Generator random(20240611);
    for (const Case& c : cases) {
        SCOPED_TRACE(CC_OPTION_TEXTS[c.cc]);
        auto kart = racefixture::makeKart(DriverControlType::AI_GRADIENT,
                                          racefixture::cellCentre(100, 30), -PI / 2.0f);
        const VehicleProperties& vehicle = *kart->vehicle;
        int spins = 0;
        float best = 0.0f, worst = 1.0f, sharpestTurn = 0.0f;
        for (int k = 0; k < STARTS; k++) {
            // A spin left over from the previous start would be counted again here.
            kart->setPositionAndReset(racefixture::cellCentre(100, 30), -PI / 2.0f);
            StateRaceStart::startComputerDriver(*kart, c.cc, random);
            if (kart->hasState(DriverState::UNCONTROLLED)) {
                spins++;
                EXPECT_EQ(kart->speedForward, 0.0f);
                // A spun kart stands still; its share of 0 would hide the 0.75 expected as the
                // worst good start.
                continue;
            }
            const float share = kart->speedForward / vehicle.maxNormalLinearSpeed;
            best = std::max(best, share);
            worst = std::min(worst, share);
            sharpestTurn = std::max(sharpestTurn, kart->speedTurn / vehicle.maxTurningAngularSpeed);
        }
        const float spinShare = static_cast<float>(spins) / STARTS;
        EXPECT_GE(spinShare, c.spinShareLow);
        EXPECT_LE(spinShare, c.spinShareHigh);
        EXPECT_NEAR(best, c.bestGoodStart, 1e-5f);
        EXPECT_NEAR(worst, 0.75f, 1e-5f);
        EXPECT_NEAR(sharpestTurn, 0.14f, 1e-5f);
    }
}

class RaceStartTest : public RaceFlowTest {
   protected:
    void TearDown() override {
        release = true;  // never leave a loading thread waiting
        // The stack has its own reference; this drops the fixture's before the base class cleans
        // up the game the state refers to.
        start.reset();
        RaceFlowTest::TearDown();
    }

    // The start sequence on the ring, pushed over the bottom state.
    void pushStart(CCOption cc = CC_100) {
        start = std::make_shared<StateRaceStart>(*game, makeRace(cc), drivers[0], 0);
        // Driver positions are fractions of the course; init is given them scaled by COURSE_SIZE.
        start->init(drivers[0]->position * static_cast<float>(Map::COURSE_SIZE));
        game->pushState(start);
    }

    // Updates of one step each until the karts are released (at most a minute).
    void runUntilStarted(const std::function<void()>& eachUpdate = [] {}) {
        for (int k = 0; k < 3600 && !start->hasRaceStarted(); k++) {
            // Called before the update, so a key pressed here already counts in the same step.
            eachUpdate();
            start->update(FIXED_STEP);
        }
        // A failed ASSERT leaves just this helper; the calling test goes on, marked as failed.
        ASSERT_TRUE(start->hasRaceStarted());
    }

    // A loader that waits until the test lets it finish.
    void holdTheLoading() {
        // The loader reads a member of the fixture, so it has to end before the fixture is
        // destroyed; TearDown sets release for that.
        StateRaceStart::loadGuidance = [this] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }

    std::shared_ptr<StateRaceStart> start;
    // Atomic because the test writes it while the loading thread polls it.
    std::atomic<bool> release{false};
};

TEST_F(RaceStartTest, AcceptSkipsTheFlyOverButTheLightsWaitForTheGuidanceData) {
    holdTheLoading();
    pushStart();
    start->update(sf::seconds(3.0f));
    start->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_EQ(start->getElapsed(), StateRaceStart::ANIMATION_TURN_TIME);
    // A second's worth of steps, to show that time alone does not bring the lights while the
    // loader is held.
    for (int k = 0; k < 60; k++) start->update(FIXED_STEP);
    // Behind the player's kart, looking down the course, but no lights yet.
    EXPECT_EQ(start->getCamera()->position, drivers[0]->position);
    EXPECT_FLOAT_EQ(start->getCamera()->posAngle, -PI / 2.0f);
    EXPECT_FALSE(start->isLoadingFinished());
    EXPECT_FALSE(start->areStartLightsShown());
    EXPECT_TRUE(Cloudmarshal::isSleeping());

    release = true;
    ASSERT_TRUE(waitFor([this] { return start->isLoadingFinished(); }));
    // The lights are expected after an update that finds the loading finished, not from the moment
    // the loader returns.
    start->update(FIXED_STEP);
    EXPECT_TRUE(start->areStartLightsShown());
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::START);
    // A second accept changes nothing any more.
    const sf::Time elapsed = start->getElapsed();
    start->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_EQ(start->getElapsed(), elapsed);

    runUntilStarted();
    // The updates above went straight to the sequence; a frame of no length lets the game bring
    // its stack up to date.
    frame(sf::Time::Zero);
    EXPECT_EQ(game->getStackSize(), baseStack);  // popped itself
}

TEST_F(RaceStartTest, LightsAppearOnlyAfterTheFlyOverAndTheTurn) {
    pushStart();
    // With the loading out of the way, the elapsed time is all that can hold back the lights.
    ASSERT_TRUE(waitFor([this] { return start->isLoadingFinished(); }));
    // Stops within one step of the end of the turn, so the single update below reaches or passes
    // it.
    while (start->getElapsed() + FIXED_STEP < StateRaceStart::ANIMATION_TURN_TIME) {
        start->update(FIXED_STEP);
    }
    EXPECT_FALSE(start->areStartLightsShown());
    start->update(FIXED_STEP);
    EXPECT_TRUE(start->areStartLightsShown());
}

enum class Throttle { NEVER, LAST_SECOND, FROM_THE_LIGHTS };

class RaceStartThrottleTest : public RaceStartTest,
                              public ::testing::WithParamInterface<Throttle> {};

TEST_P(RaceStartThrottleTest, PlayerStandsBoostsOrSpinsByTheThrottle) {
    pushStart(CC_150);
    ASSERT_TRUE(waitFor([this] { return start->isLoadingFinished(); }));
    start->handleEvent(keyEvent(Key::ACCEPT));
    const Throttle throttle = GetParam();
    runUntilStarted([&] {
        // The light is recognised by the address of the texture its sprite uses.
        const bool lightTwo = Cloudmarshal::getLightsSprite().getTexture() ==
                              &Cloudmarshal::getLightTexture(2);
        if ((throttle == Throttle::FROM_THE_LIGHTS && start->areStartLightsShown()) ||
            (throttle == Throttle::LAST_SECOND && lightTwo)) {
            // Nothing lets go of the throttle again, so it stays down after light two has changed.
            holdThrottle(true);
        }
    });

    const Driver& player = *drivers[0];
    const bool spun = player.hasState(DriverState::UNCONTROLLED);
    switch (throttle) {
        case Throttle::NEVER:
            EXPECT_FALSE(spun);
            EXPECT_EQ(player.speedForward, 0.0f);
            break;
        case Throttle::LAST_SECOND:
            EXPECT_LT(start->getAcceleratingTime(), StateRaceStart::MAX_ACCELERATING_TIME);
            EXPECT_FALSE(spun);
            EXPECT_GT(player.speedForward, 0.0f);
            // The camera must leave at the player's speed, or it would not keep its distance
            // behind the kart.
            EXPECT_EQ(player.speedForward, start->getCamera()->speedForward);
            break;
        case Throttle::FROM_THE_LIGHTS:
            EXPECT_GE(start->getAcceleratingTime(), StateRaceStart::MAX_ACCELERATING_TIME);
            EXPECT_TRUE(spun);
            break;
    }
    // At 150 cc every computer driver gets away.
    for (int i = 1; i < 8; i++) {
        EXPECT_FALSE(drivers[i]->hasState(DriverState::UNCONTROLLED)) << "driver " << i;
        // 0.75 is the lowest share a computer driver can draw, as tested above.
        EXPECT_GE(drivers[i]->speedForward, 0.75f * drivers[i]->vehicle->maxNormalLinearSpeed);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// from one another.
std::string throttleName(const ::testing::TestParamInfo<Throttle>& info) {
    switch (info.param) {
        case Throttle::NEVER:
            return "Never";
        case Throttle::LAST_SECOND:
            return "LastSecond";
        default:
            return "FromTheLights";
    }
}

INSTANTIATE_TEST_SUITE_P(Timings, RaceStartThrottleTest,
                         ::testing::Values(Throttle::NEVER, Throttle::LAST_SECOND,
                                           Throttle::FROM_THE_LIGHTS),
                         throttleName);

TEST_F(RaceStartTest, PauseDuringTheFlyOverFreezesItOncePerUpdate) {
    pushStart();
    start->update(sf::seconds(2.5f));
    start->handleEvent(keyEvent(Key::PAUSE));
    start->handleEvent(keyEvent(Key::PAUSE));
    ASSERT_EQ(game->getTopState()->string(), "RacePause");
    EXPECT_EQ(game->getStackSize(), baseStack + 2);  // one pause only
    // The pause answers no: the fly-over goes on from where it stopped.
    frame(sf::milliseconds(500));
    // The menu opens with its cursor on "no", so accept alone resumes.
    game->getTopState()->handleEvent(keyEvent(Key::ACCEPT));
    frame(sf::Time::Zero);
    ASSERT_EQ(game->getTopState(), start);
    EXPECT_EQ(start->getElapsed(), sf::seconds(2.5f));
    frame(sf::milliseconds(100));
    EXPECT_EQ(start->getElapsed(), sf::milliseconds(2600));
}

TEST_F(RaceStartTest, GivingUpDuringTheFlyOverWaitsForTheLoadingThread) {
    std::atomic<bool> loaded{false};
    // The loader writes to a local of this test, so it must have ended before the test returns.
    StateRaceStart::loadGuidance = [&loaded] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        loaded = true;
    };
    pushStart();
    // Watches the sequence without keeping it alive; with the fixture's own reference dropped
    // next, it can end when the stack lets go.
    std::weak_ptr<StateRaceStart> sequence = start;
    start.reset();
    frame(sf::milliseconds(20));
    game->getTopState()->handleEvent(keyEvent(Key::PAUSE));
    auto pause = std::dynamic_pointer_cast<StateRacePause>(game->getTopState());
    ASSERT_TRUE(pause);
    pause->handleEvent(keyEvent(Key::MENU_UP));
    pause->handleEvent(keyEvent(Key::ACCEPT));
    pause.reset();
    // The fade, then every state above the bottom one goes.
    for (int k = 0; k < 100 && game->getStackSize() > baseStack; k++) frame(sf::milliseconds(100));
    EXPECT_EQ(game->getStackSize(), baseStack);
    EXPECT_TRUE(sequence.expired());
    // True here means that destroying the sequence waited for its loader.
    EXPECT_TRUE(loaded);
}

}  // namespace
