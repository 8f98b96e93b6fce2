#include "ai/gradientdescent.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <vector>

#include "shared/atomicfile.h"
#include "shared/regularfile.h"
#include "shared/messagetext.h"

const std::array<sf::Vector2i, 8> AIGradientDescent::eightNeighbours = {
    sf::Vector2i(0, -1), sf::Vector2i(-1, 0), sf::Vector2i(0, 1),  sf::Vector2i(1, 0),
    sf::Vector2i(1, -1), sf::Vector2i(1, 1),  sf::Vector2i(-1, 1), sf::Vector2i(-1, -1)};

const std::array<int, 3> AIGradientDescent::MAX_DISTANCE_AHEAD = {100, 200, 300};
const std::array<int, 3> AIGradientDescent::MAX_DISTANCE_BEHIND = {100, 100, 75};
const std::array<float, 3> AIGradientDescent::MIN_PROB_AHEAD = {0.45f, 0.45f, 0.45f};
const std::array<float, 3> AIGradientDescent::MIN_PROB_BEHIND = {0.6f, 0.7f, 0.75f};

namespace {

constexpr int GRID_SIZE = Map::LAND_GRID_SIZE;
constexpr int LAST_CELL = GRID_SIZE - 1;

// Penalty of walls, the border, slow and outer ground; halved on each of the next rings.
constexpr int WALL_PENALTY = 4096;
constexpr int PENALTY_RINGS = 3;

// A link cell hands its cost to the cells this many columns to its left.
constexpr int GRADIENT_LINK_SHIFT = 13;

constexpr std::array<int, 11> LAND_WEIGHTS = {
    10,      // TRACK
    500000,  // BLOCK
    100,     // SLOW
    500000,  // OUTER
    50,      // RAMP
    100,     // OIL_SLICK
    50,      // RAMP_HORIZONTAL
    50,      // RAMP_VERTICAL
    1,       // ZIPPER
    1,       // SPECIAL
    10       // GRADIENT_LINK
};

const char* const GRADIENT_FILE = "/gradient.txt";
const char* const POSITION_FILE = "/position.txt";

using Matrix = AIGradientDescent::Matrix;

bool insideGrid(int row, int column) {
    return row >= 0 && row < GRID_SIZE && column >= 0 && column < GRID_SIZE;
}

bool onBorder(int row, int column) {
    return row == 0 || column == 0 || row == LAST_CELL || column == LAST_CELL;
}

// Penalty for being close to walls and off-road ground (rings of 4096, 2048, 1024, 512).
Matrix wallPenalties(const Map::LandGrid& lands, Matrix& gradient) {
    Matrix penalty{};
    std::vector<sf::Vector2i> ring;
    for (int row = 0; row < GRID_SIZE; row++) {
        for (int column = 0; column < GRID_SIZE; column++) {
            const MapLand land = lands[row][column];
            const bool wall = onBorder(row, column) || land == MapLand::BLOCK;
            if (wall) gradient[row][column] = AIGradientDescent::WALL;
            if (wall || land == MapLand::SLOW || land == MapLand::OUTER) {
                penalty[row][column] = WALL_PENALTY;
                ring.emplace_back(column, row);
            }
        }
    }
    int value = WALL_PENALTY;
    for (int pass = 0; pass < PENALTY_RINGS; pass++) {
        value /= 2;
        std::vector<sf::Vector2i> nextRing;
        for (const sf::Vector2i& cell : ring) {
            for (const sf::Vector2i& step : AIGradientDescent::eightNeighbours) {
                const int row = cell.y + step.y, column = cell.x + step.x;
                if (insideGrid(row, column) && penalty[row][column] == 0) {
                    penalty[row][column] = value;
                    nextRing.emplace_back(column, row);
                }
            }
        }
        ring.swap(nextRing);
    }
    return penalty;
}

struct FrontierEntry {
    int position;
    std::int64_t cost;
    int row;
    int column;
};

// Costs are summed in 64 bits and stored saturated, so a pathological grid cannot overflow.
int saturate(std::int64_t cost) { return static_cast<int>(std::min<std::int64_t>(cost, INT_MAX)); }

// The next wave of the propagation. A cell already queued is updated in place (it keeps its
// place in the order); the index of each cell's entry replaces a search through the list.
class Frontier {
public:
    Frontier() { clearIndex(); }

    void put(const FrontierEntry& entry) {
        int& slot = index[entry.row][entry.column];
        if (slot >= 0) {
            entries[slot] = entry;
        } else {
            slot = static_cast<int>(entries.size());
            entries.push_back(entry);
        }
    }

    // Hands the queued entries over and starts an empty wave.
    std::vector<FrontierEntry> take() {
        for (const FrontierEntry& entry : entries) index[entry.row][entry.column] = -1;
        std::vector<FrontierEntry> wave;
        wave.swap(entries);
        return wave;
    }

    bool empty() const { return entries.empty(); }

private:
    void clearIndex() {
        for (auto& row : index) row.fill(-1);
    }

    std::vector<FrontierEntry> entries;
    std::array<std::array<int, GRID_SIZE>, GRID_SIZE> index;
};

struct GoalCells {
    int top, height, left, width;
};

GoalCells goalCells(const sf::FloatRect& goal) {
    const float cells = static_cast<float>(GRID_SIZE);
    return {static_cast<int>(goal.top * cells), static_cast<int>(goal.height * cells),
            static_cast<int>(goal.left * cells), static_cast<int>(goal.width * cells)};
}

// Zeroes the line band, seeds the row below it and returns the reference cell of the row just
// beyond it (the rightmost road cell there), or (-1, -1) when there is none.
sf::Vector2i seedLine(const Map::LandGrid& lands, const sf::FloatRect& goal, const Matrix& penalty,
                      Matrix& gradient, Matrix& position, Frontier& frontier) {
    const GoalCells line = goalCells(goal);
    sf::Vector2i reference(-1, -1);
    if (line.height < 1) return reference;
    for (int row = line.top + 1; row <= line.top + line.height; row++) {
        for (int column = line.left; column < line.left + line.width; column++) {
            if (insideGrid(row - 1, column)) {
                gradient[row - 1][column] = 0;
                position[row - 1][column] = 0;
            }
            if (insideGrid(row, column) && lands[row][column] == MapLand::TRACK) {
                const int cost = penalty[row][column] + AIGradientDescent::weightLand(MapLand::TRACK);
                gradient[row][column] = cost;
                position[row][column] = 1;
                frontier.put({1, cost, row, column});
            }
        }
    }
    // The row just beyond the band, whatever the band's height: the largest value of a lap.
    const int beyond = line.top - 1;
    for (int column = line.left; column < line.left + line.width; column++) {
        if (insideGrid(beyond, column) && lands[beyond][column] == MapLand::TRACK) {
            reference = sf::Vector2i(column, beyond);
        }
    }
    return reference;
}

using CostMatrix = std::array<std::array<std::int64_t, GRID_SIZE>, GRID_SIZE>;

// The cost of entering each cell: its land's weight plus its wall penalty. Worked out once per
// cell, so an invalid land is reported once rather than every time the wave reaches it.
CostMatrix entryCosts(const Map::LandGrid& lands, const Matrix& penalty) {
    CostMatrix costs;
    for (int row = 0; row < GRID_SIZE; row++) {
        for (int column = 0; column < GRID_SIZE; column++) {
            costs[row][column] =
                AIGradientDescent::weightLand(lands[row][column]) + penalty[row][column];
        }
    }
    return costs;
}

void propagate(const Map::LandGrid& lands, const Matrix& penalty, Matrix& gradient,
               Matrix& position, Frontier& frontier) {
    const CostMatrix costs = entryCosts(lands, penalty);
    while (!frontier.empty()) {
        for (const FrontierEntry& entry : frontier.take()) {
            const int column =
                lands[entry.row][entry.column] == MapLand::GRADIENT_LINK
                    ? entry.column - GRADIENT_LINK_SHIFT
                    : entry.column;
            for (const sf::Vector2i& step : AIGradientDescent::eightNeighbours) {
                const int row = entry.row + step.y, next = column + step.x;
                if (!insideGrid(row, next)) continue;
                int& current = gradient[row][next];
                if (current == AIGradientDescent::WALL || current == 0) continue;
                const std::int64_t cost = entry.cost + costs[row][next];
                if (current == AIGradientDescent::UNREACHED || cost < current) {
                    current = saturate(cost);
                    position[row][next] = entry.position + 1;
                    frontier.put({entry.position + 1, cost, row, next});
                }
            }
        }
    }
}

void writeMatrix(std::ostream& out, const Matrix& matrix) {
    for (const auto& row : matrix) {
        for (const int value : row) out << value << ' ';
        out << '\n';
    }
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads the decimal integer that starts after any white space at `next` (which must end before
// `end`) and moves `next` past it; false when there is none or it does not fit an int.
bool readInteger(const char*& next, const char* end, int& value) {
    while (next != end && isSpace(*next)) ++next;
    if (next == end) return false;
    char* after = nullptr;
    errno = 0;
    const long read = std::strtol(next, &after, 10);
    if (after == next || errno == ERANGE || read < INT_MIN || read > INT_MAX) return false;
    value = static_cast<int>(read);
    next = after;
    return true;
}

// Reads exactly GRID_SIZE lines of GRID_SIZE integers each, and nothing else on them. Parsed in
// place: the cache is read at every race start.
bool readMatrix(std::istream& in, Matrix& matrix) {
    std::string line;
    for (auto& row : matrix) {
        if (!std::getline(in, line)) return false;
        const char* next = line.data();
        const char* const end = next + line.size();
        for (int& value : row) {
            if (!readInteger(next, end, value)) return false;
        }
        if (!std::all_of(next, end, isSpace)) return false;
    }
    return true;
}

// A build stores no gradient below UNREACHED and no position beyond the number of cells (the
// waves stop once no cost improves, and a cheapest path never visits a cell twice). A cache
// holding other numbers was not written by a build: taken, they would overflow the lap counting
// and the ranking, which subtract and multiply positions.
// A cache holds two grids of numbers, a few hundred kilobytes at the most.
constexpr std::size_t LARGEST_CACHE_FILE = 4 * 1024 * 1024;

constexpr int MOST_STEPS = GRID_SIZE * GRID_SIZE;

bool allWithin(const Matrix& matrix, int lowest, int highest) {
    for (const auto& row : matrix) {
        for (const int value : row) {
            if (value < lowest || value > highest) return false;
        }
    }
    return true;
}

bool isBuildable(const Matrix& gradient, const Matrix& position, int lapCheck) {
    return allWithin(gradient, AIGradientDescent::UNREACHED, INT_MAX) &&
           allWithin(position, AIGradientDescent::NO_POSITION, MOST_STEPS) &&
           lapCheck >= AIGradientDescent::NO_POSITION - AIGradientDescent::LAP_CHECK_MARGIN &&
           lapCheck <= MOST_STEPS - AIGradientDescent::LAP_CHECK_MARGIN;
}

bool onlyWhitespaceLeft(std::istream& in) {
    std::string rest;
    return !(in >> rest);
}

// Writes through a temporary file so that a failed write never leaves a half-written cache. The
// temporary name is the process's own: two programs building the same circuit's field at once
// (a race and a test run, say) must not write into each other's temporary file.
bool writeCacheFile(const std::string& path, const std::string& content) {
    return static_cast<bool>(writeFileAtomically(path, content));
}

sf::Vector2i cellOf(const sf::Vector2f& position) {
    const auto clampIndex = [](float coordinate) {
        const int index = static_cast<int>(coordinate * static_cast<float>(GRID_SIZE));
        return std::min(std::max(index, 0), LAST_CELL);
    };
    return sf::Vector2i(clampIndex(position.x), clampIndex(position.y));
}

}  // namespace

void AIGradientDescent::updateGradient(const Map::LandGrid& lands, const sf::FloatRect& goal,
                                       const std::string& folder) {
    // The build works on its own copy, taken first: the grid is read once, at the start.
    const Map::LandGrid snapshot = lands;
    if (readCache(folder)) return;
    buildGradient(snapshot, goal);
    writeCache(folder);
}

void AIGradientDescent::buildGradient(const Map::LandGrid& lands, const sf::FloatRect& goal) {
    Matrix gradient, position;
    for (auto& row : gradient) row.fill(UNREACHED);
    for (auto& row : position) row.fill(NO_POSITION);
    const Matrix penalty = wallPenalties(lands, gradient);
    Frontier frontier;
    const sf::Vector2i reference = seedLine(lands, goal, penalty, gradient, position, frontier);
    propagate(lands, penalty, gradient, position, frontier);
    gradientMatrix = gradient;
    positionMatrix = position;
    maxPosition = reference.x < 0 ? NO_POSITION : position[reference.y][reference.x];
    lapCheck = maxPosition - LAP_CHECK_MARGIN;
}

bool AIGradientDescent::readCache(const std::string& folder) {
    // Read whole and only as regular files of a cache's size: a link to an endless device or
    // a pipe put in their place must not hang the loading thread.
    const RegularFile::Contents gradientText =
        RegularFile::read(folder + GRADIENT_FILE, LARGEST_CACHE_FILE);
    const RegularFile::Contents positionText =
        RegularFile::read(folder + POSITION_FILE, LARGEST_CACHE_FILE);
    if (gradientText.outcome == RegularFile::Contents::Outcome::MISSING ||
        positionText.outcome == RegularFile::Contents::Outcome::MISSING) {
        return false;
    }
    std::istringstream gradientFile(gradientText.bytes);
    std::istringstream positionFile(positionText.bytes);
    Matrix gradient, position;
    int readLapCheck = 0;
    const bool complete = readMatrix(gradientFile, gradient) && onlyWhitespaceLeft(gradientFile) &&
                          readMatrix(positionFile, position) &&
                          static_cast<bool>(positionFile >> readLapCheck) &&
                          onlyWhitespaceLeft(positionFile) &&
                          isBuildable(gradient, position, readLapCheck);
    if (!complete) {
        std::cerr << "Rebuilding the guidance field: unreadable cache in '" << MessageText::path(folder) << "'"
                  << std::endl;
        return false;
    }
    gradientMatrix = gradient;
    positionMatrix = position;
    lapCheck = readLapCheck;
    maxPosition = readLapCheck + LAP_CHECK_MARGIN;
    return true;
}

bool AIGradientDescent::writeCache(const std::string& folder) const {
    std::ostringstream gradientText, positionText;
    writeMatrix(gradientText, gradientMatrix);
    writeMatrix(positionText, positionMatrix);
    positionText << lapCheck << '\n';
    const bool gradientWritten = writeCacheFile(folder + GRADIENT_FILE, gradientText.str());
    const bool positionWritten = writeCacheFile(folder + POSITION_FILE, positionText.str());
    return gradientWritten && positionWritten;
}

int AIGradientDescent::weightLand(MapLand land) {
    const int value = static_cast<int>(land);
    if (value < 0 || value >= static_cast<int>(LAND_WEIGHTS.size())) {
        std::cerr << "AIGradientDescent::weightLand: Invalid landType (" << value << ")"
                  << std::endl;
        return 0;
    }
    return LAND_WEIGHTS[value];
}

int AIGradientDescent::getPositionValue(const sf::Vector2f& position) const {
    // Like an unsigned clamp: negative coordinates (and NaN) also read the last cell.
    const auto index = [](float coordinate) {
        const float scaled = coordinate * static_cast<float>(GRID_SIZE);
        if (!(scaled >= 0.0f) || scaled >= static_cast<float>(GRID_SIZE)) {
            return static_cast<unsigned int>(LAST_CELL);
        }
        return static_cast<unsigned int>(scaled);
    };
    return getPositionValue(index(position.x), index(position.y));
}

sf::Vector2f AIGradientDescent::getNextDirection(const sf::Vector2f& position) const {
    const sf::Vector2i cell = cellOf(position);
    if (gradientMatrix[cell.y][cell.x] == 0) return sf::Vector2f(0.0f, -CELL_SIZE);
    const auto gradientAt = [&](const sf::Vector2i& step) {
        const int row = cell.y + step.y, column = cell.x + step.x;
        return insideGrid(row, column) ? gradientMatrix[row][column] : WALL;
    };
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(eightNeighbours.size()); i++) {
        const sf::Vector2i& step = eightNeighbours[i];
        const int value = gradientAt(step);
        if (value == WALL) continue;
        if (chosen < 0) {
            chosen = i;
            continue;
        }
        const bool backAcrossLine = value == 0 && step.y == 1;
        if (value < gradientAt(eightNeighbours[chosen]) && !backAcrossLine) chosen = i;
    }
    // Walled in on every side: there is no step to take.
    if (chosen < 0) return sf::Vector2f(0.0f, 0.0f);
    return sf::Vector2f(static_cast<float>(eightNeighbours[chosen].x) * CELL_SIZE,
                        static_cast<float>(eightNeighbours[chosen].y) * CELL_SIZE);
}
