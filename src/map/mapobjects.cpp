// The course's moving objects: updates, the factories that put items and effects on the course,
// and the karts' query for coins and panels under them.
#include <algorithm>

#include "entities/driver.h"
#include "entities/effectbreak.h"
#include "entities/effectcoin.h"
#include "entities/effectdrown.h"
#include "entities/effectsparkles.h"
#include "entities/item.h"
#include "entities/wallobject.h"
#include "map/floorobject.h"
#include "map/map.h"

namespace {
constexpr int MATERIAL_WATER = 4;
constexpr int MATERIAL_LAVA = 5;
constexpr int FALL_MATERIAL = 2;
// Coins gained hop onto the kart one after the other; lost ones fly off faster.
const sf::Time GAINED_COIN_DELAY = sf::seconds(0.3f);
const sf::Time LOST_COIN_DELAY = sf::seconds(0.1f);
}  // namespace

void Map::updateObjects(const sf::Time& deltaTime) {
    for (const auto& wallObject : instance.wallObjects) wallObject->update(deltaTime);
    for (const auto& item : instance.itemObjects) {
        if (item) item->update(deltaTime);
    }
    auto& items = instance.itemObjects;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const std::shared_ptr<Item>& item) { return !item || item->used; }),
                items.end());
}

void Map::addItem(const std::shared_ptr<Item>& item) { instance.itemObjects.push_back(item); }

void Map::addEffectBreak(Item* item) { addItem(std::make_shared<EffectBreak>(item)); }

void Map::addEffectCoin(const Driver* driver, int count, bool gained) {
    const sf::Time delay = gained ? GAINED_COIN_DELAY : LOST_COIN_DELAY;
    for (int k = 0; k < count; k++) {
        addItem(std::make_shared<EffectCoin>(driver, delay * static_cast<float>(k), gained));
    }
}

void Map::addEffectSparkles(const sf::Vector2f& position) {
    addItem(std::make_shared<EffectSparkles>(position));
}

Map::FallMaterial Map::getFallMaterial() {
    switch (instance.landMaterials[FALL_MATERIAL]) {
        case MATERIAL_WATER:
            return FallMaterial::WATER;
        case MATERIAL_LAVA:
            return FallMaterial::LAVA;
        default:
            return FallMaterial::VOID;
    }
}

// Water splashes, lava splashes tinted red; a fall into the void leaves nothing to see.
void Map::addEffectDrown(const sf::Vector2f& position) {
    switch (getFallMaterial()) {
        case FallMaterial::WATER:
            addItem(std::make_shared<EffectDrown>(position, sf::Color::White));
            break;
        case FallMaterial::LAVA:
            addItem(std::make_shared<EffectDrown>(position, sf::Color::Red));
            break;
        case FallMaterial::VOID:
            break;
    }
}

void Map::collideWithSpecialFloorObject(const std::shared_ptr<Driver>& driver) {
    for (const auto& object : instance.specialFloorObjects) {
        if (object->collidesWith(driver)) object->interactWith(driver);
    }
}
