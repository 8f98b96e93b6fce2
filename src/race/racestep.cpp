/*
 * Advances a race by one fixed step, as a row of phases working on the RaceWorld, which keeps the
 * state that lasts between steps, down to the time of the next item check and the tallies. Key
 * presses act first, then the clock, the karts, the computer's item decisions, the objects, the
 * collisions, the ranking and the floor. Each phase builds on what the ones before it left, so a
 * change in their order changes how a race comes out from the same commands. runAfterFinish() is a
 * shorter sequence for the time behind the results.
 */
#include "race/racestep.h"

#include <cmath>

#include "ai/computersteering.h"
#include "ai/itemstrategy.h"
#include "shared/racemath.h"

// An integer division: 66666 microseconds, just under a fifteenth of a second.
const sf::Time RaceStep::TIME_BETWEEN_ITEM_CHECKS = sf::microseconds(1000000 / 15);

namespace {
constexpr int NOT_A_PLAYER = RaceWorld::NOT_A_PLAYER;

// The distance squared, to be compared with a squared reach, which saves the square root.
float distance2(const sf::Vector2f& a, const sf::Vector2f& b) {
    const sf::Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

// Ranking order: karts that take part first, then more laps, then fewer steps still to go to
// the line.
bool isAhead(const Driver* a, const Driver* b) {
    if (a->takesPart != b->takesPart) return a->takesPart;
    if (a->laps != b->laps) return a->laps > b->laps;
    // Strictly less: of two karts level in everything neither is ahead, which is what keeps
    // sortRanking() stable.
    return a->lastGradientPosition < b->lastGradientPosition;
}

// What a kart does this step: nothing when it cannot take a command (and the computer steering
// must then draw nothing from the game's generator), else what its driver says.
KartCommand commandFor(const Driver& kart, const RaceContext& race,
                       const KartCommand& playerCommand, bool computerDrives) {
    if (!kart.takesControls()) return KartCommand();
    switch (kart.controlType) {
        case DriverControlType::AI_GRADIENT:
            return ComputerSteering::steer(kart, race);
        case DriverControlType::PLAYER:
            return computerDrives ? ComputerSteering::steer(kart, race) : playerCommand;
        default:
            return KartCommand();
    }
}
}  // namespace

RaceStep::Input RaceStep::Input::forPlayer(const KartCommand& command) {
    Input input;
    input.players[0] = command;
    // updateDrivers() hands turnKeys to each kart that does not follow its own keys, so player 1's
    // turn keys reach the computer's karts too.
    input.turnKeys = command;
    return input;
}

RaceStep::Input RaceStep::Input::forPlayers(const KartCommand& player1,
                                            const KartCommand& player2) {
    Input input = forPlayer(player1);
    input.players[1] = player2;
    // Only the players' karts switch to their own keys; the others still get player 1's, set by
    // forPlayer().
    input.playersFollowOwnTurnKeys = true;
    return input;
}

bool RaceStep::run(RaceWorld& world, const sf::Time& deltaTime, const Input& input) {
    usePressedActions(world, input);
    // After the key presses, so that a mushroom used just now is replaced within the same step.
    refillMushrooms(world);
    advanceClock(world, deltaTime);
    updateDrivers(world, deltaTime, input);
    decideItems(world);
    updateObjects(world, deltaTime);
    // The karts and objects have moved by now. The collisions look karts up by their present
    // position, so the cells must be rebuilt first.
    rebuildDynamicCells(world);
    resolveCollisions(world);
    rankDrivers(world);
    const bool floorChanged = applyFloorChanges(world);
    advanceRescues(world, deltaTime);
    advanceFallFades(world, deltaTime);
    return floorChanged;
}

// Leaves out key presses, item decisions and collisions, and moves the objects before the karts,
// the other way round than run(). The ranking array is sorted, but the rank stored in each kart is
// not written again.
bool RaceStep::runAfterFinish(RaceWorld& world, const sf::Time& deltaTime, const Input& input) {
    advanceClock(world, deltaTime);
    updateObjects(world, deltaTime);
    updateDrivers(world, deltaTime, input);
    sortRanking(world.getRanking(), world.getContext().laps);
    return applyFloorChanges(world);
}

// ---------------------------------------------------------------------------------------------
// The phases

// The players pressed their item and drift keys since the last step: those act before the step,
// where the keys were pressed.
void RaceStep::usePressedActions(RaceWorld& world, const Input& input) {
    const DriverArray& drivers = world.getDrivers();
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const int n = world.playerNumberOf(i);
        if (n == NOT_A_PLAYER || input.computerDrives[static_cast<std::size_t>(n)]) continue;
        const auto player = static_cast<std::size_t>(n);
        const KartCommand& command = input.players[player];
        // With both keys pressed in one step the front use comes first, and the back one works
        // with whatever the kart then holds.
        if (command.wasPressed(KartCommand::ITEM_FRONT)) usePlayerItem(world, player, true);
        if (command.wasPressed(KartCommand::ITEM_BACK)) usePlayerItem(world, player, false);
        drivers[i]->hopOnPress(command);
    }
}

void RaceStep::advanceClock(RaceWorld& world, const sf::Time& deltaTime) {
    world.getContext().now += deltaTime;
    world.countStep();
}

void RaceStep::updateDrivers(RaceWorld& world, const sf::Time& deltaTime, const Input& input) {
    const DriverArray& drivers = world.getDrivers();
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const int n = world.playerNumberOf(i);
        const KartCommand playerCommand =
            n == NOT_A_PLAYER ? KartCommand() : input.players[static_cast<std::size_t>(n)];
        // A player's kart the computer drives runs as a computer-steered player's kart does.
        const bool computer =
            n != NOT_A_PLAYER && input.computerDrives[static_cast<std::size_t>(n)];
        if (drivers[i]->takesPart) {
            const bool ownKeys = input.playersFollowOwnTurnKeys && n != NOT_A_PLAYER;
            stepKart(*drivers[i], world.getContext(), playerCommand,
                     ownKeys ? playerCommand : input.turnKeys, deltaTime, computer);
        }
    }
}

void RaceStep::stepKart(Driver& kart, const RaceContext& race, const KartCommand& playerCommand,
                        const KartCommand& turnKeys, const sf::Time& deltaTime,
                        bool computerDrives) {
    // The control type decides here, not the player number: a player's kart handed over to the
    // computer steering no longer hears the rescue key.
    if (kart.controlType == DriverControlType::PLAYER) kart.holdRescueKey(playerCommand, deltaTime);
    kart.beginStep(turnKeys);
    // The command is worked out after beginStep(), so the computer steering sees the kart as
    // beginStep() left it.
    kart.drive(commandFor(kart, race, playerCommand, computerDrives), turnKeys, deltaTime);
}

void RaceStep::decideItems(RaceWorld& world) {
    const sf::Time now = world.getContext().now;
    // The next check is counted from the step that made this one, so checks fall on whole steps.
    // With steps of 20 ms, a check at 20 ms sets the next time to 86.666 ms; 40, 60 and 80 are not
    // past it, and 100 is.
    if (now <= world.nextItemCheck) return;
    world.nextItemCheck = now + TIME_BETWEEN_ITEM_CHECKS;
    const DriverArray& drivers = world.getDrivers();
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const std::shared_ptr<Driver>& driver = drivers[i];
        // The players use their items themselves.
        if (world.playerNumberOf(i) != NOT_A_PLAYER || driver->powerUp == PowerUps::NONE) continue;
        countItemUse(world, i,
                     ItemStrategy::decideAndUse(driver, world.getRanking(),
                                                driver->itemProbModifier));
    }
}

void RaceStep::restartItems(RaceWorld& world) {
    // Has to go back together with the clock: with a time left over from a longer race, the
    // computer's karts would use no item until the new clock had passed it.
    world.nextItemCheck = sf::Time::Zero;
    world.tallies.fill(KartTally());
}

void RaceStep::giveTimeTrialItems(RaceWorld& world, int mushrooms) {
    world.getContext().questionPanels = false;
    world.deactivateQuestionPanels();
    const DriverArray& drivers = world.getDrivers();
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const int n = world.playerNumberOf(i);
        // With no mushrooms to give, the question panels are still switched off above.
        if (n == NOT_A_PLAYER || mushrooms <= 0) continue;
        drivers[i]->pickUpPowerUp(PowerUps::MUSHROOM);
        // One is already in the kart's hands: of 3 mushrooms, 2 stay spare for refillMushrooms()
        // to hand out.
        world.spareMushrooms[static_cast<std::size_t>(n)] = mushrooms - 1;
    }
}

void RaceStep::refillMushrooms(RaceWorld& world) {
    const DriverArray& drivers = world.getDrivers();
    for (std::size_t i = 0; i < drivers.size(); i++) {
        const int n = world.playerNumberOf(i);
        if (n == NOT_A_PLAYER) continue;
        int& spare = world.spareMushrooms[static_cast<std::size_t>(n)];
        // Only an empty slot is filled, so a spare never replaces an item still held.
        if (spare > 0 && drivers[i]->powerUp == PowerUps::NONE) {
            drivers[i]->pickUpPowerUp(PowerUps::MUSHROOM);
            spare--;
        }
    }
}

void RaceStep::usePlayerItem(RaceWorld& world, std::size_t player, bool front) {
    const DriverArray& drivers = world.getDrivers();
    for (std::size_t i = 0; i < drivers.size(); i++) {
        if (world.playerNumberOf(i) != static_cast<int>(player)) continue;
        const std::shared_ptr<Driver>& kart = drivers[i];
        // The key press is lost, not kept for later, and the kart keeps its item.
        if (!kart->canDrive()) return;
        const PowerUps held = kart->powerUp;
        Item::useItem(kart, world.getRanking(), front, false);
        // A use counts only if it changed what the kart holds, so the item is noted before
        // useItem() and compared afterwards.
        if (held != kart->powerUp) countItemUse(world, i, held);
        return;
    }
}

void RaceStep::countItemUse(RaceWorld& world, std::size_t index, PowerUps used) {
    const int kind = static_cast<int>(used);
    // Keeps the index within itemsUsed: 0, negative numbers and anything from NUM_POWER_UPS on are
    // not tallied.
    if (kind > 0 && kind < NUM_POWER_UPS) world.tallies[index].itemsUsed[kind]++;
}

void RaceStep::updateObjects(RaceWorld& world, const sf::Time& deltaTime) {
    world.updateObjects(deltaTime);
}

void RaceStep::rebuildDynamicCells(RaceWorld& world) { world.rebuildDynamicCells(); }

void RaceStep::resolveCollisions(RaceWorld& world) {
    const DriverArray& drivers = world.getDrivers();
    // Karts are resolved one after another in the order of the array, each with its result applied
    // before the next one's turn, so this order is part of the outcome.
    for (std::size_t i = 0; i < drivers.size(); i++) {
        if (drivers[i]->takesPart) resolveCollisionsOf(world, *drivers[i], world.tallies[i]);
    }
}

void RaceStep::resolveCollisionsOf(RaceWorld& world, Driver& driver, KartTally& tally) {
    const sf::Vector2f velocity = RaceMath::heading(driver.posAngle) * driver.speedForward;
    const float weight = driver.vehicle->weight;
    const bool immune = driver.isImmune();
    const CollisionHashMap& cells = world.getCells();
    CollisionData collision;
    // Karts and items first; the course's wall objects only when none of them answered. A kart
    // exactly touching a moving object collides, one exactly touching a wall object does not.
    for (WallObject* object : cells.getDynamicCell(driver.position)) {
        // The kart is in its own cell too, at distance 0, and would otherwise collide with itself.
        if (object == &driver) continue;
        const float d2 = distance2(driver.position, object->position);
        const float reach = driver.hitboxRadius + object->hitboxRadius;
        // With radii of 3 and 2 the squared distance may be up to 25. An object within reach can
        // still decline by returning false, and the search then goes on.
        if (d2 <= reach * reach &&
            object->solveCollision(collision, velocity, driver.position, weight, driver.height,
                                   immune, d2)) {
            applyCollision(world, driver, tally, collision);
            // The first object that answers ends the search: a kart has at most one collision of
            // its own a step.
            return;
        }
    }
    for (WallObject* object : cells.getStaticCell(driver.position)) {
        const float d2 = distance2(driver.position, object->position);
        const float reach = driver.hitboxRadius + object->hitboxRadius;
        if (d2 < reach * reach &&
            object->solveCollision(collision, velocity, driver.position, weight, driver.height,
                                   immune, d2)) {
            applyCollision(world, driver, tally, collision);
            return;
        }
    }
}

void RaceStep::applyCollision(RaceWorld& world, Driver& driver, KartTally& tally,
                              const CollisionData& collision) {
    driver.collisionMomentum = collision.momentum;
    driver.speedForward *= collision.speedFactor;
    driver.speedTurn *= collision.speedFactor;
    switch (collision.type) {
        case CollisionType::HIT:
            // Asked before applyHit(), so the tally goes by the kart's state at the moment of the
            // hit.
            if (!driver.isImmune()) tally.hitsTaken++;
            driver.applyHit();
            break;
        case CollisionType::SMASH:
            driver.applySmash();
            break;
        default:
            // Every type other than HIT and SMASH ends here. An immune kart keeps its coin, but
            // the bump is still raised and sparkles.
            if (!driver.isImmune()) driver.addCoin(-1);
            // speedForward has already been scaled above, so a speedFactor of 0 gives a 0 here.
            driver.raise(KartEvent::Type::BUMPED,
                         driver.canDrive() && driver.speedForward != 0.0f ? 1 : 0);
            world.addEffectSparkles(driver.position);
            break;
    }
}

// Expects last step's order in positions. With 5 race laps and karts on laps 6, 6, 5, 4, 5, the
// first two stay put; the last kart passes the one on 4, and the other on 5 only if it has the
// lower lastGradientPosition.
void RaceStep::sortRanking(RaceRankingArray& positions, int raceLaps) {
    // Finished karts at the head keep the order in which they finished.
    std::size_t first = 0;
    while (first < positions.size() && positions[first]->laps > raceLaps) first++;
    // A stable insertion sort: karts level on laps and position keep last step's order.
    for (std::size_t i = first + 1; i < positions.size(); i++) {
        Driver* moving = positions[i];
        std::size_t j = i;
        // Stopping at `first` keeps finished karts in place, even if one behind them has driven on
        // to more laps.
        while (j > first && isAhead(moving, positions[j - 1])) {
            positions[j] = positions[j - 1];
            j--;
        }
        positions[j] = moving;
    }
}

void RaceStep::rankDrivers(RaceWorld& world) {
    RaceRankingArray& positions = world.getRanking();
    sortRanking(positions, world.getContext().laps);
    // Ranks count from 0: the leader has rank 0.
    for (std::size_t k = 0; k < positions.size(); k++) positions[k]->rank = static_cast<int>(k);
}

bool RaceStep::applyFloorChanges(RaceWorld& world) { return world.applyFloorChanges(); }

void RaceStep::advanceRescues(RaceWorld& world, const sf::Time& deltaTime) {
    // Karts that sit the race out are included here, unlike in updateDrivers() and
    // resolveCollisions().
    for (const auto& driver : world.getDrivers()) driver->advanceRescue(deltaTime);
}

void RaceStep::advanceFallFades(RaceWorld& world, const sf::Time& deltaTime) {
    for (const auto& driver : world.getDrivers()) driver->advanceFallFade(deltaTime);
}
