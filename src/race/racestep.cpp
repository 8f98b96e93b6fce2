#include "race/racestep.h"

#include <cmath>

#include "ai/computersteering.h"
#include "ai/itemstrategy.h"
#include "entities/collisionhashmap.h"
#include "map/floorobject.h"
#include "map/map.h"
#include "shared/racemath.h"

const sf::Time RaceStep::TIME_BETWEEN_ITEM_CHECKS = sf::microseconds(1000000 / 15);

namespace {
constexpr int NOT_A_PLAYER = -1;

float distance2(const sf::Vector2f& a, const sf::Vector2f& b) {
    const sf::Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

// Ranking order: karts that take part first, then more laps, then fewer steps still to go to
// the line.
bool isAhead(const Driver* a, const Driver* b) {
    if (a->takesPart != b->takesPart) return a->takesPart;
    if (a->laps != b->laps) return a->laps > b->laps;
    return a->lastGradientPosition < b->lastGradientPosition;
}

// What a kart does this step: nothing when it cannot take a command (and the computer steering
// must then draw nothing from the game's generator), else what its driver says.
KartCommand commandFor(const Driver& kart, const RaceContext& race,
                       const KartCommand& playerCommand) {
    if (!kart.takesControls()) return KartCommand();
    switch (kart.controlType) {
        case DriverControlType::AI_GRADIENT:
            return ComputerSteering::steer(kart, race);
        case DriverControlType::PLAYER:
            return playerCommand;
        default:
            return KartCommand();
    }
}
}  // namespace

RaceStep::Input RaceStep::Input::forPlayer(const KartCommand& command) {
    Input input;
    input.players[0] = command;
    input.turnKeys = command;
    return input;
}

RaceStep::Input RaceStep::Input::forPlayers(const KartCommand& player1,
                                            const KartCommand& player2) {
    Input input = forPlayer(player1);
    input.players[1] = player2;
    input.playersFollowOwnTurnKeys = true;
    return input;
}

RaceStep::RaceStep(const DriverArray& drivers, RaceRankingArray& positions,
                   const std::vector<std::shared_ptr<Driver>>& players, CCOption ccOption,
                   int laps)
    : drivers(drivers), positions(positions) {
    context.ccOption = ccOption;
    context.laps = laps;
    playerNumbers.fill(NOT_A_PLAYER);
    for (std::size_t n = 0; n < players.size() && n < RaceContext::MAX_PLAYERS; n++) {
        context.players.push_back(players[n].get());
        for (std::size_t i = 0; i < drivers.size(); i++) {
            if (drivers[i] == players[n]) playerNumbers[i] = static_cast<int>(n);
        }
    }
    for (const auto& driver : drivers) {
        if (driver) driver->race = &context;
    }
}

RaceStep::~RaceStep() {
    for (const auto& driver : drivers) {
        if (driver && driver->race == &context) driver->race = nullptr;
    }
}

bool RaceStep::run(const sf::Time& deltaTime, const Input& input) {
    usePressedActions(input);
    refillMushrooms();
    advanceClock(deltaTime);
    updateDrivers(deltaTime, input);
    decideItems();
    updateObjects(deltaTime);
    rebuildDynamicCells();
    resolveCollisions();
    rankDrivers();
    const bool floorChanged = applyFloorChanges();
    advanceRescues(deltaTime);
    advanceFallFades(deltaTime);
    return floorChanged;
}

bool RaceStep::runAfterFinish(const sf::Time& deltaTime, const Input& input) {
    advanceClock(deltaTime);
    updateObjects(deltaTime);
    updateDrivers(deltaTime, input);
    sortRanking(positions, context.laps);
    return applyFloorChanges();
}

std::vector<KartEvent> RaceStep::takeEvents() {
    // A copy, so that the race keeps the room it made for them.
    std::vector<KartEvent> taken = context.events;
    context.events.clear();
    return taken;
}

// ---------------------------------------------------------------------------------------------
// The phases

// The players pressed their item and drift keys since the last step: those act before the step,
// where the keys were pressed.
void RaceStep::usePressedActions(const Input& input) {
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const int n = playerNumberOf(i);
        if (n == NOT_A_PLAYER) continue;
        const auto player = static_cast<std::size_t>(n);
        const KartCommand& command = input.players[player];
        if (command.wasPressed(KartCommand::ITEM_FRONT)) usePlayerItem(player, true);
        if (command.wasPressed(KartCommand::ITEM_BACK)) usePlayerItem(player, false);
        drivers[i]->hopOnPress(command);
    }
}

void RaceStep::advanceClock(const sf::Time& deltaTime) { context.now += deltaTime; }

void RaceStep::updateDrivers(const sf::Time& deltaTime, const Input& input) {
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const int n = playerNumberOf(i);
        const KartCommand playerCommand =
            n == NOT_A_PLAYER ? KartCommand() : input.players[static_cast<std::size_t>(n)];
        if (drivers[i]->takesPart) {
            const bool ownKeys = input.playersFollowOwnTurnKeys && n != NOT_A_PLAYER;
            stepKart(*drivers[i], context, playerCommand, ownKeys ? playerCommand : input.turnKeys,
                     deltaTime);
        }
    }
}

void RaceStep::stepKart(Driver& kart, const RaceContext& race, const KartCommand& playerCommand,
                        const KartCommand& turnKeys, const sf::Time& deltaTime) {
    kart.beginStep(turnKeys);
    kart.drive(commandFor(kart, race, playerCommand), turnKeys, deltaTime);
}

void RaceStep::decideItems() {
    if (context.now <= nextItemCheck) return;
    nextItemCheck = context.now + TIME_BETWEEN_ITEM_CHECKS;
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const std::shared_ptr<Driver>& driver = drivers[i];
        // The players use their items themselves.
        if (playerNumberOf(i) != NOT_A_PLAYER || driver->powerUp == PowerUps::NONE) continue;
        countItemUse(i, ItemStrategy::decideAndUse(driver, positions, driver->itemProbModifier));
    }
}

void RaceStep::restartItems() {
    nextItemCheck = sf::Time::Zero;
    tallies.fill(KartTally());
}

void RaceStep::giveTimeTrialItems(int mushrooms) {
    context.questionPanels = false;
    Map::deactivateQuestionPanels();
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const int n = playerNumberOf(i);
        if (n == NOT_A_PLAYER || mushrooms <= 0) continue;
        drivers[i]->pickUpPowerUp(PowerUps::MUSHROOM);
        spareMushrooms[static_cast<std::size_t>(n)] = mushrooms - 1;
    }
}

void RaceStep::refillMushrooms() {
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const int n = playerNumberOf(i);
        if (n == NOT_A_PLAYER) continue;
        int& spare = spareMushrooms[static_cast<std::size_t>(n)];
        if (spare > 0 && drivers[i]->powerUp == PowerUps::NONE) {
            drivers[i]->pickUpPowerUp(PowerUps::MUSHROOM);
            spare--;
        }
    }
}

void RaceStep::usePlayerItem(std::size_t player, bool front) {
    for (std::size_t i = 0; i < drivers.size(); i++) {
        if (playerNumberOf(i) != static_cast<int>(player)) continue;
        const std::shared_ptr<Driver>& kart = drivers[i];
        if (!kart->canDrive()) return;
        const PowerUps held = kart->powerUp;
        Item::useItem(kart, positions, front, false);
        if (held != kart->powerUp) countItemUse(i, held);
        return;
    }
}

void RaceStep::countItemUse(std::size_t index, PowerUps used) {
    const int kind = static_cast<int>(used);
    if (kind > 0 && kind < NUM_POWER_UPS) tallies[index].itemsUsed[kind]++;
}

void RaceStep::updateObjects(const sf::Time& deltaTime) { Map::updateObjects(deltaTime); }

void RaceStep::rebuildDynamicCells() {
    CollisionHashMap::resetDynamic();
    Map::registerItemObjects();
    for (const auto& driver : drivers) {
        if (driver->takesPart) CollisionHashMap::registerKart(driver.get());
    }
}

void RaceStep::resolveCollisions() {
    for (std::size_t i = 0; i < drivers.size(); i++) {
        if (drivers[i]->takesPart) resolveCollisionsOf(*drivers[i], tallies[i]);
    }
}

void RaceStep::resolveCollisionsOf(Driver& driver, KartTally& tally) {
    const sf::Vector2f velocity = RaceMath::heading(driver.posAngle) * driver.speedForward;
    const float weight = driver.vehicle->weight;
    const bool immune = driver.isImmune();
    // Karts and items first; the course's wall objects only when none of them answered. A kart
    // exactly touching a moving object collides, one exactly touching a wall object does not.
    for (WallObject* object : CollisionHashMap::getDynamicCell(driver.position)) {
        if (object == &driver) continue;
        const float d2 = distance2(driver.position, object->position);
        const float reach = driver.hitboxRadius + object->hitboxRadius;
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
    driver.speedForward *= collision.speedFactor;
    driver.speedTurn *= collision.speedFactor;
    switch (collision.type) {
        case CollisionType::HIT:
            if (!driver.isImmune()) tally.hitsTaken++;
            driver.applyHit();
            break;
        case CollisionType::SMASH:
            driver.applySmash();
            break;
        default:
            if (!driver.isImmune()) driver.addCoin(-1);
            driver.raise(KartEvent::Type::BUMPED,
                         driver.canDrive() && driver.speedForward != 0.0f ? 1 : 0);
            Map::addEffectSparkles(driver.position);
            break;
    }
}

void RaceStep::sortRanking(RaceRankingArray& positions, int raceLaps) {
    // Finished karts at the head keep the order in which they finished.
    std::size_t first = 0;
    while (first < positions.size() && positions[first]->laps > raceLaps) first++;
    // A stable insertion sort: karts level on laps and position keep last step's order.
    for (std::size_t i = first + 1; i < positions.size(); i++) {
        Driver* moving = positions[i];
        std::size_t j = i;
        while (j > first && isAhead(moving, positions[j - 1])) {
            positions[j] = positions[j - 1];
            j--;
        }
        positions[j] = moving;
    }
}

void RaceStep::rankDrivers() {
    sortRanking(positions, context.laps);
    for (std::size_t k = 0; k < positions.size(); k++) positions[k]->rank = static_cast<int>(k);
}

bool RaceStep::applyFloorChanges() { return FloorObject::applyAllChanges(); }

void RaceStep::advanceRescues(const sf::Time& deltaTime) {
    for (const auto& driver : drivers) driver->advanceRescue(deltaTime);
}

void RaceStep::advanceFallFades(const sf::Time& deltaTime) {
    for (const auto& driver : drivers) driver->advanceFallFade(deltaTime);
}
