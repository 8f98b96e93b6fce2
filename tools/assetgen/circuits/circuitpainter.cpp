/*
 * Picks the colour of single course pixels from their material, their position and their place
 * along and across the road. material() is the entry for ground and road and passes on to road(),
 * grass() and voidColour(); walls, the finish line and grid marks have entries of their own. The
 * painter keeps nothing from one pixel to the next, only its palette and seed. Most noise patterns
 * add their own offset to that seed, so that grain, specks and patches do not line up with each
 * other.
 */
#include "circuits/circuitpainter.h"

#include <algorithm>
#include <cmath>

#include "circuits/circuitpalette.h"
#include "circuits/paintnoise.h"

namespace assetgen {

using namespace paint;

namespace {

constexpr unsigned int EDGE_TILE = 8;
// The usual order of three shades for grain: the middle one most, then the dark, then the light.
constexpr int GRAIN_ORDER[3] = {1, 0, 2};

// Wheel ruts of a clay road: two bands this far out from the centre line, as a share of half
// the road's width, and this wide.
constexpr float RUT_PLACE = 0.42f;
constexpr float RUT_HALF_WIDTH = 0.06f;
// A marble road: the gold rim inside its edge and the seams across it along the lap.
constexpr float MARBLE_RIM = 3.0f;
// Measured from the road's edge like MARBLE_RIM, so the shaded band is 4.5 - 3 = 1.5 wide. It must
// stay above MARBLE_RIM or the band disappears.
constexpr float MARBLE_RIM_SHADE = 4.5f;
constexpr float MARBLE_SLAB = 24.0f;

}  // namespace

// The theme is looked up once; all colours are then read through the pointer, so the palette must
// live as long as the painter is used.
CircuitPainter::CircuitPainter(const std::string& theme, unsigned int seed)
    : palette(findPalette(theme)), seed(seed) {}

// place.edge is taken as negative on the road, so -place.edge is the distance inward from the
// edge. The styles test their marks first and return; what is left gets the grain, which leaves
// shades[3] to the marks.
sf::Color CircuitPainter::road(int x, int y, const RoadPlace& place) const {
    const Shades& shades = palette->road;
    switch (palette->roadStyle) {
        case RoadStyle::ASPHALT: {
            const float grain = 0.55f * valueNoise(x, y, 5.0f, seed) + 0.45f * random01(x, y, seed + 1);
            if (random01(x, y, seed + 2) > 0.985f) return shades[2];
            // Draws a new random number on purpose: with the one above, every value over 0.99
            // would already have returned as over 0.985, and this speck would not appear.
            if (random01(x, y, seed + 3) > 0.99f) return shades[3];
            return shades[GRAIN_ORDER[ditherIndex(grain, 3, x, y)]];
        }
        case RoadStyle::PLANKS: {
            // Planks are 10 long along the lap: at lap 37.5 the pixel is 7.5 into plank 3. The
            // first unit of each plank is the dark gap.
            const float along = std::fmod(place.lap, 10.0f);
            const int plank = static_cast<int>(std::floor(place.lap / 10.0f));
            if (along < 1.0f) return shades[3];
            // A dark rim and a beam along each side of the boardwalk.
            if (-place.edge < 1.5f) return shades[3];
            // Reached only from 1.5 inward, because the rim was tested first, so the beam covers
            // 1.5 to 4.
            if (-place.edge < 4.0f) return shades[1];
            // The absolute value of centre gives a nail on both sides, 7 in from the edge. With a
            // half width of 30 it lies between 22.2 and 23.8 from the centre line.
            const bool nail = along >= 4.0f && along < 5.5f &&
                              std::fabs(std::fabs(place.centre) - (place.halfWidth - 7.0f)) < 0.8f;
            if (nail) return palette->chequerDark;
            // The plank number goes into the seed, so the grain breaks off at each gap, and the
            // second term gives the whole plank one tone of its own.
            const float grain = 0.6f * valueNoise(place.centre * 4.0f, along, 3.0f, seed + plank) +
                                0.4f * random01(plank, 0, seed);
            return shades[GRAIN_ORDER[ditherIndex(grain, 3, x, y)]];
        }
        case RoadStyle::FLAGSTONES: {
            const int row = y / 16;
            // Every other row moves by half a stone so the joints do not meet: row 0 has them at x
            // = 0, 16, 32, row 1 at x = 8, 24, 40.
            const int shifted = x + (row % 2) * 8;
            if (y % 16 == 0 || shifted % 16 == 0) return shades[3];
            const int stone = hash(shifted / 16, row, seed) % 3;
            // The stone's number sets its tone and the random part only roughens it: stones 0, 1
            // and 2 start at 0, 0.35 and 0.7, and the random part adds up to 0.3.
            const float grain = 0.3f * random01(x, y, seed + 4) + 0.35f * static_cast<float>(stone);
            return shades[GRAIN_ORDER[ditherIndex(std::min(grain, 1.0f), 3, x, y)]];
        }
        case RoadStyle::GLOW: {
            const float inside = -place.edge;
            if (inside < 5.0f) {
                // Two bands of 2.5 run along the edge, the inner one 40 degrees ahead, with hues
                // in steps of 20. At lap 50 the outer hue is 45, drawn as 40, and the inner 85,
                // drawn as 80.
                const float hue = place.lap * 0.9f + (inside < 2.5f ? 0.0f : 40.0f);
                return hsv(std::floor(hue / 20.0f) * 20.0f, inside < 2.5f ? 0.55f : 0.8f, 1.0f);
            }
            if (std::fmod(place.lap, 32.0f) < 2.0f) return shades[3];
            if (random01(x, y, seed + 5) > 0.992f) return shades[3];
            const float grain = valueNoise(x, y, 12.0f, seed + 6);
            return shades[GRAIN_ORDER[ditherIndex(grain, 3, x, y)]];
        }
        case RoadStyle::CLAY: {
            // Packed earth with two ruts worn along it and pebbles pressed in.
            const float across = place.centre / std::max(place.halfWidth, 1.0f);
            // Depends only on the place along the lap, so the rut shifts as a whole and keeps
            // smooth sides.
            const float wobble = 0.05f * (valueNoise(place.lap, 0.0f, 30.0f, seed + 50) - 0.5f);
            if (std::fabs(across - RUT_PLACE - wobble) < RUT_HALF_WIDTH) return shades[3];
            if (random01(x, y, seed + 51) > 0.993f) return shades[2];
            const float grain = 0.6f * valueNoise(x, y, 7.0f, seed + 52) + 0.4f * random01(x, y, seed + 53);
            return shades[GRAIN_ORDER[ditherIndex(grain, 3, x, y)]];
        }
        case RoadStyle::ICE: {
            // Ice polished into streaks along the lap, with white cracks through it.
            const float crack = valueNoise(x, y, 26.0f, seed + 54);
            // A narrow band around one level of smooth noise follows its contour, which gives thin
            // winding lines rather than spots.
            if (std::fabs(crack - 0.5f) < 0.012f) return shades[3];
            // Scaled this way the noise changes 7.5 times more slowly along the lap than across
            // it, which draws it out into streaks.
            const float streak = valueNoise(place.lap * 0.2f, place.centre * 1.5f, 3.0f, seed + 55);
            const float grain = 0.7f * streak + 0.3f * random01(x, y, seed + 56);
            return shades[GRAIN_ORDER[ditherIndex(grain, 3, x, y)]];
        }
        case RoadStyle::DIRT: {
            // Red earth, dark where it is wet.
            const float wet = valueNoise(x, y, 20.0f, seed + 57);
            if (wet > 0.74f) return random01(x, y, seed + 58) > 0.96f ? shades[2] : shades[3];
            const float grain = 0.5f * valueNoise(x, y, 4.0f, seed + 59) + 0.5f * random01(x, y, seed + 60);
            return shades[GRAIN_ORDER[ditherIndex(grain, 3, x, y)]];
        }
        case RoadStyle::MARBLE: {
            // Slabs of veined marble between gold rims.
            const float inside = -place.edge;
            if (inside < MARBLE_RIM) return palette->kerbA;
            if (inside < MARBLE_RIM_SHADE) return palette->kerbB;
            if (std::fmod(place.lap, MARBLE_SLAB) < 1.2f) return shades[3];
            // The slab's number goes into the vein's seed, so veins break off at the seams as
            // between separate stones.
            const int slab = static_cast<int>(std::floor(place.lap / MARBLE_SLAB));
            // The sine alone would give straight slanting lines; the noise added to its angle
            // bends them. Only values near the crest, above 0.97, become veins.
            const float vein = std::sin(static_cast<float>(x) * 0.06f + static_cast<float>(y) * 0.04f +
                                        7.0f * valueNoise(x, y, 14.0f, seed + 61 + slab));
            if (vein > 0.97f) return shades[1];
            const float grain = valueNoise(x, y, 9.0f, seed + 62);
            return ditherIndex(grain, 2, x, y) == 0 ? shades[0] : shades[2];
        }
    }
    return shades[0];
}

sf::Color CircuitPainter::voidColour(int x, int y) const {
    const Shades& shades = palette->voidShades;
    const unsigned int voidSeed = seed + 20;
    switch (palette->voidStyle) {
        case VoidStyle::STARS: {
            const float star = random01(x, y, voidSeed);
            // One random number decides both whether there is a star and how bright it is, so the
            // brightest are the top part of the same range.
            if (star > 0.9965f) return star > 0.9992f ? shades[3] : rgb(150, 160, 230);
            const float nebula = valueNoise(x, y, 48.0f, voidSeed + 1);
            // Noise up to 0.35 is cut to zero and leaves plain dark sky, so the nebula shows only
            // in patches. A value of 0.85 becomes 0.8.
            return shades[ditherIndex(std::max(0.0f, nebula - 0.35f) * 1.6f, 3, x, y)];
        }
        case VoidStyle::MIST: {
            if (random01(x, y, voidSeed) > 0.9993f) return shades[3];
            const float mist = 0.7f * valueNoise(x, y, 40.0f, voidSeed + 2) +
                               0.3f * valueNoise(x, y, 10.0f, voidSeed + 3);
            return shades[ditherIndex(std::max(0.0f, mist - 0.25f) * 1.5f, 3, x, y)];
        }
        case VoidStyle::CHASM: {
            // Layers of rock falling away into the dark.
            const float depth = valueNoise(x, y, 44.0f, voidSeed + 4);
            // The sine runs down the picture and repeats about every 14 pixels; the noise in its
            // angle makes the ledges wavy.
            const float layer = std::sin(static_cast<float>(y) * 0.45f + 9.0f * valueNoise(x, y, 60.0f, voidSeed + 5));
            if (layer > 0.85f && depth > 0.35f) return shades[2];
            static const int order[3] = {3, 1, 0};
            return shades[order[ditherIndex(depth, 3, x, y)]];
        }
        case VoidStyle::OPEN_SKY: {
            // Clouds drifting far below, over blue.
            const float cloud = 0.65f * valueNoise(x, y, 56.0f, voidSeed + 6) +
                                0.35f * valueNoise(x, y, 14.0f, voidSeed + 7);
            // Both limits test the same noise, so the shade between 0.66 and 0.72 forms a rim
            // around each cloud.
            if (cloud > 0.72f) return shades[3];
            if (cloud > 0.66f) return shades[2];
            const float blue = valueNoise(x, y, 90.0f, voidSeed + 8);
            return ditherIndex(blue, 2, x, y) == 0 ? shades[0] : shades[1];
        }
    }
    return shades[0];
}

sf::Color CircuitPainter::grass(int x, int y) const {
    const Shades& g = palette->grass;
    if (palette->grassStyle == GrassStyle::WILD) {
        // Leaves over leaves: clumps of light and dark foliage with dark gaps between them.
        const float clump = 0.6f * valueNoise(x, y, 9.0f, seed + 63) + 0.4f * valueNoise(x, y, 3.0f, seed + 64);
        // Gaps and bright leaves come from opposite ends of one noise, so the middle shades lie
        // between them.
        if (clump < 0.3f) return g[3];
        if (clump > 0.72f) return g[2];
        return ditherIndex(valueNoise(x, y, 16.0f, seed + 65), 2, x, y) == 0 ? g[1] : g[0];
    }
    const float tuft = random01(x, y, seed + 7);
    if (tuft > 0.97f) return g[3];
    if (tuft < 0.015f) return g[2];
    // Slanting stripes 24 pixels wide: x + y from 0 to 23 is one band, 24 to 47 the other. g[0]
    // occurs in both, which softens the change.
    const bool band = positiveModulo((x + y) / 24, 2) == 0;
    const float patch = valueNoise(x, y, 20.0f, seed + 8);
    return ditherIndex(patch, 2, x, y) == 0 ? (band ? g[0] : g[1]) : (band ? g[2] : g[0]);
}

// Only ROAD and KERB look at place; the other materials depend on x and y alone.
sf::Color CircuitPainter::material(Material kind, int x, int y, const RoadPlace& place) const {
    switch (kind) {
        case Material::ROAD:
            return road(x, y, place);
        case Material::KERB: {
            // The blocks are counted along the lap, 12 each, so they follow the bends. Lap 30
            // falls in block 2 and gets kerbA, lap 40 in block 3 and gets kerbB.
            const bool first = positiveModulo(static_cast<int>(std::floor(place.lap / 12.0f)), 2) == 0;
            return first ? palette->kerbA : palette->kerbB;
        }
        case Material::GRASS:
            return grass(x, y);
        case Material::SAND: {
            const Shades& s = palette->sand;
            const float ripple = std::sin(x * 0.35f + y * 0.18f + 6.0f * valueNoise(x, y, 30.0f, seed + 9));
            if (random01(x, y, seed + 10) > 0.985f) return s[3];
            return ripple > 0.75f ? s[2] : (ripple < -0.6f ? s[1] : s[0]);
        }
        case Material::RUBBLE: {
            const Shades& r = palette->rubble;
            // Halving the coordinates gives each 2 by 2 block of pixels one shade, so the rubble
            // looks like lumps and not like dust.
            return r[hash(x / 2, y / 2, seed + 11) % 4];
        }
        case Material::WATER: {
            const Shades& w = palette->water;
            const float depth = valueNoise(x, y, 24.0f, seed + 12);
            // Squeezed in y and stretched in x, the crests come out four times as long as they are
            // high. They are tested first, so they lie over deep and shallow water alike.
            const float wave = valueNoise(x * 0.5f, y * 2.0f, 6.0f, seed + 13);
            if (wave > 0.78f) return w[2];
            // Both branches approach w[0] at a depth of 0.55: the lower one reaches 0.55 * 1.8 =
            // 0.99 and the upper one starts at 0. That hides the border between them.
            return depth > 0.55f ? w[ditherIndex((depth - 0.55f) * 2.2f, 2, x, y) == 0 ? 0 : 3]
                                 : w[ditherIndex(depth * 1.8f, 2, x, y) == 0 ? 1 : 0];
        }
        case Material::LAVA: {
            const Shades& l = palette->lava;
            const float heat = 0.65f * valueNoise(x, y, 14.0f, seed + 14) +
                               0.35f * valueNoise(x, y, 5.0f, seed + 15);
            // The limits rise through one heat value, so the shades lie around each other as
            // rings, in the order l[3], l[0], l[1], l[2].
            if (heat < 0.3f) return l[3];
            if (heat < 0.5f) return l[0];
            if (heat < 0.7f) return l[1];
            return l[2];
        }
        case Material::VOID:
            return voidColour(x, y);
        case Material::WALL:
            // One flat colour; the patterned walls come from wall(), which needs the cell and the
            // pixel inside it.
            return palette->wallFace[1];
        case Material::SNOW: {
            // Soft drifts with blue hollows and a glitter of ice.
            const Shades& s = palette->snow;
            if (random01(x, y, seed + 66) > 0.992f) return s[2];
            const float drift = 0.7f * valueNoise(x, y, 26.0f, seed + 67) + 0.3f * valueNoise(x, y, 7.0f, seed + 68);
            static const int order[3] = {3, 1, 0};
            // Drifts above about 0.77 are capped at 1 and take the last shade in the order, s[0],
            // while the low hollows take s[3].
            return s[order[ditherIndex(std::min(drift * 1.3f, 1.0f), 3, x, y)]];
        }
        case Material::MUD: {
            // Thick mud with wet shine on its ridges.
            const Shades& m = palette->mud;
            const float ridge = valueNoise(x, y, 6.0f, seed + 69);
            if (ridge > 0.8f) return m[3];
            return m[GRAIN_ORDER[ditherIndex(valueNoise(x, y, 3.0f, seed + 70), 3, x, y)]];
        }
    }
    return palette->road[0];
}

// column and row number the wall's cells of 8 by 8 pixels, and u and v, 0 to 7, are the pixel
// inside one. face chooses the shades of the wall's front over those of its top.
sf::Color CircuitPainter::wall(int column, int row, int u, int v, bool face) const {
    const Shades& s = face ? palette->wallFace : palette->wallTop;
    switch (palette->wallStyle) {
        case WallStyle::BLOCKS: {
            // Tested before the dark sides, so the two corners where both meet, (7, 0) and (0, 7),
            // come out light.
            if (u == 0 || v == 0) return s[0];
            if (u == 7 || v == 7) return s[2];
            return positiveModulo(column + row, 2) == 0 ? s[1] : s[3];
        }
        case WallStyle::TYRES: {
            // 3.5 is the middle of pixels 0 to 7, which keeps the tyre even on all sides. A corner
            // pixel is about 4.9 away and falls in the gap, while the middle of a side, at about
            // 3.5, is still rubber.
            const float dx = static_cast<float>(u) - 3.5f, dy = static_cast<float>(v) - 3.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 4.0f) return s[3];
            if (r < 1.6f) return s[2];
            return (dx + dy < -1.0f && r > 2.6f) ? s[0] : s[1];
        }
        case WallStyle::BRICKS: {
            // Counting pixels across the whole wall lets bricks, 8 wide and 4 high, run on over
            // the cell borders. Every second course moves by 4.
            const int y = row * 8 + v;
            const int x = column * 8 + u + ((y / 4) % 2) * 4;
            if (y % 4 == 0 || x % 8 == 0) return s[2];
            // Row v = 0 has already returned as mortar, so this lights only v = 1, the top of the
            // uppermost brick in each cell.
            if (face && v <= 1) return s[0];
            return hash(x / 8, y / 4, seed + 16) % 3 == 0 ? s[3] : s[1];
        }
        case WallStyle::STRATA: {
            // Sandstone laid down in wavy bands, darker where the rock is deeper in.
            const int x = column * 8 + u;
            // The sine moves the bands up or down by at most 3 pixels as x grows. They are 4 high
            // and repeat every 16.
            const int y = row * 8 + v + static_cast<int>(3.0f * std::sin(static_cast<float>(x) * 0.07f));
            static const int bands[4] = {1, 3, 1, 0};
            const int band = bands[positiveModulo(y / 4, 4)];
            return (!face && band == 0) ? s[2] : s[band];
        }
        case WallStyle::ICE_BLOCKS: {
            if (u == 0 || v == 0) return s[0];
            if (u == 7 || v == 7) return s[2];
            // A glint running across each block.
            return (u + v == 5 || u + v == 6) ? s[3] : s[1];
        }
        case WallStyle::BAMBOO: {
            // Upright canes tied in rows: a bright edge, the cane, a dark gap, knots every cell.
            const int cane = positiveModulo(column * 8 + u, 4);
            // Tested before the knots, so that the ties do not bridge the gap between two canes.
            if (cane == 3) return s[2];
            // column * 2 + u / 4 numbers the canes, two to a cell, and its hash shifts each one's
            // knots by 0 to 7 pixels so that neighbours differ. Column 3 with u = 5 is cane 7.
            const int knot = positiveModulo(row * 8 + v + static_cast<int>(hash(column * 2 + u / 4, 0, seed + 71) % 8), 8);
            if (knot == 0) return s[3];
            return cane == 0 ? s[0] : s[1];
        }
    }
    return s[1];
}

sf::Color CircuitPainter::finishLine(int x, int y) const {
    // Squares of 4 pixels: (0, 0) to (3, 3) is light, and the next one to the right or below is
    // dark.
    return positiveModulo(x / 4 + y / 4, 2) == 0 ? palette->chequerLight : palette->chequerDark;
}

sf::Color CircuitPainter::gridMark() const { return palette->gridMark; }

sf::Image CircuitPainter::edgeTile(Material ground) const {
    sf::Image image;
    image.create(EDGE_TILE, EDGE_TILE);
    // The tile belongs to no spot of the course, so one fixed place serves all its pixels. For
    // grounds other than ROAD and KERB its values do not matter.
    const RoadPlace far{100.0f, 100.0f, 0.0f, 0.0f};
    for (unsigned int y = 0; y < EDGE_TILE; y++) {
        for (unsigned int x = 0; x < EDGE_TILE; x++) {
            const int u = static_cast<int>(x), v = static_cast<int>(y);
            // Walls go round material(), which would give one flat colour. The tile is as large as
            // one wall cell, so it holds the whole pattern of the top of cell (0, 0).
            image.setPixel(x, y, ground == Material::WALL ? wall(0, 0, u, v, false) : material(ground, u, v, far));
        }
    }
    return image;
}

}  // namespace assetgen
