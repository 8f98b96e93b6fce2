#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <string>

#include "map/map.h"

// The guidance field of the computer drivers. Two fields are grown backwards from the finish
// line over the land grid: the gradient (cheapest cost of driving to the line, walls and
// off-road made expensive) and the position (steps of that cheapest path, the distance still
// to go). Computer drivers step to the cheapest neighbour; lap counting and the ranking read
// the position. Both fields are cached in "gradient.txt" and "position.txt" so that later
// loads skip the build, in the folder PlayerFolders names for the circuit: the circuit folder
// itself when the game runs from its own folder, the player's cache folder when it is installed.
//
// One value per circuit, kept by the circuit (which any number of races share, read-only): a
// field is built or read once, then only read.
class AIGradientDescent {
public:
    using Matrix = std::array<std::array<int, Map::LAND_GRID_SIZE>, Map::LAND_GRID_SIZE>;

    // Gradient value of walls and of the grid border (never entered).
    static constexpr int WALL = -1;
    // Gradient value of cells the propagation never reached.
    static constexpr int UNREACHED = -2;
    // Position value where none exists.
    static constexpr int NO_POSITION = -1;
    // Position jump, below the largest value of a lap, that counts as crossing the line.
    static constexpr int LAP_CHECK_MARGIN = 10;
    // One land cell in normalised course units (1 / 128).
    static constexpr float CELL_SIZE = 0.0078125f;

    Matrix gradientMatrix{};
    Matrix positionMatrix{};
    static const std::array<sf::Vector2i, 8> eightNeighbours;
    // The largest position value of a lap (the cell just beyond the finish line), and the jump
    // of position value that counts as crossing the line; NO_POSITION before a field is made.
    int maxPosition = NO_POSITION;
    int lapCheck = NO_POSITION - LAP_CHECK_MARGIN;

    // Pace control of the computer drivers, indexed by engine class (50, 100, 150 cc).
    static const std::array<int, 3> MAX_DISTANCE_AHEAD;
    static const std::array<int, 3> MAX_DISTANCE_BEHIND;
    static const std::array<float, 3> MIN_PROB_AHEAD;
    static const std::array<float, 3> MIN_PROB_BEHIND;

    // Builds the fields of the circuit in folder from its land grid and finish line, or reads
    // them from the folder's cache when both cache files are there and well formed. A fresh
    // build is written to the cache; a folder that cannot be written to only loses the cache.
    void updateGradient(const Map::LandGrid& lands, const sf::FloatRect& goal,
                        const std::string& folder);

    // Builds the fields in memory only (no cache involved).
    void buildGradient(const Map::LandGrid& lands, const sf::FloatRect& goal);

    // Reads both cache files of folder; false (fields untouched) unless both parse completely.
    bool readCache(const std::string& folder);
    // Writes both cache files of folder; false when they could not be written.
    bool writeCache(const std::string& folder) const;

    // Cost of entering a cell of the given land.
    static int weightLand(MapLand land);

    // Position value of column x, row y (each clamped to the grid).
    int getPositionValue(unsigned int x, unsigned int y) const {
        const unsigned int last = Map::LAND_GRID_SIZE - 1;
        return positionMatrix[y < last ? y : last][x < last ? x : last];
    }
    // Position value of the cell of a normalised course position.
    int getPositionValue(const sf::Vector2f& position) const;

    // The step, one cell per axis, a computer driver at position should take.
    sf::Vector2f getNextDirection(const sf::Vector2f& position) const;
};
