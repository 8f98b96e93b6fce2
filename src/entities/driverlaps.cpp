#include <algorithm>
#include <cmath>

#include "ai/gradientdescent.h"
#include "entities/driver.h"
#include "entities/driverphysics.h"
#include "shared/racemath.h"

// A kart's way round the course: which way it goes along the guidance field, the laps it counts
// at the line, the path it followed (sampled four times a second), and its relocation back to
// the road when it fell or got stuck.

using namespace driverphysics;

namespace {

constexpr float BOOKKEEPING_MIN = 0.0001f;
constexpr float BOOKKEEPING_MAX = 0.9999f;
constexpr int DIRECTION_EVIDENCE = 5;
constexpr float STUCK_REACH = 1.0f / 128.0f;
constexpr int RELOCATION_EXTRA_STEPS_MIN = 2;
constexpr int RELOCATION_EXTRA_STEPS_RANGE = 6;
constexpr int RELOCATION_BEHIND_LINE = 2;
// A walk over the guidance field that has not left the void after this many cells never will.
constexpr int MAX_RELOCATION_WALK = 2 * GRID_CELLS;

// One step of the relocation walk along the guidance field; c counts steps since the line.
void updatePosition(const AIGradientDescent& field, sf::Vector2f& position, int& c) {
    position += field.getNextDirection(position);
    if (c > 0) {
        c++;
    } else if (field.getPositionValue(position) == 0) {
        c = 1;
    }
}

// Walks while the kart stands on void; false when the walk gives up.
bool walkOffVoid(const RaceWorld& world, sf::Vector2f& position, int& c) {
    for (int steps = 0; landAt(world, position) == MapLand::OUTER; steps++) {
        if (steps >= MAX_RELOCATION_WALK) return false;
        updatePosition(world.getGuidance(), position, c);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Laps, followed path and relocation

void Driver::updateGradientPosition() {
    if (position.x < BOOKKEEPING_MIN || position.x > BOOKKEEPING_MAX ||
        position.y < BOOKKEEPING_MIN || position.y > BOOKKEEPING_MAX) {
        return;
    }
    const int g =
        world->getGuidance().getPositionValue(static_cast<unsigned int>(position.x * GRID_CELLS),
                                              static_cast<unsigned int>(position.y * GRID_CELLS));
    if (g == -1 || g == lastGradientPosition) return;
    if (lastGradientPosition == -1) {
        lastGradientPosition = g;
        return;
    }
    if (g > lastGradientPosition) {
        directionCounter = std::min(directionCounter + 1, DIRECTION_EVIDENCE);
        if (directionCounter == DIRECTION_EVIDENCE) goingForward = false;
    } else {
        directionCounter = std::max(directionCounter - 1, -DIRECTION_EVIDENCE);
        if (directionCounter == -DIRECTION_EVIDENCE) goingForward = true;
    }
    countLapLine(g - lastGradientPosition);
    lastGradientPosition = g;
    raise(KartEvent::Type::DIRECTION_CHECKED, goingForward ? 0 : 1);
}

void Driver::countLapLine(int diff) {
    const int lapCheck = world->getGuidance().lapCheck;
    if (diff < -lapCheck) {
        if (laps > 0) laps--;
        return;
    }
    if (diff <= lapCheck) return;
    laps++;
    if (laps <= maxLapSoFar) return;
    raise(KartEvent::Type::NEW_LAP, laps);
    // The item panels come back on each of the player's laps.
    if (isPlayer() && laps <= (race ? race->laps : RACE_LAPS) &&
        (!race || race->questionPanels)) {
        world->reactivateQuestionPanels();
    }
    if (laps > 1) lapStarts.push_back(static_cast<int>(followedPath.size()) - 1);
    maxLapSoFar = laps;
}

bool Driver::isStuck() const {
    if (static_cast<int>(followedPath.size()) < STEPS_STILL_FOR_RELOCATION) return false;
    const auto lastSamples = followedPath.end() - STEPS_STILL_FOR_RELOCATION;
    for (auto it = lastSamples; it != followedPath.end(); ++it) {
        if (std::fabs(it->x - position.x) > STUCK_REACH ||
            std::fabs(it->y - position.y) > STUCK_REACH) {
            return false;
        }
    }
    return true;
}

void Driver::sampleFollowedPath(const sf::Time& now) {
    if (controlType != DriverControlType::PLAYER && isStuck()) {
        const int n = static_cast<int>(followedPath.size());
        const int kept =
            std::max(n - (STEPS_STILL_FOR_RELOCATION + STEPS_BACK_FOR_RELOCATION + 1), 1);
        followedPath.resize(kept);
        followedPathLaps.resize(kept);
        relocateToNearestGoodPosition();
        stuckRelocations++;
    }
    followedPath.push_back(position);
    followedPathLaps.push_back(laps);
    lastFollowedPathUpdate = now;
}

void Driver::relocateToNearestGoodPosition() {
    const int n = static_cast<int>(followedPath.size());
    int k = n > STEPS_BACK_FOR_RELOCATION ? n - (STEPS_BACK_FOR_RELOCATION + 1) : 0;
    // Normally the walk from the chosen sample reaches the road; when it cannot (a sample in a
    // void the field never leaves), older samples are tried, down to the start position.
    const AIGradientDescent& field = world->getGuidance();
    for (;; k--) {
        sf::Vector2f candidate = followedPath[k];
        int c = field.getPositionValue(candidate) == 0 ? 1 : 0;
        bool reachedRoad = walkOffVoid(*world, candidate, c);
        if (reachedRoad) {
            const int extraSteps =
                world->nextRandom() % RELOCATION_EXTRA_STEPS_RANGE + RELOCATION_EXTRA_STEPS_MIN;
            for (int i = 0; i < extraSteps; i++) updatePosition(field, candidate, c);
            reachedRoad = walkOffVoid(*world, candidate, c);
        }
        if (reachedRoad || k == 0) {
            position = reachedRoad ? candidate : followedPath[0];
            laps = followedPathLaps[k];
            const sf::Vector2f direction = field.getNextDirection(position);
            if (c > 0) position -= static_cast<float>(c + RELOCATION_BEHIND_LINE) * direction;
            posAngle = RaceMath::atan2(direction.y, direction.x);
            return;
        }
    }
}

// The official sets the kart down on plain road (no ramp, oil or panel under it); the path's
// samples lie a quarter of a second apart.
void Driver::relocateToRoadBehind() {
    const auto onRoad = [this](int k) {
        return landAt(*world, followedPath[k]) == MapLand::TRACK;
    };
    int k = static_cast<int>(followedPath.size()) - 1;
    while (k > 0 && !onRoad(k)) k--;
    for (int back = 0; back < STEPS_BACK_FOR_RELOCATION && k > 0 && onRoad(k - 1); back++) k--;
    position = followedPath[k];
    laps = followedPathLaps[k];
    const AIGradientDescent& field = world->getGuidance();
    const sf::Vector2f direction = field.getNextDirection(position);
    posAngle = RaceMath::atan2(direction.y, direction.x);
    // The lap line is not counted again on the way back.
    const int value = field.getPositionValue(position);
    if (value != -1) lastGradientPosition = value;
}

void Driver::getLapTrajectory(int lap, std::vector<sf::Vector2f>::const_iterator& begin,
                              std::vector<sf::Vector2f>::const_iterator& end) const {
    begin = end = followedPath.end();
    const int lapsKnown = static_cast<int>(lapStarts.size());
    if (lap < 1 || lap > lapsKnown) return;
    begin = followedPath.begin() + lapStarts[lap - 1];
    end = lap < lapsKnown ? followedPath.begin() + lapStarts[lap] + 1 : followedPath.end();
}
