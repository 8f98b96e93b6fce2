/*
 * Drives a thrown shell: each update moves it, either after its target or in a straight line, then
 * runs down its flight timer, and then checks the course bounds and the land under it. The
 * constructor opens the chase by raising an event on the target; finish and a hit on a kart both
 * close it through endChase. A throw in the air and a ramp start the same timed flight, during
 * which the land has no effect and the guidance field does not steer. Updates need the race
 * pointer to be set.
 */
#include "entities/redshell.h"

#include <algorithm>
#include <cmath>

#include "ai/gradientdescent.h"
#include "entities/driver.h"
#include "map/map.h"
#include "race/raceworld.h"
#include "shared/racemath.h"

LazyTexture RedShell::assetShell;
const sf::Time RedShell::TIME_OF_FLIGHT = sf::seconds(0.5f);

namespace {
constexpr float MIN_SQUARED_LENGTH = 1e-12f;
constexpr float HALF = 0.5f;

// The floor keeps the result at 1e-6 or more, so a zero vector can be divided by its length and
// stays zero.
float length(const sf::Vector2f& v) {
    return std::sqrt(std::max(MIN_SQUARED_LENGTH, v.x * v.x + v.y * v.y));
}

// The sign of the previous component: negative stays negative, anything else turns positive.
float keepSign(float previous, float magnitude) { return previous < 0.0f ? -magnitude : magnitude; }
}  // namespace

void RedShell::loadAssets(const std::string& file, const sf::IntRect& rect) {
    loadTexture(assetShell, file, rect);
}

// The base class expects course pixels, hence the factor COURSE_SIZE. The body then replaces the
// position, in normalised units, by one THROW_OFFSET away from the thrower along the throw.
RedShell::RedShell(const AIGradientDescent& field, const sf::Vector2f& position,
                   const Driver* target, float angle, bool forward, float height)
    : ItemWithState(position * static_cast<float>(Map::COURSE_SIZE), VISUAL_RADIUS, HITBOX_RADIUS,
                    height, Map::COURSE_SIZE, Map::COURSE_SIZE),
      target(forward ? target : nullptr) {
    const float direction = forward ? angle : angle + PI;
    const sf::Vector2f u = RaceMath::heading(direction);
    this->position = position + THROW_OFFSET * u;
    // 0.00546875 * 75 gives about 0.41 course units a second, used only while there is no target.
    speed = THROW_OFFSET * SPEED_FACTOR * u;
    if (height != 0.0f) {
        // Thrown in the air: it comes down along its heading first.
        flightTime = TIME_OF_FLIGHT;
        homingSpeed = HOMING_SPEED * u;
        // Read from the field passed in, because world is set only when the race takes the shell
        // in.
        launchPosition = field.getPositionValue(this->position);
    }
    if (this->target) {
        chasing = true;
        this->target->raise(KartEvent::Type::CHASED, 1);
    }
    showTexture(assetShell);
}

RedShell::RedShell(Blank)
    : ItemWithState(sf::Vector2f(), VISUAL_RADIUS, HITBOX_RADIUS, 0.0f, Map::COURSE_SIZE,
                    Map::COURSE_SIZE) {
    showTexture(assetShell);
}

void RedShell::saveState(ItemSnapshot& snapshot, const RaceWorld& race) const {
    ItemWithState::saveState(snapshot, race);
    // The target is saved as a kart index and looked up again in restoreState, as a pointer would
    // not outlive the race it came from.
    snapshot.kart = race.indexOf(target);
}

void RedShell::restoreState(const ItemSnapshot& snapshot, const RaceWorld& race) {
    ItemWithState::restoreState(snapshot, race);
    target = race.kartAt(snapshot.kart);
}

void RedShell::endChase() {
    // The constructor sets chasing only along with a target, so a shell thrown without one stops
    // here before the pointer is used.
    if (!chasing) return;
    chasing = false;
    target->raise(KartEvent::Type::CHASED, 0);
}

void RedShell::finish() {
    used = true;
    endChase();
}

void RedShell::update(const sf::Time& deltaTime) {
    if (graceUpdates > 0) graceUpdates--;
    const float dt = deltaTime.asSeconds();
    move(dt);
    fly(dt);
    if (isOffCourse()) {
        finish();
    } else {
        touchLand();
    }
    // Comes after touchLand, so a leap begun in this update starts with t = 1 and height 0.
    // Halfway, at t = 0.5, the height is 0.5 * 8 = 4, and it falls back towards 0 as t does.
    if (flightTime > sf::Time::Zero) {
        const float t = flightTime / TIME_OF_FLIGHT;
        height = (HALF - std::fabs(t - HALF)) * FLIGHT_PEAK;
    }
}

void RedShell::move(float dt) {
    if (target) {
        home(dt);
    } else {
        position += dt * speed;
    }
}

void RedShell::home(float dt) {
    const sf::Vector2f d = target->position - position;
    // The jump ignores dt: from 0.06 away the shell lands 0.03 away, and 0.015 after the next
    // update if the target stands still.
    if (length(d) < HOMING_REACH) {
        position += HALF * d;
        return;
    }
    if (flightTime <= sf::Time::Zero) {
        // On the ground it reads the guidance field a few steps ahead.
        sf::Vector2f ahead(0.0f, 0.0f);
        // Each direction is read where the previous one led, so the sum bends into a curve early.
        // The step that leaves the track still counts, but none is read beyond it.
        for (int k = 0; k < LOOK_AHEAD_STEPS; k++) {
            ahead += world->getGuidance().getNextDirection(position + ahead);
            if (world->getLand(position + ahead) != MapLand::TRACK) break;
        }
        // Dividing by the length keeps the direction only; the shell then covers 0.3 * 1.4 = 0.42
        // units a second.
        homingSpeed = HOMING_SPEED * ahead / length(ahead);
    }
    position += dt * HOMING_BOOST * homingSpeed;
}

// A shell in flight comes down as it moves on along the course; one that does not move on
// hangs at the top of its arc.
void RedShell::fly(float dt) {
    if (flightTime <= sf::Time::Zero) return;
    const int p = world->getGuidance().getPositionValue(position);
    const sf::Time step = sf::seconds(dt);
    // Position values fall along the course. The first 0.25 s of a flight always run down; the
    // rest does so only while the value is not negative and not above the one at launch.
    if (p >= 0 && launchPosition >= p) {
        flightTime -= step;
    } else if (flightTime > TIME_OF_FLIGHT / 2.0f) {
        flightTime -= step;
    }
}

void RedShell::touchLand() {
    const bool onGround = flightTime <= sf::Time::Zero;
    if (!onGround) return;
    const MapLand land = world->getLand(position);
    switch (land) {
        case MapLand::BLOCK:
            finish();
            world->addEffectBreak(this);
            break;
        case MapLand::RAMP_HORIZONTAL:
        case MapLand::RAMP_VERTICAL:
            startFlight(land);
            break;
        case MapLand::OUTER:
            finish();
            world->addEffectDrown(position);
            break;
        default:
            break;
    }
}

// Leaps straight across the ramp, keeping its direction along the ramp's axis.
void RedShell::startFlight(MapLand ramp) {
    flightTime = TIME_OF_FLIGHT;
    launchPosition = world->getGuidance().getPositionValue(position);
    if (ramp == MapLand::RAMP_HORIZONTAL) {
        // On a horizontal ramp (0.2, -0.2) becomes (0, -0.3): the sideways part is dropped and
        // full homing speed goes across.
        homingSpeed = sf::Vector2f(0.0f, keepSign(homingSpeed.y, HOMING_SPEED));
    } else {
        homingSpeed = sf::Vector2f(keepSign(homingSpeed.x, HOMING_SPEED), 0.0f);
    }
}

bool RedShell::solveCollision(CollisionData& data, const sf::Vector2f&, const sf::Vector2f&,
                              float, float kartHeight, bool isImmune, float) {
    if (graceUpdates > 0) return false;
    if (!hitKart(data, kartHeight, isImmune)) return false;
    endChase();
    return true;
}
