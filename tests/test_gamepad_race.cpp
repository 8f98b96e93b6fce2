// A race driven with a pad through the game's own event path: the pad accelerates, hops and
// steers like the keys, and a pad pulled out mid-race stops driving and may be plugged back in.
#include <gtest/gtest.h>

#include <memory>

#include "app/game.h"
#include "input/input.h"
#include "race_fixture.h"
#include "states/race.h"

using namespace racefixture;

namespace {

constexpr unsigned int PAD = 2;  // any slot: pads need not be plugged in from the first
constexpr unsigned int SOUTH = 0, R_SHOULDER = 5;

class GamepadRaceTest : public ::testing::Test {
   protected:
    void SetUp() override {
        game = std::make_unique<Game>(256, 224, 60);
        resetCourse();
        buildRing();
        Input::resetDefaults();
        Input::useTestKeyboard(Input::TestKeyboard());
        Input::useTestPads(pads);
        for (int i = 0; i < 8; i++) {
            drivers[i] = makeKart(i == 0 ? DriverControlType::PLAYER : DriverControlType::DISABLED,
                                  cellCentre(100, 25 + 9 * i), -PI / 2.0f, &positions, 64, i);
            positions[i] = drivers[i].get();
        }
        race = std::make_shared<StateRace>(
            *game,
            std::make_shared<RaceWorld>(testCircuit, drivers, positions,
                                        std::vector<std::shared_ptr<Driver>>{drivers[0]}, CC_100),
            drivers[0], drivers);
        race->init();
        game->pushState(race);
    }
    void TearDown() override {
        Input::useRealPads();
        Input::useRealKeyboard();
        Input::resetDefaults();
        race.reset();
        game.reset();
    }

    void steps(int n) {
        for (int i = 0; i < n; i++) race->fixedUpdate(FIXED_STEP);
    }

    // The pad's state changes, then its window event arrives, as the graphics library does it.
    void plugIn() {
        pads[PAD] = PadState{};
        pads[PAD].connected = true;
        Input::useTestPads(pads);
        game->deliverEvent(connectEvent(sf::Event::JoystickConnected));
    }
    void pullOut() {
        pads[PAD] = PadState{};
        Input::useTestPads(pads);
        game->deliverEvent(connectEvent(sf::Event::JoystickDisconnected));
    }
    void setButton(unsigned int button, bool down) {
        pads[PAD].buttons[button] = down;
        Input::useTestPads(pads);
        sf::Event event{};
        event.type = down ? sf::Event::JoystickButtonPressed : sf::Event::JoystickButtonReleased;
        event.joystickButton = {PAD, button};
        game->deliverEvent(event);
    }
    void setStick(float x) {
        pads[PAD].axes[sf::Joystick::X] = x;
        Input::useTestPads(pads);
        sf::Event event{};
        event.type = sf::Event::JoystickMoved;
        event.joystickMove = {PAD, sf::Joystick::X, x};
        game->deliverEvent(event);
    }
    static sf::Event connectEvent(sf::Event::EventType type) {
        sf::Event event{};
        event.type = type;
        event.joystickConnect = {PAD};
        return event;
    }

    std::unique_ptr<Game> game;
    Gamepads::TestPads pads{};
    RaceStep::DriverArray drivers;
    RaceRankingArray positions{};
    std::shared_ptr<StateRace> race;
};

TEST_F(GamepadRaceTest, APadPluggedInMidRaceDrivesAndPulledOutStopsDriving) {
    Driver& player = *drivers[0];
    steps(30);
    EXPECT_EQ(player.speedForward, 0.0f) << "no pad yet, no key";

    plugIn();
    setButton(SOUTH, true);
    steps(60);
    const float driving = player.speedForward;
    EXPECT_GT(driving, 0.0f);

    // Pulled out with the button still down: the kart coasts and slows.
    pullOut();
    steps(60);
    EXPECT_LT(player.speedForward, driving);
    const float coasting = player.speedForward;

    // Plugged back in, it drives again.
    plugIn();
    setButton(SOUTH, true);
    steps(60);
    EXPECT_GT(player.speedForward, coasting);
}

TEST_F(GamepadRaceTest, DriftButtonHopsAgainAfterThePadWasPulledOutWithItHeld) {
    Driver& player = *drivers[0];
    plugIn();
    setButton(R_SHOULDER, true);
    steps(1);
    EXPECT_GT(player.height, 0.0f);
    player.height = player.heightSpeed = 0.0f;

    // Held down and pulled out: the pad's release is made up for it, so the first press after
    // plugging back in hops again.
    pullOut();
    plugIn();
    setButton(R_SHOULDER, true);
    steps(1);
    EXPECT_GT(player.height, 0.0f);
}

TEST_F(GamepadRaceTest, StickPastTheDeadZoneSteersAndInsideItDoesNot) {
    Driver& player = *drivers[0];
    plugIn();
    setButton(SOUTH, true);
    steps(60);
    const float heading = player.posAngle;
    setStick(-20.0f);
    steps(20);
    EXPECT_FLOAT_EQ(player.posAngle, heading) << "inside the dead zone";
    setStick(-90.0f);
    steps(20);
    EXPECT_LT(player.posAngle, heading) << "turned left";
}

}  // namespace
