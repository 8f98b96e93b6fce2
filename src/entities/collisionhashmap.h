#pragma once

#include <SFML/System/Vector2.hpp>
#include <array>
#include <vector>

class WallObject;

// The course split into 8 x 8 cells, each holding the objects that overlap it: static cells
// for the course's own wall objects (filled once per course load), dynamic cells for items
// and karts (refilled every fixed update). The cells do not own their objects.
//
// A cell lists its objects in the order they were registered, each once. The first object of
// a cell that answers a kart decides its collision, so this order is part of the race: kept
// by memory address, as a set of pointers would, the same race came out differently depending
// on what the program had allocated before it.
//
// Each race keeps its own (in its world): its static cells point at that race's wall objects,
// its dynamic cells at its items and karts.
class CollisionHashMap {
   public:
    static constexpr int CELLS_PER_SIDE = 8;
    static constexpr int NUM_CELLS = CELLS_PER_SIDE * CELLS_PER_SIDE;
    using Cell = std::vector<WallObject*>;
    using Cells = std::array<Cell, NUM_CELLS>;

    Cells staticCells;
    Cells dynamicCells;

    // Cell index col + 8 * row; anything at 1 or beyond, or below 0, falls into the last
    // column or row.
    static int hash(const sf::Vector2f& position) {
        return cellCoordinate(position.x) + CELLS_PER_SIDE * cellCoordinate(position.y);
    }

    // Course wall objects and items: at eight probe points around the object.
    void registerStatic(WallObject* object);
    void registerDynamic(WallObject* object);
    // Karts: at the four probe points along the axes, in the dynamic cells.
    void registerKart(WallObject* kart);

    void resetStatic();
    void resetDynamic();
    void reset();

    const Cell& getStaticCell(const sf::Vector2f& position) const {
        return staticCells[hash(position)];
    }
    const Cell& getDynamicCell(const sf::Vector2f& position) const {
        return dynamicCells[hash(position)];
    }

   private:
    static int cellCoordinate(float normalised) {
        const float scaled = normalised * CELLS_PER_SIDE;
        // Written so that NaN, negative and too large values all land on the last cell.
        if (normalised >= 0.0f && scaled < CELLS_PER_SIDE) return static_cast<int>(scaled);
        return CELLS_PER_SIDE - 1;
    }
    static void insertAtProbePoints(Cells& cells, WallObject* object, int numProbePoints);
};
