#pragma once

#include <array>
#include <cstdint>

// Land type of one 8 x 8 pixel cell of a course. The values are the digits of "base.txt"
// (character minus '0'), so they must never be renumbered.
enum class MapLand : std::int32_t {
    TRACK = 0,
    BLOCK = 1,
    SLOW = 2,
    OUTER = 3,
    RAMP = 4,
    OIL_SLICK = 5,
    RAMP_HORIZONTAL = 6,
    RAMP_VERTICAL = 7,
    ZIPPER = 8,
    SPECIAL = 9,
    GRADIENT_LINK = 10
};

constexpr int MAP_TILES_WIDTH = 128;
constexpr int MAP_TILES_HEIGHT = 128;

using MapLandGrid = std::array<std::array<MapLand, MAP_TILES_WIDTH>, MAP_TILES_HEIGHT>;
