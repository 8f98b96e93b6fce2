#pragma once

#include <SFML/Graphics/Color.hpp>

#include <array>
#include <string>

#include "circuits/circuitpainter.h"

// The look of each theme: its styles of road, walls, void and sky and every colour they are
// painted with. Themes are chosen by name in a circuit's description; circuitpalettes.cpp has
// the table.
namespace assetgen {

using Shades = std::array<sf::Color, 4>;

enum class RoadStyle { ASPHALT, PLANKS, FLAGSTONES, GLOW, CLAY, ICE, DIRT, MARBLE };
enum class WallStyle { BLOCKS, TYRES, BRICKS, STRATA, ICE_BLOCKS, BAMBOO };
enum class VoidStyle { MIST, STARS, CHASM, OPEN_SKY };
enum class SkyStyle { MEADOW, SEASIDE, HAUNTED, CASTLE, SPACE, DESERT, FROST, JUNGLE, CLOUDS };
// Mown lawn in stripes, or a tangle of leaves.
enum class GrassStyle { MOWN, WILD };

struct CircuitPainter::Palette {
    RoadStyle roadStyle;
    Shades road;
    sf::Color kerbA, kerbB;
    Shades grass, sand, rubble, water, lava, voidShades;
    VoidStyle voidStyle;
    WallStyle wallStyle;
    Shades wallFace;  // light edge, body, dark edge, second body colour
    Shades wallTop;
    sf::Color chequerLight, chequerDark, gridMark;
    // Sky: top and horizon of the far layer, far hills, near silhouette (two shades).
    sf::Color skyTop, skyHorizon, farHills, nearA, nearB, skyDetail;
    SkyStyle skyStyle;
    // The grounds only some themes have; a theme without them never paints them.
    Shades snow{};
    Shades mud{};
    GrassStyle grassStyle = GrassStyle::MOWN;
    // A second detail colour of the sky (snow caps, smoke, cloud shade).
    sf::Color skyDetailB{};
};

// The palette of a theme, or none for an unknown name.
const CircuitPainter::Palette* findPalette(const std::string& theme);

}  // namespace assetgen
