/*
 * Advances a race by one step and reports straight to the sound and the display as it goes. The
 * clock is the static StateRace::currentTime, shared with whatever else reads it, and the ranking
 * array is the caller's, sorted in place. Karts and objects move first, the collision grid is then
 * rebuilt from their new positions, and collisions and ranking work from that. The player's item
 * use is not part of run(); it comes in through usePlayerItem(). Both routes to using an item end
 * in the same tallies, kept by drivers index.
 */
#include "racestep.h"

#include <cmath>

#include "audio/audio.h"
#include "entities/collisionhashmap.h"
#include "gui/gui.h"
#include "map/floorobject.h"
#include "map/map.h"
#include "states/race.h"

namespace {
float distance2(const sf::Vector2f& a, const sf::Vector2f& b) {
    const sf::Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

// Ranking order: more laps first, then fewer steps still to go to the line.
bool isAhead(const Driver* a, const Driver* b) {
    if (a->laps != b->laps) return a->laps > b->laps;
    // Reached only when laps are equal; fewer steps to go is better.
    return a->lastGradientPosition < b->lastGradientPosition;
}
}  // namespace

// The player may be null: items are then decided for all karts and no listener is placed.
// Switching audio off silences sounds alone, as the ranking display is still updated. The
// referenced ranking must outlive this object.
RaceStep::RaceStep(const DriverArray& drivers, RaceRankingArray& positions,
                   std::shared_ptr<Driver> player, bool withAudio)
    : drivers(drivers), positions(positions), player(std::move(player)), withAudio(withAudio) {}

bool RaceStep::run(const sf::Time& deltaTime) {
    advanceClock(deltaTime);
    updateDrivers(deltaTime);
    decideItems();
    updateObjects(deltaTime);
    rebuildDynamicCells();
    resolveCollisions();
    rankDrivers();
    return applyFloorChanges();
}

void RaceStep::advanceClock(const sf::Time& deltaTime) { StateRace::currentTime += deltaTime; }

void RaceStep::updateDrivers(const sf::Time& deltaTime) {
    for (unsigned int i = 0; i < drivers.size(); i++) {
        Driver& driver = *drivers[i];
        driver.update(deltaTime);
        if (withAudio) {
            // Called straight after the kart's own update, so the engine sound gets this step's
            // movement but not yet its collisions. The index tells the engines apart.
            Audio::updateEngine(i, driver.position, driver.height, driver.speedForward,
                                driver.speedTurn);
        }
    }
}

void RaceStep::decideItems() {
    // The comparison is strict, so a step landing exactly on the due time still waits for the next
    // one.
    if (StateRace::currentTime <= nextItemCheck) return;
    nextItemCheck = StateRace::currentTime + StateRace::TIME_BETWEEN_ITEM_CHECKS;
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const std::shared_ptr<Driver>& driver = drivers[i];
        // The player's kart is skipped because its items are used on request, through
        // usePlayerItem().
        if (driver == player || driver->powerUp == PowerUps::NONE) continue;
        countItemUse(i, Item::decideAndUse(driver, positions, driver->itemProbModifier));
    }
}

void RaceStep::restartItems() {
    nextItemCheck = sf::Time::Zero;
    // Tallies start again together with the timer, so counts from an earlier race do not carry
    // over.
    tallies.fill(KartTally());
}

void RaceStep::usePlayerItem(bool front) {
    if (!player || !player->canDrive()) return;
    const PowerUps held = player->powerUp;
    Item::useItem(player, positions, front, false);
    // An unchanged slot means nothing was spent, so nothing is counted. Otherwise the kind saved
    // before the call is what goes into the tally.
    if (held == player->powerUp) return;
    for (std::size_t i = 0; i < drivers.size(); i++) {
        if (drivers[i] == player) countItemUse(i, held);
    }
}

void RaceStep::countItemUse(std::size_t index, PowerUps used) {
    const int kind = static_cast<int>(used);
    // Kinds outside 1 to NUM_POWER_UPS - 1 are dropped, which keeps the index within the array.
    if (kind > 0 && kind < NUM_POWER_UPS) tallies[index].itemsUsed[kind]++;
}

void RaceStep::updateObjects(const sf::Time& deltaTime) {
    Map::updateObjects(deltaTime);
    // The listener is placed after the karts have moved, so it hears from the player's new
    // position.
    if (withAudio && player) Audio::updateListener(player->position, player->posAngle, player->height);
}

void RaceStep::rebuildDynamicCells() {
    // Old entries must go first, or karts would still be found in cells they have left.
    CollisionHashMap::resetDynamic();
    Map::registerItemObjects();
    for (const auto& driver : drivers) CollisionHashMap::registerKart(driver.get());
}

void RaceStep::resolveCollisions() {
    for (std::size_t i = 0; i < drivers.size(); i++) resolveCollisionsOf(*drivers[i], tallies[i]);
}

void RaceStep::resolveCollisionsOf(Driver& driver, KartTally& tally) {
    const sf::Vector2f velocity =
        sf::Vector2f(std::cos(driver.posAngle), std::sin(driver.posAngle)) * driver.speedForward;
    const float weight = driver.vehicle->weight;
    // Read once before the search and handed to each object that is tried.
    const bool immune = driver.isImmune();
    // Karts and items first; the course's wall objects only when none of them answered. A kart
    // exactly touching a moving object collides, one exactly touching a wall object does not.
    for (WallObject* object : CollisionHashMap::getDynamicCell(driver.position)) {
        // A kart is registered in the grid too and must not collide with itself.
        if (object == &driver) continue;
        const float d2 = distance2(driver.position, object->position);
        const float reach = driver.hitboxRadius + object->hitboxRadius;
        // The cheap distance test comes first, so solveCollision() runs only for objects in reach.
        // When it returns true, its answer is in the shared record, which is applied at once
        // before another kart can overwrite it.
        if (d2 <= reach * reach &&
            object->solveCollision(collision, velocity, driver.position, weight, driver.height,
                                   immune, d2)) {
            applyCollision(driver, tally);
            return;
        }
    }
    for (WallObject* object : CollisionHashMap::getStaticCell(driver.position)) {
        const float d2 = distance2(driver.position, object->position);
        const float reach = driver.hitboxRadius + object->hitboxRadius;
        if (d2 < reach * reach &&
            object->solveCollision(collision, velocity, driver.position, weight, driver.height,
                                   immune, d2)) {
            applyCollision(driver, tally);
            return;
        }
    }
}

void RaceStep::applyCollision(Driver& driver, KartTally& tally) const {
    driver.collisionMomentum = collision.momentum;
    // A factor of 0.5 halves both the forward and the turning speed.
    driver.speedForward *= collision.speedFactor;
    driver.speedTurn *= collision.speedFactor;
    switch (collision.type) {
        case CollisionType::HIT:
            // Must precede applyHit(), so that immunity is judged as it stood at the moment of the
            // hit.
            if (!driver.isImmune()) tally.hitsTaken++;
            driver.applyHit();
            break;
        case CollisionType::SMASH:
            driver.applySmash();
            break;
        default:
            if (!driver.isImmune()) driver.addCoin(-1);
            // Speed is tested after scaling, so a bump that stops the kart dead makes no thud.
            if (withAudio && driver.controlType == DriverControlType::PLAYER &&
                driver.canDrive() && driver.speedForward != 0.0f) {
                Audio::play(SFX::THUD_PIPE, false);
            }
            Map::addEffectSparkles(driver.position);
            break;
    }
}

void RaceStep::rankDrivers() {
    // Finished karts at the head keep the order in which they finished.
    std::size_t first = 0;
    while (first < positions.size() && positions[first]->laps > raceLaps) first++;
    // A stable insertion sort: karts level on laps and position keep last step's order.
    for (std::size_t i = first + 1; i < positions.size(); i++) {
        Driver* moving = positions[i];
        std::size_t j = i;
        // Karts behind the moving one shift back one place each until it meets a kart it is not
        // ahead of, or the last finisher.
        while (j > first && isAhead(moving, positions[j - 1])) {
            positions[j] = positions[j - 1];
            j--;
        }
        positions[j] = moving;
    }
    for (std::size_t k = 0; k < positions.size(); k++) {
        positions[k]->rank = static_cast<int>(k);
        // The stored rank counts from 0 and the display from 1: the leader has rank 0 and is shown
        // as 1.
        if (positions[k] == player.get()) Gui::setRanking(static_cast<int>(k) + 1);
    }
}

bool RaceStep::applyFloorChanges() { return FloorObject::applyAllChanges(); }
