#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>

#include <string>

#include "circuits/circuitdata.h"

namespace assetgen {

// Where a pixel lies relative to the road, for the painters that follow the road.
struct RoadPlace {
    float edge;       // course pixels beyond the road edge (negative on the road)
    float centre;     // distance from the centre line
    float lap;        // course pixels along the lap
    float halfWidth;  // half the road width there
};

// The palette and pixel-art textures of one theme: every material of the course, the wall
// tiles, both sky layers and the tile drawn beyond the course's edge.
class CircuitPainter {
public:
    CircuitPainter(const std::string& theme, unsigned int seed);

    bool knownTheme() const { return palette != nullptr; }

    sf::Color material(Material material, int x, int y, const RoadPlace& place) const;
    // A pixel (u, v in 0..7) of the wall cell at (column, row); face cells border open ground.
    sf::Color wall(int column, int row, int u, int v, bool face) const;
    sf::Color finishLine(int x, int y) const;
    sf::Color gridMark() const;

    // Both layers are 1024 x 32 and repeat every 512 pixels, so the right half continues the
    // left half seamlessly; the near layer is transparent above its skyline.
    sf::Image skyBack() const;
    sf::Image skyFront() const;
    // One land cell's worth (8 x 8) of the ground beyond the course, tiling seamlessly.
    sf::Image edgeTile(Material ground) const;

    struct Palette;

private:
    sf::Color road(int x, int y, const RoadPlace& place) const;
    sf::Color grass(int x, int y) const;
    sf::Color voidColour(int x, int y) const;

    const Palette* palette;
    unsigned int seed;
};

}  // namespace assetgen
