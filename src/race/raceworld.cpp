#include "race/raceworld.h"

#include <algorithm>

#include "entities/effectbreak.h"
#include "entities/effectcoin.h"
#include "entities/effectdrown.h"
#include "entities/effectsparkles.h"
#include "map/questionpanel.h"

namespace {
// Coins gained hop onto the kart one after the other; lost ones fly off faster.
const sf::Time GAINED_COIN_DELAY = sf::seconds(0.3f);
const sf::Time LOST_COIN_DELAY = sf::seconds(0.1f);
}  // namespace

RaceWorld::RaceWorld(std::shared_ptr<const Circuit> circuit, const DriverArray& drivers,
                     RaceRankingArray& ranking,
                     const std::vector<std::shared_ptr<Driver>>& players, CCOption ccOption,
                     int laps, std::uint32_t randomState)
    : circuit(std::move(circuit)),
      drivers(drivers),
      ranking(ranking),
      random(randomState),
      lands(this->circuit->getLands()) {
    context.ccOption = ccOption;
    context.laps = laps;
    playerNumbers.fill(NOT_A_PLAYER);
    for (std::size_t n = 0; n < players.size() && n < RaceContext::MAX_PLAYERS; n++) {
        context.players.push_back(players[n].get());
        for (std::size_t i = 0; i < drivers.size(); i++) {
            if (drivers[i] && drivers[i] == players[n]) playerNumbers[i] = static_cast<int>(n);
        }
    }
    for (const auto& driver : drivers) {
        if (!driver) continue;
        driver->race = &context;
        driver->world = this;
    }
    floorObjects = this->circuit->makeFloorObjects();
    for (std::size_t k = 0; k < floorObjects.size(); k++) {
        floorObjects[k]->changes = &floorChanges;
        if (this->circuit->isSpecialFloorObject(k)) specialFloorObjects.push_back(floorObjects[k].get());
    }
    findSpecialCells();
    wallObjects = this->circuit->makeWallObjects();
    for (const auto& object : wallObjects) {
        object->world = this;
        cells.registerStatic(object.get());
    }
}

RaceWorld::~RaceWorld() {
    for (const auto& driver : drivers) {
        if (driver && driver->world == this) {
            driver->race = nullptr;
            driver->world = nullptr;
        }
    }
}

int RaceWorld::indexOf(const Driver* kart) const {
    if (!kart) return -1;
    for (std::size_t i = 0; i < drivers.size(); i++) {
        if (drivers[i].get() == kart) return static_cast<int>(i);
    }
    return -1;
}

Driver* RaceWorld::kartAt(int index) const {
    if (index < 0 || index >= static_cast<int>(drivers.size())) return nullptr;
    return drivers[static_cast<std::size_t>(index)].get();
}

// Every state a coin or panel can be in, so that a restore brings back the land whichever state
// it has to come back from.
void RaceWorld::findSpecialCells() {
    for (FloorObject* object : specialFloorObjects) {
        const FloorObjectState now = object->state;
        for (const FloorObjectState state : {FloorObjectState::ACTIVE, FloorObjectState::INACTIVE}) {
            object->state = state;
            object->addCoveredCells(specialCells);
        }
        object->state = now;
    }
    std::sort(specialCells.begin(), specialCells.end());
    specialCells.erase(std::unique(specialCells.begin(), specialCells.end()), specialCells.end());
}

std::vector<KartEvent> RaceWorld::takeEvents() {
    // A copy, so that the race keeps the room it made for them.
    std::vector<KartEvent> taken = context.events;
    context.events.clear();
    return taken;
}

// ---------------------------------------------------------------------------------------------
// Floor objects

void RaceWorld::collideWithSpecialFloorObject(Driver& kart) {
    // The floor objects keep no ownership of the kart: a handle that deletes nothing.
    const std::shared_ptr<Driver> handle(&kart, [](Driver*) {});
    for (FloorObject* object : specialFloorObjects) {
        if (object->collidesWith(handle)) object->interactWith(handle);
    }
}

void RaceWorld::reactivateQuestionPanels() {
    for (FloorObject* object : specialFloorObjects) {
        if (dynamic_cast<QuestionPanel*>(object)) object->setState(FloorObjectState::ACTIVE);
    }
}

void RaceWorld::deactivateQuestionPanels() {
    for (FloorObject* object : specialFloorObjects) {
        if (dynamic_cast<QuestionPanel*>(object)) object->setState(FloorObjectState::INACTIVE);
    }
}

void RaceWorld::letRefillPanels(int kart) {
    panelRefiller = kart;
    refillerLaps = 0;
}

void RaceWorld::refillPanelsOnNewLap() {
    const Driver* refiller = kartAt(panelRefiller);
    if (!refiller || refiller->maxLapSoFar <= refillerLaps) return;
    refillerLaps = refiller->maxLapSoFar;
    if (refiller->laps <= context.laps) reactivateQuestionPanels();
}

// ---------------------------------------------------------------------------------------------
// Items and effects

void RaceWorld::addWallObject(const std::shared_ptr<WallObject>& object) {
    object->world = this;
    wallObjects.push_back(object);
    cells.registerStatic(object.get());
}

void RaceWorld::addItem(const std::shared_ptr<Item>& item) {
    // An empty place is kept until the next update drops it, as a finished item would be.
    if (item) item->world = this;
    items.push_back(item);
}

void RaceWorld::addEffectBreak(Item* item) { addItem(std::make_shared<EffectBreak>(item)); }

void RaceWorld::addEffectCoin(const Driver* driver, int count, bool gained) {
    const sf::Time delay = gained ? GAINED_COIN_DELAY : LOST_COIN_DELAY;
    for (int k = 0; k < count; k++) {
        addItem(std::make_shared<EffectCoin>(driver, delay * static_cast<float>(k), gained));
    }
}

void RaceWorld::addEffectSparkles(const sf::Vector2f& position) {
    addItem(std::make_shared<EffectSparkles>(position));
}

// Water splashes, lava splashes tinted red; a fall into the void leaves nothing to see.
void RaceWorld::addEffectDrown(const sf::Vector2f& position) {
    switch (circuit->getFallMaterial()) {
        case Map::FallMaterial::WATER:
            addItem(std::make_shared<EffectDrown>(position, sf::Color::White));
            break;
        case Map::FallMaterial::LAVA:
            addItem(std::make_shared<EffectDrown>(position, sf::Color::Red));
            break;
        case Map::FallMaterial::VOID:
            break;
    }
}

void RaceWorld::updateObjects(const sf::Time& deltaTime) {
    for (const auto& wallObject : wallObjects) wallObject->update(deltaTime);
    // An item's update may put another on the course (a shell breaking): the new one waits for
    // the next step. (The list may grow, and move, under the loop: it is indexed, never
    // iterated.)
    const std::size_t onCourse = items.size();
    for (std::size_t k = 0; k < onCourse; k++) {
        if (items[k]) items[k]->update(deltaTime);
    }
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const std::shared_ptr<Item>& item) { return !item || item->used; }),
                items.end());
}

// ---------------------------------------------------------------------------------------------
// Collision cells

void RaceWorld::clearCells() {
    cells.reset();
    wallCellsCleared = true;
}

void RaceWorld::rebuildDynamicCells() {
    cells.resetDynamic();
    for (const auto& item : items) {
        if (item) cells.registerDynamic(item.get());
    }
    for (const auto& driver : drivers) {
        if (driver && driver->takesPart) cells.registerKart(driver.get());
    }
}
