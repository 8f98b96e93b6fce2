/*
 * Files wall objects into a shared grid under points around their hitboxes, so that a lookup by
 * position reads one cell instead of every object. Positions are fractions of the course, 0 to 1
 * on each axis. Lookups return references into the shared instance, so a later register or reset
 * changes what a caller still holds, and the cells must be reset before an object in them is
 * destroyed.
 */
#include "entities/collisionhashmap.h"

#include "entities/wallobject.h"

#include <algorithm>

CollisionHashMap CollisionHashMap::instance;

namespace {
constexpr int AXIS_PROBE_POINTS = 4;
constexpr int ALL_PROBE_POINTS = 8;
// Offsets of the probe points in units of the collision radius: the four along the axes
// first, then the four diagonal ones.
constexpr float PROBE_OFFSETS[ALL_PROBE_POINTS][2] = {{1, 0}, {-1, 0}, {0, 1},   {0, -1},
                                                      {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

int cellCoordinate(float normalised) {
    const float scaled = normalised * CollisionHashMap::CELLS_PER_SIDE;
    // Written so that NaN, negative and too large values all land on the last cell.
    if (normalised >= 0.0f && scaled < CollisionHashMap::CELLS_PER_SIDE) {
        return static_cast<int>(scaled);
    }
    return CollisionHashMap::CELLS_PER_SIDE - 1;
}
}  // namespace

int CollisionHashMap::hash(const sf::Vector2f& position) {
    // Position (0.3, 0.5) scales to (2.4, 4.0), which is column 2, row 4 and index 2 + 8 * 4 = 34.
    return cellCoordinate(position.x) + CELLS_PER_SIDE * cellCoordinate(position.y);
}

void CollisionHashMap::insertAtProbePoints(Cells& cells, WallObject* object, int numProbePoints) {
    const float r = object->hitboxRadius;
    for (int i = 0; i < numProbePoints; i++) {
        // The centre is not probed. A radius up to half a cell, 1/16, still reaches the centre's
        // own cell, because one of the two x probes stays inside it.
        const sf::Vector2f probe(object->position.x + PROBE_OFFSETS[i][0] * r,
                                 object->position.y + PROBE_OFFSETS[i][1] * r);
        Cell& cell = cells[hash(probe)];
        if (std::find(cell.begin(), cell.end(), object) == cell.end()) cell.push_back(object);
    }
}

void CollisionHashMap::registerStatic(WallObject* object) {
    insertAtProbePoints(instance.staticCells, object, ALL_PROBE_POINTS);
}

void CollisionHashMap::registerDynamic(WallObject* object) {
    insertAtProbePoints(instance.dynamicCells, object, ALL_PROBE_POINTS);
}

void CollisionHashMap::registerKart(WallObject* kart) {
    insertAtProbePoints(instance.dynamicCells, kart, AXIS_PROBE_POINTS);
}

void CollisionHashMap::resetStatic() {
    for (auto& cell : instance.staticCells) cell.clear();
}

void CollisionHashMap::resetDynamic() {
    // clear() keeps each vector's capacity, so refilling the cells seldom allocates.
    for (auto& cell : instance.dynamicCells) cell.clear();
}

void CollisionHashMap::reset() {
    resetStatic();
    resetDynamic();
}

const CollisionHashMap::Cell& CollisionHashMap::getStaticCell(const sf::Vector2f& position) {
    return instance.staticCells[hash(position)];
}

const CollisionHashMap::Cell& CollisionHashMap::getDynamicCell(const sf::Vector2f& position) {
    return instance.dynamicCells[hash(position)];
}
