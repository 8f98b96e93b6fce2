#include "ai/computersteering.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ai/gradientdescent.h"
#include "entities/collisionhashmap.h"
#include "entities/driver.h"
#include "entities/item.h"
#include "map/map.h"
#include "race/racecontext.h"
#include "race/raceworld.h"
#include "shared/definitions.h"
#include "shared/racemath.h"

namespace {

// Below this share of its top speed the kart aims at the next cell; above it, along the field
// as far as the course and its own far vision say.
constexpr float FAR_VISION_SPEED_RATIO = 0.25f;
// The look-ahead: where the kart will be this long from now, on a heading turned by this share
// of its turning speed.
constexpr float LOOK_AHEAD_TIME = 0.06f;
constexpr float LOOK_AHEAD_TURN = 0.15f;
// Obstacles and danger count only above this share of the top speed.
constexpr float AVOID_SPEED_RATIO = 0.3f;
constexpr int AVOID_PROBES = 11;
constexpr float AVOID_REACH = 1.5f / 128.0f;
constexpr float AVOID_MAX_ANGLE = PI / 3.0f;
// The road ends ahead when there is void this many look-aheads away.
constexpr float DANGER_FAR = 16.0f;
constexpr float DANGER_NEAR = 8.0f;
// Leaning on the kart behind: not by the last kart, only within this distance, eight times
// weaker on a computer kart than on a player.
constexpr int LAST_LEANING_RANK = 6;
constexpr float LEAN_DISTANCE2 = (6.0f / 128.0f) * (6.0f / 128.0f);
constexpr float LEAN_ON_PLAYER = 1.0f;
constexpr float LEAN_ON_COMPUTER = 8.0f;
// The kart accelerates only when its target lies within 0.15 pi of straight ahead.
constexpr float THROTTLE_CONE = 0.85f * PI;
// Pace regulation against the player, above this share of the top speed.
constexpr float PACE_CONTROL_SPEED_RATIO = 0.4f;
constexpr float PACE_AHEAD_CAP = 0.5f;
constexpr float PACE_AHEAD_FLOOR = 0.4f;
constexpr float PACE_BEHIND_FLOOR = 0.5f;
constexpr double RANDOM_MAX = 32767.0;
// The kart turns only for an error of at least this much.
constexpr float STEER_DEAD_ZONE = PI / 20.0f;

float length2(const sf::Vector2f& v) { return v.x * v.x + v.y * v.y; }

// Karts and items that steer computer drivers away; every course wall object does.
bool isDynamicObstacle(const WallObject* object) {
    if (dynamic_cast<const Driver*>(object)) return true;
    const Item* item = dynamic_cast<const Item*>(object);
    return item && item->registersCollisions();
}

bool overlapsProbe(const WallObject* object, const sf::Vector2f& probe, float ownReach) {
    const float reach = ownReach + object->hitboxRadius;
    return length2(probe - object->position) <= reach * reach;
}

// The first object that stands in the way at the probe point: karts and items first, then the
// course's own wall objects.
const WallObject* findObstacle(const CollisionHashMap& cells, const sf::Vector2f& probe,
                               float ownReach, const Driver* self) {
    for (const WallObject* object : cells.getDynamicCell(probe)) {
        if (object != self && overlapsProbe(object, probe, ownReach) && isDynamicObstacle(object)) {
            return object;
        }
    }
    for (const WallObject* object : cells.getStaticCell(probe)) {
        if (object != self && overlapsProbe(object, probe, ownReach)) return object;
    }
    return nullptr;
}

// Where the kart heads for: the next cell of the field, or the sum of the steps along it as far
// as the kart looks at speed.
sf::Vector2f target(const Driver& kart) {
    const AIGradientDescent& field = kart.world->getGuidance();
    if (kart.speedForward < FAR_VISION_SPEED_RATIO * kart.vehicle->maxNormalLinearSpeed) {
        return field.getNextDirection(kart.position);
    }
    sf::Vector2f sum;
    const int steps = kart.world->getCircuit().getAIFarVision() + kart.farVision;
    sf::Vector2f point = kart.position;
    for (int i = 0; i < steps; i++) {
        const sf::Vector2f step = field.getNextDirection(point);
        sum += step;
        point += step;
    }
    return sum;
}

bool roadEndsAhead(const Driver& kart, const sf::Vector2f& lookAhead) {
    const RaceWorld& world = *kart.world;
    return (world.getLandOrVoid(kart.position + DANGER_FAR * lookAhead) == MapLand::OUTER ||
            world.getLandOrVoid(kart.position + DANGER_NEAR * lookAhead) == MapLand::OUTER) &&
           kart.speedForward / kart.vehicle->maxNormalLinearSpeed > AVOID_SPEED_RATIO;
}

// Whether the kart accelerates, its target within the cone ahead; against the pacesetter, by
// a draw on the game's generator.
bool accelerates(const Driver& kart, const RaceContext& race) {
    const Driver* pacesetter = race.pacesetter();
    if (kart.inRace && pacesetter &&
        kart.speedForward >= PACE_CONTROL_SPEED_RATIO * kart.vehicle->maxNormalLinearSpeed) {
        return kart.world->nextRandom() / RANDOM_MAX <=
               ComputerSteering::paceControlProbability(kart, *pacesetter, race);
    }
    return true;
}

}  // namespace

float ComputerSteering::obstacleAvoidance(const Driver& kart, const sf::Vector2f& lookAhead) {
    const float reach = 2.0f * kart.hitboxRadius;
    for (int k = 1; k <= AVOID_PROBES; k++) {
        const sf::Vector2f probe = kart.position + static_cast<float>(k) * lookAhead;
        const WallObject* obstacle = findObstacle(kart.world->getCells(), probe, reach, &kart);
        if (!obstacle) continue;
        const sf::Vector2f away = probe - obstacle->position;
        const float e = std::sqrt(length2(away));
        if (e >= AVOID_REACH) return 0.0f;
        const float avoid = (1.0f - e / AVOID_REACH) * AVOID_MAX_ANGLE;
        return away.x * lookAhead.y - away.y * lookAhead.x <= 0.0f ? avoid : -avoid;
    }
    return 0.0f;
}

float ComputerSteering::followerLean(const Driver& kart, const RaceContext& race) {
    if (!kart.positions || kart.rank > LAST_LEANING_RANK || kart.rank < 0) return 0.0f;
    const Driver* follower = (*kart.positions)[kart.rank + 1];
    if (!follower || follower == &kart) return 0.0f;
    const float k = race.isPlayer(follower) ? LEAN_ON_PLAYER : LEAN_ON_COMPUTER;
    const sf::Vector2f d = kart.position - follower->position;
    const float q = normalize(RaceMath::atan2(d.y, d.x) - kart.posAngle);
    if (length2(d) >= LEAN_DISTANCE2 || (q > PI / 2.0f && q < 3.0f * PI / 2.0f)) return 0.0f;
    const float u = follower->hasState(DriverState::STAR) ? normalize(-q) : q;
    const float lean = u < PI ? -u : u;
    return lean / static_cast<float>(kart.impediment) / k;
}

float ComputerSteering::paceControlProbability(const Driver& kart, const Driver& pacesetter,
                                               const RaceContext& race) {
    const int c = static_cast<int>(race.ccOption);
    const AIGradientDescent& field = kart.world->getGuidance();
    const auto progress = [&field](const Driver& d) {
        return field.getPositionValue(d.position) + d.laps * field.maxPosition;
    };
    const float gap = static_cast<float>(std::abs(progress(pacesetter) - progress(kart)));
    const float minBehind = AIGradientDescent::MIN_PROB_BEHIND[c];
    const float minAhead = AIGradientDescent::MIN_PROB_AHEAD[c];
    if (pacesetter.rank < kart.rank) {
        const float p = std::min(
            minBehind + (1.0f - minBehind) * gap / AIGradientDescent::MAX_DISTANCE_BEHIND[c], 1.0f);
        return std::max(p, PACE_BEHIND_FLOOR);
    }
    const float p = std::min(
        minAhead + (minBehind - minAhead) * (1.0f - gap / AIGradientDescent::MAX_DISTANCE_AHEAD[c]),
        PACE_AHEAD_CAP);
    return std::max(p, PACE_AHEAD_FLOOR);
}

KartCommand ComputerSteering::steer(const Driver& kart, const RaceContext& race) {
    const float vmax = kart.vehicle->maxNormalLinearSpeed;
    const sf::Vector2f aim = target(kart);
    const float targetAngle = RaceMath::atan2(aim.y, aim.x);

    const float lookAngle = kart.posAngle + LOOK_AHEAD_TURN * kart.speedTurn;
    const sf::Vector2f lookAhead =
        RaceMath::heading(lookAngle) * kart.speedForward * LOOK_AHEAD_TIME;
    const float avoid =
        kart.speedForward / vmax > AVOID_SPEED_RATIO ? obstacleAvoidance(kart, lookAhead) : 0.0f;
    const bool danger = roadEndsAhead(kart, lookAhead);
    // Without an impediment the kart does not lean on its follower at all.
    const float lean = kart.impediment > 0 ? followerLean(kart, race) : 0.0f;

    float error = (targetAngle + avoid - kart.posAngle - LOOK_AHEAD_TURN * kart.speedTurn) + lean;
    error = std::fmod(error, TWO_PI);
    if (error < 0.0f) error += TWO_PI;

    KartCommand command;
    command.turn = danger ? KartCommand::Turn::SHARP : KartCommand::Turn::STEADY;
    if (kart.height == 0.0f && std::fabs(PI - error) > THROTTLE_CONE && accelerates(kart, race)) {
        command.hold(KartCommand::ACCELERATE);
    }
    if (error >= STEER_DEAD_ZONE && error <= TWO_PI - STEER_DEAD_ZONE) {
        command.hold(error <= PI ? KartCommand::TURN_RIGHT : KartCommand::TURN_LEFT);
    }
    return command;
}
