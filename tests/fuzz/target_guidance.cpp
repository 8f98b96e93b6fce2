// The guidance cache of a circuit folder: "gradient.txt" and "position.txt". The input holds
// both, split at its first zero byte. A cache is either refused, leaving the fields in memory
// as they were, or taken with values a build can produce, so that the lap counting and the
// ranking that subtract and multiply them cannot overflow.
#include <algorithm>
#include <cstring>

#include "ai/gradientdescent.h"
#include "fuzztargets.h"

namespace fuzz {

namespace {

using Matrix = AIGradientDescent::Matrix;

// The field the cache is read into.
AIGradientDescent field;

// A build stores each cell's step count; no path has more steps than the grid has cells.
constexpr int MOST_STEPS = Map::LAND_GRID_SIZE * Map::LAND_GRID_SIZE;

bool allWithin(const Matrix& matrix, int lowest, int highest) {
    for (const auto& row : matrix) {
        for (const int value : row) {
            if (value < lowest || value > highest) return false;
        }
    }
    return true;
}

// A recognisable state that a refused cache must leave untouched.
void fillMarker() {
    for (auto& row : field.gradientMatrix) row.fill(7);
    for (auto& row : field.positionMatrix) row.fill(3);
    field.lapCheck = 5;
    field.maxPosition = 15;
}

bool isMarker() {
    return allWithin(field.gradientMatrix, 7, 7) &&
           allWithin(field.positionMatrix, 3, 3) &&
           field.lapCheck == 5 && field.maxPosition == 15;
}

}  // namespace

std::string guidanceCache(const std::uint8_t* data, std::size_t size) {
    const auto* const end = data + size;
    const auto* const split = std::find(data, end, std::uint8_t{0});
    const std::string folder = scratchFolder();
    writeFile(folder + "/gradient.txt", data, static_cast<std::size_t>(split - data));
    const auto* const positionStart = split == end ? end : split + 1;
    writeFile(folder + "/position.txt", positionStart, static_cast<std::size_t>(end - positionStart));

    fillMarker();
    if (!field.readCache(folder)) {
        return isMarker() ? "" : "a refused cache changed the fields";
    }
    if (!allWithin(field.gradientMatrix, AIGradientDescent::UNREACHED, INT32_MAX)) {
        return "a gradient value below the unreached mark was taken";
    }
    if (!allWithin(field.positionMatrix, AIGradientDescent::NO_POSITION, MOST_STEPS)) {
        return "a position value no build can produce was taken";
    }
    const int lapCheck = field.lapCheck;
    if (lapCheck < AIGradientDescent::NO_POSITION - AIGradientDescent::LAP_CHECK_MARGIN ||
        lapCheck > MOST_STEPS - AIGradientDescent::LAP_CHECK_MARGIN) {
        return "a lap check of " + std::to_string(lapCheck) + " was taken";
    }
    if (field.maxPosition != lapCheck + AIGradientDescent::LAP_CHECK_MARGIN) {
        return "the largest position does not follow the lap check";
    }
    return "";
}

}  // namespace fuzz
