/*
 * Turns a kart's commands into two numbers: a forward acceleration handed back to the caller, and
 * speedTurn, which is negative to the left. readControls sums throttle and brake first and steers
 * second, because a turn at high speed replaces that sum. The turning and damping steps apply a
 * fixed amount per call, whatever time has passed, so their strength depends on how often they
 * run. updateSpeed is a separate path that ignores brake and steering and changes speedForward
 * itself.
 */
#include <algorithm>
#include <cmath>

#include "entities/driver.h"
#include "entities/driverphysics.h"

// How a kart is steered: its command read into acceleration and turn (the player's turn built
// up, a computer driver's steady), the turn damping that follows the player's keys, the hop,
// and the speed on the start grid.

using namespace driverphysics;

namespace {

constexpr float TURN_DAMPING = 1.2f;
constexpr float START_GRID_IDLE_BRAKE = 0.24f;
constexpr float SPEED_GRAPH_LOW = 0.25f;
constexpr float SPEED_GRAPH_MIDDLE = 0.45f;
constexpr float SPEED_GRAPH_HIGH = 0.95f;
constexpr float SPEED_GRAPH_HALF = 0.5f;
constexpr float HEAVY_GRAPH_DIP = 0.075f;
constexpr float SPEED_GRAPH_TOP = 0.0125f;
constexpr float DRIFT_KICK = 0.41f;
constexpr float HARD_TURN_RATIO = 0.4f;
constexpr float SOFT_TURN_INCREMENT = 0.15f;
constexpr float TURN_BRAKE_SPEED_RATIO = 0.9f;
constexpr float BRAKE_SOUND_SPEED_RATIO = 0.2f;
constexpr float BRAKE_DECELERATION = 0.2f;
// The computer drivers' steady turn: a multiple of the turning acceleration per step, up to a
// multiple of the turning limit; sharp when the road ends ahead.
constexpr float STEADY_TURN_RATE = 2.0f;
constexpr float SHARP_TURN_RATE = 5.0f;
constexpr float STEADY_TURN_LIMIT = 1.0f;
constexpr float SHARP_TURN_LIMIT = 1.5f;

}  // namespace

// Damps when no turn key is held or when a held key opposes the current turn, so counter-steering
// gets help from the damping. With both keys held one of them opposes any turn, so it fades too.
void Driver::dampTurning(const KartCommand& turnKeys) {
    const bool left = turnKeys.isHeld(KartCommand::TURN_LEFT);
    const bool right = turnKeys.isHeld(KartCommand::TURN_RIGHT);
    if ((!left && !right) || (left && speedTurn > 0.0f) || (right && speedTurn < 0.0f)) {
        speedTurn /= TURN_DAMPING;
    }
}

void Driver::readControls(const KartCommand& command, float& accelerationLinear) {
    if (hasState(DriverState::UNCONTROLLED)) {
        animator.hit();
        return;
    }
    // A stopped kart ignores throttle, brake and steering alike; accelerationLinear stays as the
    // caller passed it.
    if (hasState(DriverState::STOPPED)) return;
    if (height == 0.0f) animator.goForward();
    accelerateAndBrake(command, accelerationLinear);
    if (command.turn == KartCommand::Turn::BUILT_UP) {
        turnBuiltUp(command, accelerationLinear);
    } else {
        turnSteadily(command, accelerationLinear);
    }
}

void Driver::hopOnPress(const KartCommand& command) {
    // The release is handled before the press, so letting go and pressing again within one step
    // can hop a second time. hopKeyDown allows one hop per hold.
    if (command.wasReleased(KartCommand::DRIFT)) hopKeyDown = false;
    if (command.wasPressed(KartCommand::DRIFT) && canDrive() && !hopKeyDown) {
        hopKeyDown = true;
        shortJump();
    }
    // A press and its release within one step: the key is up again.
    if (!command.isHeld(KartCommand::DRIFT)) hopKeyDown = false;
}

void Driver::updateSpeed(const sf::Time& deltaTime, const KartCommand& command) {
    float accelerationLinear = 0.0f;
    if (command.isHeld(KartCommand::ACCELERATE)) {
        simulateSpeedGraph(*this, accelerationLinear);
    } else {
        accelerationLinear -= START_GRID_IDLE_BRAKE;
    }
    // The catch-up factor scales the idle brake as well: at rank 4 it is 1.034, turning -0.24 into
    // about -0.248.
    accelerationLinear *= 1.0f + CATCH_UP_PER_RANK * rank;
    speedForward = std::max(
        std::min(speedForward + accelerationLinear * deltaTime.asSeconds(),
                 vehicle->maxSpeedUpLinearSpeed),
        0.0f);
}

// ---------------------------------------------------------------------------------------------
// Steering

float normalize(float angle) {
    while (angle < 0.0f) angle += TWO_PI;
    while (angle >= TWO_PI) angle -= TWO_PI;
    return angle;
}

// Adds a share of the motor acceleration chosen by r, the speed relative to the normal maximum.
// For a light kart that is 0.5 up to r = 0.45, then 1 - r, so 0.4 at r = 0.6. A heavy one gets
// 0.325 at r = 0.25, rising to nearly 0.525 before settling at 0.5. From 0.95 on a small constant
// push remains, even above r = 1, so the caller must cap the speed.
void simulateSpeedGraph(const Driver& driver, float& a) {
    const VehicleProperties& v = *driver.vehicle;
    const float f0 = v.motorAcceleration;
    const float r = driver.speedForward / v.maxNormalLinearSpeed;
    if (r >= SPEED_GRAPH_HIGH) {
        a += SPEED_GRAPH_TOP * v.maxNormalLinearSpeed;
    } else if (r < SPEED_GRAPH_LOW) {
        a += SPEED_GRAPH_HALF * f0;
    } else if (v.heavySpeedGraph) {
        a += r < SPEED_GRAPH_MIDDLE ? (r + HEAVY_GRAPH_DIP) * f0 : SPEED_GRAPH_HALF * f0;
    } else {
        a += r < SPEED_GRAPH_MIDDLE ? SPEED_GRAPH_HALF * f0 : (1.0f - r) * f0;
    }
}

bool increasingAngularAcceleration(Driver& driver, const KartCommand& command, float& increment) {
    const VehicleProperties& v = *driver.vehicle;
    // Set when a hop lands with a turn key held, and spent on the first built-up turn after it.
    // The kick of 0.41 lies just above the 0.4 threshold below, so at sufficient speed the turn
    // counts as hard at once.
    if (driver.driftPending) {
        if (command.isHeld(KartCommand::TURN_RIGHT)) {
            driver.speedTurn = DRIFT_KICK * v.maxTurningAngularSpeed;
        } else if (command.isHeld(KartCommand::TURN_LEFT)) {
            driver.speedTurn = -DRIFT_KICK * v.maxTurningAngularSpeed;
        }
        driver.driftPending = false;
    }
    if (std::fabs(driver.speedTurn) > HARD_TURN_RATIO * v.maxTurningAngularSpeed &&
        std::fabs(driver.speedForward) > HARD_TURN_RATIO * v.maxNormalLinearSpeed) {
        increment = v.turningAcceleration;
        return true;
    }
    // Until both turn and speed pass 0.4 of their maxima, the turn grows at only 15 percent of the
    // full rate.
    increment = SOFT_TURN_INCREMENT * v.turningAcceleration;
    return false;
}

void reduceLinearSpeedWhileTurning(const Driver& driver, float& a, float turn) {
    const VehicleProperties& v = *driver.vehicle;
    if (driver.speedForward > TURN_BRAKE_SPEED_RATIO * v.maxNormalLinearSpeed) {
        // Assigns rather than adds, discarding throttle and brake already summed in a. Half the
        // maximum turn gives minus half the motor acceleration, and a sharp turn at 1.5 times the
        // maximum gives minus one and a half.
        a = -v.motorAcceleration * std::fabs(turn / v.maxTurningAngularSpeed);
    }
}

void Driver::accelerateAndBrake(const KartCommand& command, float& a) {
    // In the air neither pedal acts, and brakeSquealed keeps its value, so a brake held through a
    // hop does not squeal again on landing.
    if (height != 0.0f) return;
    if (command.isHeld(KartCommand::ACCELERATE)) simulateSpeedGraph(*this, a);
    if (!command.isHeld(KartCommand::BRAKE)) {
        brakeSquealed = false;
        return;
    }
    if (speedForward > BRAKE_SOUND_SPEED_RATIO * vehicle->maxNormalLinearSpeed && !brakeSquealed) {
        brakeSquealed = true;
        raise(KartEvent::Type::BRAKE_SQUEAL);
    }
    a -= BRAKE_DECELERATION;
}

void Driver::turnBuiltUp(const KartCommand& command, float& a) {
    const VehicleProperties& v = *vehicle;
    // Left wins when the command turns both ways; turnSteadily prefers right.
    const bool left = command.turnsLeft();
    if (!left && !command.turnsRight()) {
        setSkidding(false);
        return;
    }
    float increment;
    const bool hard = increasingAngularAcceleration(*this, command, increment);
    if (left) {
        speedTurn = std::max(speedTurn - increment, -v.maxTurningAngularSpeed);
    } else {
        speedTurn = std::min(speedTurn + increment, v.maxTurningAngularSpeed);
    }
    reduceLinearSpeedWhileTurning(*this, a, speedTurn);
    if (left) {
        animator.goLeft(hard);
    } else {
        animator.goRight(hard);
    }
    setSkidding(hard && height <= 0.0f && !falling);
}

// Raises SKID only on a change, 1 for start and 0 for end. checkMapLands clears the flag directly
// when the kart falls, so no end event follows from here.
void Driver::setSkidding(bool on) {
    if (on == skidding) return;
    skidding = on;
    raise(KartEvent::Type::SKID, on ? 1 : 0);
}

void Driver::turnSteadily(const KartCommand& command, float& a) {
    const bool right = command.turnsRight();
    if (!right && !command.turnsLeft()) return;
    const VehicleProperties& v = *vehicle;
    const bool sharp = command.turn == KartCommand::Turn::SHARP;
    const float rate = sharp ? SHARP_TURN_RATE : STEADY_TURN_RATE;
    const float limit = (sharp ? SHARP_TURN_LIMIT : STEADY_TURN_LIMIT) * v.maxTurningAngularSpeed;
    if (right) {
        // The clamp also acts downwards: going from a sharp to a steady turn cuts speedTurn from
        // up to 1.5 times the maximum to 1.0 in one step.
        speedTurn = std::min(speedTurn + rate * v.turningAcceleration, limit);
    } else {
        speedTurn = std::max(speedTurn - rate * v.turningAcceleration, -limit);
    }
    reduceLinearSpeedWhileTurning(*this, a, speedTurn);
    if (right) {
        animator.goRight(speedTurn > HARD_TURN_RATIO * v.maxTurningAngularSpeed);
    } else {
        animator.goLeft(speedTurn < -HARD_TURN_RATIO * v.maxTurningAngularSpeed);
    }
}
