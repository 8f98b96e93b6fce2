// The course's moving objects: updates, the factories that put items and effects on the course,
// and the karts' query for coins and panels under them.
#include <algorithm>

#include "audio/audio.h"
#include "entities/driver.h"
#include "entities/item.h"
#include "entities/wallobject.h"
#include "map/floorobject.h"
#include "map/map.h"

namespace {
constexpr int MATERIAL_WATER = 4;
constexpr int MATERIAL_LAVA = 5;
constexpr int FALL_MATERIAL = 2;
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

// The effect objects do not exist yet: these factories put nothing on the course for now.
void Map::addEffectBreak(Item*) {}
void Map::addEffectCoin(const Driver*, int, bool) {}
void Map::addEffectSparkles(const sf::Vector2f&) {}

void Map::addEffectDrown(const sf::Vector2f&, bool playSound) {
    if (!playSound) return;
    switch (instance.landMaterials[FALL_MATERIAL]) {
        case MATERIAL_WATER:
            Audio::play(SFX::WATER, false);
            break;
        case MATERIAL_LAVA:
            Audio::play(SFX::LAVA, false);
            break;
        default:
            Audio::play(SFX::FALL, false);
            break;
    }
}

void Map::collideWithSpecialFloorObject(const std::shared_ptr<Driver>& driver) {
    for (const auto& object : instance.specialFloorObjects) {
        if (object->collidesWith(driver)) object->interactWith(driver);
    }
}
