/*
 * Files an object in the cells under points around it, so a lookup by position reads one short
 * list. Static and dynamic cells share the insertion and are emptied separately.
 */
#include "entities/collisionhashmap.h"

#include "entities/wallobject.h"

#include <algorithm>

namespace {
constexpr int AXIS_PROBE_POINTS = 4;
constexpr int ALL_PROBE_POINTS = 8;
// Offsets of the probe points in units of the collision radius: the four along the axes
// first, then the four diagonal ones.
constexpr float PROBE_OFFSETS[ALL_PROBE_POINTS][2] = {{1, 0}, {-1, 0}, {0, 1},   {0, -1},
                                                      {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

}  // namespace

void CollisionHashMap::insertAtProbePoints(Cells& cells, WallObject* object, int numProbePoints) {
    const float r = object->hitboxRadius;
    for (int i = 0; i < numProbePoints; i++) {
        // An object at x 0.12 with radius 0.01 probes 0.13 and 0.11, which hash to columns 1 and
        // 0, so it is found on both sides of the border at 0.125.
        const sf::Vector2f probe(object->position.x + PROBE_OFFSETS[i][0] * r,
                                 object->position.y + PROBE_OFFSETS[i][1] * r);
        Cell& cell = cells[hash(probe)];
        // Probes of a small object often share a cell; the search keeps its first entry and place
        // in the order.
        if (std::find(cell.begin(), cell.end(), object) == cell.end()) cell.push_back(object);
    }
}

void CollisionHashMap::registerStatic(WallObject* object) {
    insertAtProbePoints(staticCells, object, ALL_PROBE_POINTS);
}

void CollisionHashMap::registerDynamic(WallObject* object) {
    insertAtProbePoints(dynamicCells, object, ALL_PROBE_POINTS);
}

void CollisionHashMap::registerKart(WallObject* kart) {
    insertAtProbePoints(dynamicCells, kart, AXIS_PROBE_POINTS);
}

void CollisionHashMap::resetStatic() {
    for (auto& cell : staticCells) cell.clear();
}

void CollisionHashMap::resetDynamic() {
    for (auto& cell : dynamicCells) cell.clear();
}

void CollisionHashMap::reset() {
    resetStatic();
    resetDynamic();
}
