/*
 * Decides whether a computer driver uses the power-up it holds now, and in which direction.
 * decideAndUse draws a number from the race world and compares it with the chance from
 * getUseProbability, which picks a strategy by the kind of item. The strategies read the driver,
 * its neighbours in the ranking and the world's guidance field, and turn what they find into a
 * chance through itemGrade. They take the driver as const; the held item is spent only through
 * Item::useItem, after the draw has passed.
 */
#include "ai/itemstrategy.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "ai/gradientdescent.h"
#include "entities/driver.h"
#include "race/raceworld.h"
#include "shared/definitions.h"
#include "shared/racemath.h"

namespace {
// A double, so that dividing the integer draw by it gives a fraction instead of truncating.
constexpr double RANDOM_MAX = 32767.0;
// Ranks count from 0, the leader, so the ranking is indexed from 0 to 7.
constexpr int LAST_RANK = 7;
// The floor probability every strategy falls back to.
constexpr float LOWEST_PROBABILITY = 0.0015391707f;

// Grading: ten thresholds; steps of (1 / (10 - k) - 0.1) x 0.6, and 0.6 past the last one.
constexpr int GRADE_STEPS = 10;
// Equal to 1 / GRADE_STEPS, so that the formula starts from 0 when no threshold is reached; change
// the two together.
constexpr float GRADE_OFFSET = 0.1f;
constexpr float GRADE_TOP = 0.6f;
// A base sets where the thresholds lie: 0.55 puts the first at 0.45 and the second at 0.6975,
// while 0.75 puts them at 0.25 and 0.4375. A smaller base therefore asks for a better moment. This
// one also grades the thunder and the red shell.
constexpr float STRAIGHT_BASE = 0.55f;
constexpr float BANANA_DROP_BASE = 0.75f;
constexpr float SHELL_BEHIND_BASE = 0.7f;
constexpr float SHELL_AHEAD_BASE = 0.45f;

// A kart slower than this share of its top speed uses a mushroom or a star at once.
constexpr float SLOW_SPEED_SHARE = 0.3f;
constexpr int STRAIGHT_LOOK_AHEAD_STEPS = 10;
constexpr int COINS_WORTH_TAKING = 9;
// A red shell is surest when the driver ahead is at least this far.
constexpr float RED_SHELL_FAR = 0.1f;
constexpr float MIN_SQUARED_LENGTH = 1e-12f;

// Bananas: a driver behind within this squared distance and this angle-distance product gets
// one dropped in its path; one thrown forwards lands this far ahead.
constexpr int BANANA_DRIVERS_BEHIND = 3;
constexpr float BANANA_BEHIND_REACH2 = 0.01f;
// Compared with an angle in radians times a squared distance, so aim may be looser the closer the
// target is: at 0.01 the angle must stay below about 0.31, at 0.002 below about 1.57.
constexpr float AIM_TOLERANCE = 0.0031415928f;
constexpr float BANANA_LANDING_DISTANCE = 0.20155464f;
constexpr int BANANA_RANKS_AROUND = 2;
constexpr float BANANA_AROUND_REACH2 = 0.04f;
constexpr int BANANA_PATH_SKIP = 3;
constexpr int BANANA_PATH_STEPS = 15;
constexpr float BANANA_LANDING_TOLERANCE = 1.0f / 128.0f;

// Green shells: reach behind and ahead (squared distances).
constexpr float SHELL_BEHIND_REACH2 = 0.015f;
constexpr float SHELL_AHEAD_REACH2 = 0.025f;

float squaredLength(const sf::Vector2f& v) { return v.x * v.x + v.y * v.y; }

// An angle brought into [-pi, pi].
float wrapAngle(float angle) {
    // fmod keeps the sign and leaves less than one full turn, so a single correction is enough:
    // 5.0 becomes about -1.28.
    float a = std::fmod(angle, TWO_PI);
    if (a > PI) a -= TWO_PI;
    if (a < -PI) a += TWO_PI;
    return a;
}

float angleTo(const sf::Vector2f& from, const sf::Vector2f& to) {
    return RaceMath::atan2(to.y - from.y, to.x - from.x);
}

// The point reached from `start` by following the guidance field `steps` times.
sf::Vector2f stepsAhead(const AIGradientDescent& field, sf::Vector2f point, int steps) {
    // The steps must be taken one by one, because each direction is looked up at the point the
    // previous step reached.
    for (int k = 0; k < steps; k++) point += field.getNextDirection(point);
    return point;
}

// Clamped because the result indexes the ranking; callers must still check before using r - 1 or r
// + 1.
int rankOf(const Driver& driver) { return std::min(std::max(driver.rank, 0), LAST_RANK); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Decisions

ItemChance ItemStrategy::getUseProbability(const Driver& d, const Item::Ranking& positions) {
    switch (d.powerUp) {
        case PowerUps::NONE:
            // A negative chance loses against any draw from 0 upwards, given a positive modifier.
            return {-1.0f, false};
        case PowerUps::MUSHROOM:
        case PowerUps::STAR:
            if (d.speedForward / d.vehicle->maxNormalLinearSpeed < SLOW_SPEED_SHARE) {
                return {GRADE_TOP, true};
            }
            return strategySlowOrStraightLine(d, positions);
        case PowerUps::COIN:
            return strategyLessThanTenCoins(d, positions);
        case PowerUps::BANANA:
            return strategyBanana(d, positions);
        case PowerUps::GREEN_SHELL:
            return strategyUserInFront(d, positions);
        case PowerUps::RED_SHELL:
            return strategyUseWhenFarFromNextInRanking(d, positions);
        case PowerUps::THUNDER:
            return strategyBetterWhenLast(d, positions);
        default:
            std::cerr << "Error: unrecognized item in ItemStrategy::getUseProbability" << std::endl;
            return {1.0f, true};
    }
}

PowerUps ItemStrategy::decideAndUse(const std::shared_ptr<Driver>& driver,
                                    const Item::Ranking& positions, float probabilityModifier) {
    // Remembered before the use, which may change driver->powerUp. A driver without an item leaves
    // before the draw and so takes no number from the world's random sequence.
    const PowerUps held = driver->powerUp;
    if (held == PowerUps::NONE) return PowerUps::NONE;
    const int r = driver->world->nextRandom();
    const ItemChance chance = getUseProbability(*driver, positions);
    // With chance 0.6 and modifier 2, draws up to 9830 of 32767 pass. Written as a negated
    // comparison, it also keeps the item if the quotient is not a number.
    if (!(chance.probability / probabilityModifier > r / RANDOM_MAX)) return PowerUps::NONE;
    Item::useItem(driver, positions, chance.front, false);
    // A use that leaves a power-up in the driver's hands is reported as NONE.
    return driver->powerUp == PowerUps::NONE ? held : PowerUps::NONE;
}

// ---------------------------------------------------------------------------------------------
// Strategies

float strategyLowest() { return LOWEST_PROBABILITY; }

float itemGrade(float base, float x) {
    // Each threshold closes the remaining gap to 1 by the share 1 - base: 1 - base^i, built up
    // step by step.
    const float share = 1.0f - base;
    // With base 0.55 and x = 0.8, the thresholds 0.45 and 0.6975 are reached but 0.8336 is not, so
    // the grade is (1 / 8 - 0.1) x 0.6 = 0.015.
    float threshold = 0.0f;
    int reached = 0;
    for (int i = 1; i <= GRADE_STEPS; i++) {
        threshold = threshold + (1.0f - threshold) * share;
        if (x >= threshold) reached++;
    }
    if (reached == 0) return 0.0f;
    // Must come before the formula, which would divide by zero here.
    if (reached == GRADE_STEPS) return GRADE_TOP;
    return (1.0f / static_cast<float>(GRADE_STEPS - reached) - GRADE_OFFSET) * GRADE_TOP;
}

ItemChance strategySlowOrStraightLine(const Driver& driver, const Item::Ranking&) {
    if (driver.speedForward < SLOW_SPEED_SHARE * driver.vehicle->maxNormalLinearSpeed) {
        return {GRADE_TOP, true};
    }
    const sf::Vector2f ahead =
        stepsAhead(driver.world->getGuidance(), driver.position, STRAIGHT_LOOK_AHEAD_STEPS);
    const float a = wrapAngle(angleTo(driver.position, ahead) - driver.posAngle);
    // A road straight ahead gives 1 and the top grade; one at a right angle gives 0.5, which
    // reaches one threshold and adds only about 0.007 to the floor.
    const float straightness = 1.0f - std::fabs(a) / PI;
    return {strategyLowest() + itemGrade(STRAIGHT_BASE, straightness), true};
}

ItemChance strategyLessThanTenCoins(const Driver& driver, const Item::Ranking&) {
    // Eight coins still give 0.6, nine give the floor.
    if (driver.coins < COINS_WORTH_TAKING) return {GRADE_TOP, true};
    return {strategyLowest(), true};
}

ItemChance strategyBetterWhenLast(const Driver& driver, const Item::Ranking&) {
    // Rank 7 gives 1 and the top grade, but rank 6 gives 0.857, three thresholds and about 0.026:
    // the chance leaps only at the very back.
    const float x = static_cast<float>(rankOf(driver)) / static_cast<float>(LAST_RANK);
    return {strategyLowest() + itemGrade(STRAIGHT_BASE, x), true};
}

ItemChance strategyUseWhenFarFromNextInRanking(const Driver& driver,
                                               const Item::Ranking& positions) {
    const int r = rankOf(driver);
    // The leader has nobody to aim at, and this return also keeps r - 1 from going below 0, even
    // in the last lap.
    if (r == 0) return {strategyLowest(), false};
    if (driver.laps == RACE_LAPS) return {GRADE_TOP, true};
    const Driver* ahead = positions[r - 1];
    if (!ahead) return {strategyLowest(), false};
    const float s =
        std::sqrt(std::max(MIN_SQUARED_LENGTH, squaredLength(ahead->position - driver.position)));
    const float x = std::min(RED_SHELL_FAR, s) / RED_SHELL_FAR;
    // No floor is added, so a driver ahead closer than 0.045 gives exactly 0 and the shell is
    // kept.
    return {itemGrade(STRAIGHT_BASE, x), true};
}

namespace {
// A driver close behind heading into the spot where a dropped banana would lie.
bool dropBehindChance(const Driver& driver, const Item::Ranking& positions, ItemChance& chance) {
    const int r = rankOf(driver);
    // Nearest rank first, and the first match wins; chance is written only when the result is
    // true. The last driver has an empty loop.
    for (int k = r + 1; k <= std::min(r + BANANA_DRIVERS_BEHIND, LAST_RANK); k++) {
        const Driver* behind = positions[k];
        if (!behind) continue;
        const sf::Vector2f d = behind->position - driver.position;
        const float q = squaredLength(d);
        if (q > BANANA_BEHIND_REACH2) continue;
        const float a = wrapAngle(RaceMath::atan2(d.y, d.x) + behind->posAngle);
        if (std::fabs(a) * q < AIM_TOLERANCE) {
            chance = {itemGrade(BANANA_DROP_BASE, 1.0f - std::fabs(a) / PI), false};
            return true;
        }
    }
    return false;
}

// A nearby driver whose path along the field runs through where a lobbed banana lands.
bool throwAheadChance(const Driver& driver, const Item::Ranking& positions) {
    const sf::Vector2f landing =
        driver.position + BANANA_LANDING_DISTANCE * RaceMath::heading(driver.posAngle);
    const int r = rankOf(driver);
    for (int k = std::max(r - BANANA_RANKS_AROUND, 0);
         k <= std::min(r + BANANA_RANKS_AROUND, LAST_RANK); k++) {
        const Driver* other = positions[k];
        if (!other || other == &driver) continue;
        if (squaredLength(other->position - driver.position) > BANANA_AROUND_REACH2) continue;
        const AIGradientDescent& field = driver.world->getGuidance();
        // The first three steps are not tested, so the loop covers steps 4 to 18 of the other
        // driver's path.
        sf::Vector2f point = stepsAhead(field, other->position, BANANA_PATH_SKIP);
        for (int step = 0; step < BANANA_PATH_STEPS; step++) {
            point += field.getNextDirection(point);
            if (std::fabs(point.x - landing.x) <= BANANA_LANDING_TOLERANCE &&
                std::fabs(point.y - landing.y) <= BANANA_LANDING_TOLERANCE) {
                return true;
            }
        }
    }
    return false;
}
}  // namespace

ItemChance strategyBanana(const Driver& driver, const Item::Ranking& positions) {
    ItemChance chance{0.0f, false};
    // A drop wins over a throw even when its grade is low.
    if (dropBehindChance(driver, positions, chance)) return chance;
    if (throwAheadChance(driver, positions)) return {GRADE_TOP, true};
    return {strategyLowest(), false};
}

ItemChance strategyUserInFront(const Driver& driver, const Item::Ranking& positions) {
    const int r = rankOf(driver);
    if (r < LAST_RANK && positions[r + 1]) {
        const Driver& behind = *positions[r + 1];
        const float q = squaredLength(behind.position - driver.position);
        // Out of reach, v stays at least 0.015 x 2 pi, about 0.094, which is over the tolerance,
        // so control passes to the driver ahead.
        float v = q * TWO_PI;
        if (q <= SHELL_BEHIND_REACH2) {
            // Where the driver behind will be by the time a shell gets there.
            const sf::Vector2f p = behind.position + behind.speedForward * std::sqrt(q) *
                                                         RaceMath::heading(behind.posAngle);
            v = q * wrapAngle(angleTo(driver.position, p) + driver.posAngle);
        }
        // A negative product passes too.
        if (v < AIM_TOLERANCE) {
            return {itemGrade(SHELL_BEHIND_BASE, 1.0f - std::fabs(v) / PI), false};
        }
    }
    if (r == 0 || !positions[r - 1]) return {strategyLowest(), false};
    const Driver& ahead = *positions[r - 1];
    const float q = squaredLength(ahead.position - driver.position);
    // Beyond reach the grade falls with distance alone: q = 0.1 gives 1 - 0.2 = 0.8, two
    // thresholds and 0.015. Past q = 0.5, v exceeds pi and only the floor remains.
    float v = q * TWO_PI;
    if (q <= SHELL_AHEAD_REACH2) {
        const sf::Vector2f p =
            ahead.position + ahead.speedForward * std::sqrt(q) * RaceMath::heading(ahead.posAngle);
        v = q * wrapAngle(angleTo(driver.position, p) - driver.posAngle);
    }
    if (v > PI) return {strategyLowest(), false};
    return {itemGrade(SHELL_AHEAD_BASE, 1.0f - std::fabs(v) / PI), true};
}
