#pragma once

// What the files of the kart (driver.cpp and the driver*.cpp beside it, one concern each) share
// and nothing else includes.

#include <SFML/System/Vector2.hpp>

#include "map/map.h"
#include "race/raceworld.h"

namespace driverphysics {

// A kart's acceleration grows by this share for each place it is behind the leader.
constexpr float CATCH_UP_PER_RANK = 0.0085f;
// Cells per side of the land grid.
constexpr int GRID_CELLS = 128;

// Off the course counts as void.
inline MapLand landAt(const RaceWorld& world, const sf::Vector2f& p) {
    return world.getLandOrVoid(p);
}

inline float length2(const sf::Vector2f& v) { return v.x * v.x + v.y * v.y; }

}  // namespace driverphysics
