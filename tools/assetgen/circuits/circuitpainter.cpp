/*
 * Paints a circuit's surfaces, walls and sky pixel by pixel from a theme's palette. The
 * constructor looks the palette up by theme name, and the colour methods then read it together
 * with the seed, without changing either. Randomness comes from hashing coordinates with the seed
 * plus an offset, so the same theme and seed give the same picture in whatever order pixels are
 * asked for. The two sky layers are drawn on a SkyTile one period wide and then doubled. The theme
 * must be one of PALETTES, since the palette pointer is otherwise null and the colour methods
 * follow it unchecked.
 */
#include "circuits/circuitpainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

namespace assetgen {

namespace {

constexpr float PI = 3.14159265f;
// Must stay twice SKY_PERIOD, because doubled() fills the image with two copies of the tile.
constexpr unsigned int SKY_WIDTH = 1024;
constexpr unsigned int SKY_HEIGHT = 32;
constexpr int SKY_PERIOD = 512;
constexpr unsigned int EDGE_TILE = 8;

using Shades = std::array<sf::Color, 4>;

// Each style selects a branch in the painter's switches, so a new enumerator needs its own case
// there as well as a palette that uses it.
enum class RoadStyle { ASPHALT, PLANKS, FLAGSTONES, GLOW };
enum class WallStyle { BLOCKS, TYRES, BRICKS };
enum class VoidStyle { MIST, STARS };
enum class SkyStyle { MEADOW, SEASIDE, HAUNTED, CASTLE, SPACE };

}  // namespace

// For road, grass, sand and rubble, shade 0 is the middle tone, 1 a darker one, 2 a lighter one
// and 3 an accent. Water follows this too, with 3 as its darkest tone. Lava runs from red through
// orange to yellow, with dark crust in 3, and the void shades grow lighter, with specks in 3.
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
};

namespace {

using Palette = CircuitPainter::Palette;

// The casts do not clamp, so channels must already lie in 0..255: 256 would wrap to 0.
sf::Color rgb(int r, int g, int b) {
    return sf::Color(static_cast<sf::Uint8>(r), static_cast<sf::Uint8>(g), static_cast<sf::Uint8>(b));
}

// Shades that several circuits share.
const Shades LAVA = {rgb(200, 48, 16), rgb(240, 120, 24), rgb(252, 220, 72), rgb(96, 16, 8)};
const Shades MISTY_VOID = {rgb(12, 10, 22), rgb(22, 16, 38), rgb(36, 26, 58), rgb(200, 200, 255)};
const Shades NIGHT_GRASS = {rgb(60, 88, 64), rgb(48, 72, 52), rgb(72, 104, 76), rgb(32, 52, 36)};
const Shades NIGHT_SAND = {rgb(120, 110, 96), rgb(104, 94, 82), rgb(136, 126, 110),
                           rgb(88, 80, 70)};
const Shades NIGHT_WATER = {rgb(40, 60, 100), rgb(30, 46, 84), rgb(70, 96, 140), rgb(20, 34, 64)};
const Shades NIGHT_RUBBLE = {rgb(90, 84, 96), rgb(74, 68, 80), rgb(106, 100, 112), rgb(58, 54, 64)};

// Entries are filled by position and must follow the field order of Palette. The shared shades
// have to be defined above this map, because it copies them while the file's globals are
// initialised from top to bottom.
const std::map<std::string, Palette> PALETTES = {
    {"meadow",
     {RoadStyle::ASPHALT,
      {rgb(104, 104, 112), rgb(92, 92, 100), rgb(118, 118, 124), rgb(80, 80, 90)},
      rgb(216, 40, 40), rgb(244, 244, 236),
      {rgb(72, 160, 56), rgb(60, 140, 48), rgb(88, 176, 64), rgb(40, 104, 40)},
      {rgb(224, 200, 136), rgb(208, 184, 120), rgb(236, 216, 156), rgb(188, 164, 104)},
      {rgb(120, 108, 96), rgb(100, 90, 80), rgb(140, 128, 114), rgb(82, 74, 66)},
      {rgb(56, 120, 216), rgb(40, 96, 192), rgb(120, 176, 240), rgb(32, 72, 160)},
      LAVA,
      MISTY_VOID,
      VoidStyle::MIST,
      WallStyle::BLOCKS,
      {rgb(255, 250, 240), rgb(230, 226, 214), rgb(150, 146, 140), rgb(228, 60, 52)},
      {rgb(200, 196, 186), rgb(176, 172, 164), rgb(120, 116, 110), rgb(184, 48, 44)},
      rgb(250, 250, 250), rgb(24, 24, 28), rgb(236, 236, 232),
      rgb(88, 152, 232), rgb(188, 224, 248), rgb(120, 168, 160), rgb(56, 128, 56),
      rgb(40, 96, 48), rgb(255, 255, 255), SkyStyle::MEADOW}},
    {"seaside",
     {RoadStyle::ASPHALT,
      {rgb(124, 112, 108), rgb(110, 98, 96), rgb(138, 126, 120), rgb(96, 86, 86)},
      rgb(32, 88, 216), rgb(240, 240, 244),
      {rgb(96, 168, 72), rgb(80, 148, 60), rgb(112, 184, 84), rgb(56, 116, 48)},
      {rgb(232, 208, 144), rgb(216, 190, 126), rgb(244, 224, 166), rgb(196, 170, 108)},
      {rgb(150, 130, 100), rgb(130, 112, 86), rgb(168, 148, 116), rgb(110, 94, 72)},
      {rgb(32, 136, 200), rgb(24, 112, 176), rgb(136, 208, 240), rgb(16, 88, 152)},
      LAVA,
      MISTY_VOID,
      VoidStyle::MIST,
      WallStyle::TYRES,
      {rgb(92, 92, 100), rgb(40, 40, 46), rgb(20, 20, 24), rgb(180, 156, 100)},
      {rgb(80, 80, 88), rgb(34, 34, 40), rgb(16, 16, 20), rgb(170, 146, 92)},
      rgb(252, 252, 252), rgb(20, 20, 24), rgb(248, 232, 96),
      rgb(64, 152, 232), rgb(200, 232, 248), rgb(40, 120, 184), rgb(200, 176, 112),
      rgb(168, 144, 88), rgb(255, 255, 255), SkyStyle::SEASIDE}},
    {"haunted",
     {RoadStyle::PLANKS,
      {rgb(132, 92, 60), rgb(116, 80, 52), rgb(148, 106, 70), rgb(64, 40, 28)},
      rgb(0, 0, 0), rgb(0, 0, 0),
      NIGHT_GRASS,
      NIGHT_SAND,
      NIGHT_RUBBLE,
      NIGHT_WATER,
      LAVA,
      {rgb(14, 8, 24), rgb(26, 16, 42), rgb(44, 30, 66), rgb(150, 230, 170)},
      VoidStyle::MIST,
      WallStyle::BLOCKS,
      {rgb(110, 100, 120), rgb(84, 76, 96), rgb(52, 46, 62), rgb(84, 76, 96)},
      {rgb(90, 82, 100), rgb(68, 62, 80), rgb(44, 40, 54), rgb(68, 62, 80)},
      rgb(236, 228, 210), rgb(40, 26, 20), rgb(220, 212, 196),
      rgb(20, 10, 40), rgb(88, 56, 120), rgb(44, 28, 68), rgb(10, 6, 16),
      rgb(24, 16, 30), rgb(236, 232, 200), SkyStyle::HAUNTED}},
    {"castle",
     {RoadStyle::FLAGSTONES,
      {rgb(132, 128, 140), rgb(116, 112, 126), rgb(148, 144, 154), rgb(72, 68, 80)},
      rgb(0, 0, 0), rgb(0, 0, 0),
      NIGHT_GRASS,
      NIGHT_SAND,
      {rgb(96, 80, 72), rgb(80, 66, 60), rgb(112, 94, 84), rgb(64, 52, 48)},
      NIGHT_WATER,
      {rgb(208, 40, 8), rgb(248, 112, 16), rgb(255, 216, 64), rgb(104, 12, 4)},
      MISTY_VOID,
      VoidStyle::MIST,
      WallStyle::BRICKS,
      {rgb(156, 146, 164), rgb(118, 110, 130), rgb(46, 42, 56), rgb(128, 118, 138)},
      {rgb(112, 104, 124), rgb(92, 86, 106), rgb(40, 36, 50), rgb(102, 94, 116)},
      rgb(232, 232, 236), rgb(28, 24, 32), rgb(212, 200, 96),
      rgb(40, 8, 8), rgb(168, 56, 24), rgb(88, 28, 20), rgb(28, 20, 28),
      rgb(48, 36, 44), rgb(255, 200, 80), SkyStyle::CASTLE}},
    {"starlight",
     {RoadStyle::GLOW,
      {rgb(28, 36, 96), rgb(22, 28, 80), rgb(40, 52, 128), rgb(120, 160, 255)},
      rgb(0, 0, 0), rgb(0, 0, 0),
      NIGHT_GRASS,
      NIGHT_SAND,
      NIGHT_RUBBLE,
      NIGHT_WATER,
      LAVA,
      {rgb(4, 4, 14), rgb(10, 8, 26), rgb(20, 12, 40), rgb(240, 240, 255)},
      VoidStyle::STARS,
      WallStyle::BLOCKS,
      {rgb(160, 160, 220), rgb(120, 120, 190), rgb(70, 70, 130), rgb(120, 120, 190)},
      {rgb(140, 140, 200), rgb(100, 100, 170), rgb(60, 60, 110), rgb(100, 100, 170)},
      rgb(236, 240, 255), rgb(12, 14, 40), rgb(200, 220, 255),
      rgb(2, 2, 10), rgb(30, 16, 60), rgb(60, 30, 100), rgb(16, 10, 40),
      rgb(36, 24, 80), rgb(255, 255, 255), SkyStyle::SPACE}},
};

// Mixes the coordinates and the seed into 32 evenly spread bits. The work is done in unsigned
// arithmetic, so negative coordinates and overflow wrap in a defined way.
std::uint32_t hash(int x, int y, unsigned int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Uses the low 16 bits, so both 0 and 1 can occur. A test such as random01(...) > 0.985f picks
// about 1.5% of pixels.
float random01(int x, int y, unsigned int seed) {
    return static_cast<float>(hash(x, y, seed) & 0xFFFFu) / 65535.0f;
}

// Eases 0..1 with a flat slope at both ends, so neighbouring noise cells join without a visible
// crease. For example 0.25 becomes 0.15625, while 0.5 stays 0.5.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Smooth value noise in 0..1 with features about `scale` pixels apart; `period` (in cells,
// 0 for none) makes it repeat horizontally.
float valueNoise(float x, float y, float scale, unsigned int seed, int period = 0) {
    const float fx = x / scale, fy = y / scale;
    // floor rather than a plain cast keeps the fraction in 0..1 left of zero too: -0.5 belongs to
    // cell -1, not to cell 0.
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = smooth(fx - static_cast<float>(ix)), ty = smooth(fy - static_cast<float>(iy));
    const auto at = [&](int cx, int cy) {
        if (period > 0) cx = ((cx % period) + period) % period;
        return random01(cx, cy, seed);
    };
    // Blends the cell's four corner values, first along x on its upper and lower side, then along
    // y between the two results.
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// 4 x 4 ordered dither threshold in 0..1.
float bayer(int x, int y) {
    // Holds 0 to 15 once each, so the thresholds run from 1/32 to 31/32 and average one half. The
    // & 3 also picks a valid entry for negative coordinates.
    static const int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (static_cast<float>(matrix[y & 3][x & 3]) + 0.5f) / 16.0f;
}

// Picks one of `count` shades for a value in 0..1, dithering between neighbouring shades.
int ditherIndex(float value, int count, int x, int y) {
    // Shifts the value by up to half a shade either way before rounding. With three shades a value
    // of 0.25 lies midway between shades 0 and 1, and 8 of the 16 matrix cells round up to 1.
    const float scaled = value * static_cast<float>(count - 1) + bayer(x, y) - 0.5f;
    // The clamp is needed because callers may pass values a little above 1, as voidColour can with
    // its stretched noise.
    return std::min(std::max(static_cast<int>(std::lround(scaled)), 0), count - 1);
}

sf::Color hsv(float hue, float saturation, float value) {
    // Takes a hue in degrees and wraps it into 0..360. fmod keeps the sign of its input, hence the
    // correction for negative hues.
    hue = std::fmod(hue, 360.0f);
    if (hue < 0.0f) hue += 360.0f;
    const float c = value * saturation;
    const float h = hue / 60.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    // Each 60 degree sector has one channel at full strength, one in transit and one at zero. Hue
    // 40 falls in the first: red is full and green is two thirds of the way up, before m lifts the
    // three channels equally.
    if (h < 1) r = c, g = x;
    else if (h < 2) r = x, g = c;
    else if (h < 3) g = c, b = x;
    else if (h < 4) g = x, b = c;
    else if (h < 5) r = x, b = c;
    else r = c, b = x;
    const float m = value - c;
    const auto channel = [m](float v) { return static_cast<int>((v + m) * 255.0f); };
    return rgb(channel(r), channel(g), channel(b));
}

// The % operator keeps the sign of the left side, so -3 % 8 is -3, while this gives 5. Stripes and
// wrapped columns need that to continue across zero.
int positiveModulo(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

// Gives a at t = 0 and b at t = 1. The result is opaque, as the alpha of both inputs is dropped.
sf::Color blend(const sf::Color& a, const sf::Color& b, float t) {
    const auto mix = [t](int from, int to) {
        return static_cast<int>(std::lround(static_cast<float>(from) +
                                            (static_cast<float>(to) - static_cast<float>(from)) * t));
    };
    return rgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

}  // namespace

CircuitPainter::CircuitPainter(const std::string& theme, unsigned int seed) : palette(nullptr), seed(seed) {
    // The pointer refers into a constant map with static lifetime, so painters can share a palette
    // without owning it.
    const auto found = PALETTES.find(theme);
    if (found != PALETTES.end()) palette = &found->second;
}

// place.edge is negative on the road, so -place.edge is the distance in from the road's edge.
// place.lap is measured along the lap and place.centre across it from the centre line.
sf::Color CircuitPainter::road(int x, int y, const RoadPlace& place) const {
    const Shades& shades = palette->road;
    switch (palette->roadStyle) {
        case RoadStyle::ASPHALT: {
            // The weights add up to 1, so the grain stays in 0..1. Each use of noise adds its own
            // offset to the seed, which keeps specks and grain from lining up.
            const float grain = 0.55f * valueNoise(x, y, 5.0f, seed) + 0.45f * random01(x, y, seed + 1);
            if (random01(x, y, seed + 2) > 0.985f) return shades[2];
            if (random01(x, y, seed + 3) > 0.99f) return shades[3];
            // Maps the dither result to shades from dark to light, since shade 0 is the middle
            // tone: low grain gives shade 1, high grain shade 2.
            static const int order[3] = {1, 0, 2};
            return shades[order[ditherIndex(grain, 3, x, y)]];
        }
        case RoadStyle::PLANKS: {
            // Planks are 10 pixels long along the lap, and the first pixel of each is the dark
            // gap. At lap 23 this is plank 2, 3 pixels in.
            const float along = std::fmod(place.lap, 10.0f);
            const int plank = static_cast<int>(std::floor(place.lap / 10.0f));
            if (along < 1.0f) return shades[3];
            // A dark rim and a beam along each side of the boardwalk.
            if (-place.edge < 1.5f) return shades[3];
            if (-place.edge < 4.0f) return shades[1];
            // One nail per plank on each side, 7 pixels in from the road edge. With a half width
            // of 40 they sit about 33 pixels from the centre line.
            const bool nail = along >= 4.0f && along < 5.5f &&
                              std::fabs(std::fabs(place.centre) - (place.halfWidth - 7.0f)) < 0.8f;
            if (nail) return palette->chequerDark;
            // The noise varies four times as fast across the road as along it. The plank number in
            // the seed gives each plank its own pattern, and the second term gives it a tone of
            // its own.
            const float grain = 0.6f * valueNoise(place.centre * 4.0f, along, 3.0f, seed + plank) +
                                0.4f * random01(plank, 0, seed);
            static const int order[3] = {1, 0, 2};
            return shades[order[ditherIndex(grain, 3, x, y)]];
        }
        case RoadStyle::FLAGSTONES: {
            const int row = y / 16;
            // Every other row is shifted by half a stone, so the upright joints do not line up.
            const int shifted = x + (row % 2) * 8;
            if (y % 16 == 0 || shifted % 16 == 0) return shades[3];
            const int stone = hash(shifted / 16, row, seed) % 3;
            static const int order[3] = {1, 0, 2};
            // The stone's own value dominates: stone 0 gives 0 to 0.3, stone 1 gives 0.35 to 0.65
            // and stone 2 gives 0.7 to 1. Single stones therefore read as darker or lighter, with
            // light speckling.
            const float grain = 0.3f * random01(x, y, seed + 4) + 0.35f * static_cast<float>(stone);
            return shades[order[ditherIndex(std::min(grain, 1.0f), 3, x, y)]];
        }
        case RoadStyle::GLOW: {
            const float inside = -place.edge;
            if (inside < 5.0f) {
                // The hue turns 0.9 degrees per lap pixel, a full circle in 400 pixels, and is cut
                // into steps of 20 degrees below. At lap 100 the outer band has hue 80 and the
                // inner one, 40 degrees ahead, has 120.
                const float hue = place.lap * 0.9f + (inside < 2.5f ? 0.0f : 40.0f);
                return hsv(std::floor(hue / 20.0f) * 20.0f, inside < 2.5f ? 0.55f : 0.8f, 1.0f);
            }
            if (std::fmod(place.lap, 32.0f) < 2.0f) return shades[3];
            if (random01(x, y, seed + 5) > 0.992f) return shades[3];
            const float grain = valueNoise(x, y, 12.0f, seed + 6);
            static const int order[3] = {1, 0, 2};
            return shades[order[ditherIndex(grain, 3, x, y)]];
        }
    }
    return shades[0];
}

sf::Color CircuitPainter::voidColour(int x, int y) const {
    const Shades& shades = palette->voidShades;
    // Offsets from 20 up keep the void's noise apart from the offsets the ground materials and
    // walls use.
    const unsigned int voidSeed = seed + 20;
    if (palette->voidStyle == VoidStyle::STARS) {
        const float star = random01(x, y, voidSeed);
        // About 0.35% of pixels are stars, and of those roughly a quarter get the brightest shade.
        if (star > 0.9965f) return star > 0.9992f ? shades[3] : rgb(150, 160, 230);
        const float nebula = valueNoise(x, y, 48.0f, voidSeed + 1);
        // Noise below 0.35 stays at the darkest shade, so the nebula shows as separate patches
        // instead of covering the whole sky.
        return shades[ditherIndex(std::max(0.0f, nebula - 0.35f) * 1.6f, 3, x, y)];
    }
    if (random01(x, y, voidSeed) > 0.9993f) return shades[3];
    const float mist = 0.7f * valueNoise(x, y, 40.0f, voidSeed + 2) +
                       0.3f * valueNoise(x, y, 10.0f, voidSeed + 3);
    return shades[ditherIndex(std::max(0.0f, mist - 0.25f) * 1.5f, 3, x, y)];
}

// Only ROAD and KERB look at place. The other materials depend on x and y alone, which lets
// edgeTile pass a made-up place.
sf::Color CircuitPainter::material(Material kind, int x, int y, const RoadPlace& place) const {
    switch (kind) {
        case Material::ROAD:
            return road(x, y, place);
        case Material::KERB: {
            // Stripes are 12 lap pixels long. Rounding down and the positive modulo keep them
            // alternating for a negative lap: -5 gives block -1, the second colour.
            const bool first = positiveModulo(static_cast<int>(std::floor(place.lap / 12.0f)), 2) == 0;
            return first ? palette->kerbA : palette->kerbB;
        }
        case Material::GRASS: {
            const Shades& g = palette->grass;
            const float tuft = random01(x, y, seed + 7);
            if (tuft > 0.97f) return g[3];
            if (tuft < 0.015f) return g[2];
            // Diagonal bands, like mown stripes, choose which pair of shades the noise dithers
            // between: 1 and 0 in one band, 0 and 2 in the next, so one is a step lighter.
            const bool band = positiveModulo((x + y) / 24, 2) == 0;
            const float patch = valueNoise(x, y, 20.0f, seed + 8);
            return ditherIndex(patch, 2, x, y) == 0 ? (band ? g[0] : g[1]) : (band ? g[2] : g[0]);
        }
        case Material::SAND: {
            const Shades& s = palette->sand;
            // Crests lie about 16 pixels apart, and the noise shifts the phase by up to 6 radians,
            // which bends the ripples so they do not run as straight lines.
            const float ripple = std::sin(x * 0.35f + y * 0.18f + 6.0f * valueNoise(x, y, 30.0f, seed + 9));
            if (random01(x, y, seed + 10) > 0.985f) return s[3];
            return ripple > 0.75f ? s[2] : (ripple < -0.6f ? s[1] : s[0]);
        }
        case Material::RUBBLE: {
            const Shades& r = palette->rubble;
            // Halving the coordinates makes grains of 2 x 2 pixels, each in one of the four
            // shades.
            return r[hash(x / 2, y / 2, seed + 11) % 4];
        }
        case Material::WATER: {
            const Shades& w = palette->water;
            const float depth = valueNoise(x, y, 24.0f, seed + 12);
            // Scaling x down and y up stretches the noise into flat streaks, with cells 12 pixels
            // wide and 3 high.
            const float wave = valueNoise(x * 0.5f, y * 2.0f, 6.0f, seed + 13);
            if (wave > 0.78f) return w[2];
            // Up to 0.55 the colour goes from shade 1 to shade 0, beyond that from 0 to the
            // darkest, 3. Both sides reach shade 0 at the limit, so no hard line shows there.
            return depth > 0.55f ? w[ditherIndex((depth - 0.55f) * 2.2f, 2, x, y) == 0 ? 0 : 3]
                                 : w[ditherIndex(depth * 1.8f, 2, x, y) == 0 ? 1 : 0];
        }
        case Material::LAVA: {
            const Shades& l = palette->lava;
            const float heat = 0.65f * valueNoise(x, y, 14.0f, seed + 14) +
                               0.35f * valueNoise(x, y, 5.0f, seed + 15);
            // The limits are deliberately not dithered here, so crust, red, orange and yellow meet
            // in sharp edges.
            if (heat < 0.3f) return l[3];
            if (heat < 0.5f) return l[0];
            if (heat < 0.7f) return l[1];
            return l[2];
        }
        case Material::VOID:
            return voidColour(x, y);
        case Material::WALL:
            return palette->wallFace[1];
    }
    return palette->road[0];
}

// column and row number the 8 x 8 wall tiles, and u and v (0 to 7) are the pixel inside one. face
// chooses the upright side's shades instead of the top's.
sf::Color CircuitPainter::wall(int column, int row, int u, int v, bool face) const {
    const Shades& s = face ? palette->wallFace : palette->wallTop;
    switch (palette->wallStyle) {
        case WallStyle::BLOCKS: {
            // The light edge is tested before the dark one, so the two corners where they meet
            // come out light.
            if (u == 0 || v == 0) return s[0];
            if (u == 7 || v == 7) return s[2];
            return positiveModulo(column + row, 2) == 0 ? s[1] : s[3];
        }
        case WallStyle::TYRES: {
            // The centre of an 8 pixel tile lies between pixels 3 and 4, hence 3.5. Pixel (1, 1)
            // is 3.5 up and left of it and gets the highlight, while (6, 6) on the opposite side
            // gets the body colour.
            const float dx = static_cast<float>(u) - 3.5f, dy = static_cast<float>(v) - 3.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 4.0f) return s[3];
            if (r < 1.6f) return s[2];
            return (dx + dy < -1.0f && r > 2.6f) ? s[0] : s[1];
        }
        case WallStyle::BRICKS: {
            // Works in pixels of the whole wall rather than of one tile, so the brick pattern runs
            // on across tile borders. Bricks are 8 x 4 with the joints included, and alternate
            // courses shift by half a brick.
            const int y = row * 8 + v;
            const int x = column * 8 + u + ((y / 4) % 2) * 4;
            if (y % 4 == 0 || x % 8 == 0) return s[2];
            // Row v = 0 has already been taken by the joint, so the highlight lands on v = 1, the
            // top of the tile's upper course.
            if (face && v <= 1) return s[0];
            return hash(x / 8, y / 4, seed + 16) % 3 == 0 ? s[3] : s[1];
        }
    }
    return s[1];
}

sf::Color CircuitPainter::finishLine(int x, int y) const {
    // Squares of 4 x 4 pixels.
    return positiveModulo(x / 4 + y / 4, 2) == 0 ? palette->chequerLight : palette->chequerDark;
}

sf::Color CircuitPainter::gridMark() const { return palette->gridMark; }

namespace {

// One period of a sky layer; written twice side by side so the right half continues the left.
class SkyTile {
public:
    explicit SkyTile(const sf::Color& fill) { tile.create(SKY_PERIOD, SKY_HEIGHT, fill); }

    // Columns wrap round the period and rows outside the tile are dropped, so shapes may hang over
    // an edge. One that leaves on the right comes back on the left, which keeps the seam unbroken.
    void set(int x, int y, const sf::Color& colour) {
        if (y < 0 || y >= static_cast<int>(SKY_HEIGHT)) return;
        tile.setPixel(static_cast<unsigned int>(positiveModulo(x, SKY_PERIOD)), static_cast<unsigned int>(y), colour);
    }

    void disc(float cx, float cy, float radius, const sf::Color& colour) {
        // The bounds are truncated, so the extra step makes sure that the last row is visited. The
        // distance test below decides what is really painted.
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius) + 1; y++)
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius) + 1; x++) {
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= radius * radius) set(x, y, colour);
            }
    }

    // Fills every column from its ground height down to the bottom.
    template <typename Height>
    void ground(Height height, const sf::Color& edge, const sf::Color& body) {
        for (int x = 0; x < SKY_PERIOD; x++) {
            // Row 0 is the top, so a smaller height means a taller hill. A height of SKY_HEIGHT or
            // more leaves the column as it was.
            const int top = static_cast<int>(height(static_cast<float>(x)));
            for (int y = top; y < static_cast<int>(SKY_HEIGHT); y++) {
                set(x, y, y == top ? edge : ((x + y) % 3 == 0 ? edge : body));
            }
        }
    }

    sf::Image doubled() const {
        sf::Image image;
        image.create(SKY_WIDTH, SKY_HEIGHT);
        image.copy(tile, 0, 0);
        image.copy(tile, SKY_PERIOD, 0);
        return image;
    }

private:
    sf::Image tile;
};

// A smooth ridge line that repeats every period: waves of whole numbers of cycles.
float ridge(float x, float base, float amplitude, int cycles, float phase) {
    // Both waves make a whole number of turns in 512 columns, so the line ends at the height it
    // began. Their weights add up to 1 and keep it within amplitude of base: the far hills stay
    // between rows 20 and 28.
    const float angle = x * 2.0f * PI / static_cast<float>(SKY_PERIOD);
    return base - amplitude * (0.6f * std::sin(angle * static_cast<float>(cycles) + phase) +
                               0.4f * std::sin(angle * static_cast<float>(cycles * 2 + 1) + 2.0f * phase));
}

}  // namespace

// Draws from far to near, each step over the one before: gradient, stars, clouds or other sky
// objects, and last the hills or the sea. Changing the order would put stars in front of the moon
// or the hills.
sf::Image CircuitPainter::skyBack() const {
    SkyTile tile(palette->skyTop);
    const unsigned int skySeed = seed + 30;
    for (int y = 0; y < static_cast<int>(SKY_HEIGHT); y++) {
        for (int x = 0; x < SKY_PERIOD; x++) {
            const float t = static_cast<float>(y) / (SKY_HEIGHT - 1);
            // Reduces the gradient to six tones and dithers between them. The index 0 to 5 is
            // divided by 5 to become a blend factor again.
            tile.set(x, y, blend(palette->skyTop, palette->skyHorizon, static_cast<float>(ditherIndex(t, 6, x, y)) / 5.0f));
        }
    }
    const SkyStyle style = palette->skyStyle;
    const bool night = style == SkyStyle::HAUNTED || style == SkyStyle::SPACE || style == SkyStyle::CASTLE;
    if (night) {
        // Space gets stars on about 2.5% of the pixels in the top 24 rows, the other dark skies on
        // about 1%.
        const float density = style == SkyStyle::SPACE ? 0.975f : 0.99f;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < SKY_PERIOD; x++)
                if (random01(x, y, skySeed) > density) tile.set(x, y, palette->skyDetail);
    }
    switch (style) {
        case SkyStyle::MEADOW:
        case SkyStyle::SEASIDE:
            // Fluffy clouds: flat bottoms, round tops.
            for (int k = 0; k < 7; k++) {
                // Clouds start 73 columns apart plus a shift of 0 to 39, and each is three
                // overlapping discs with the middle one raised.
                const float cx = static_cast<float>(k * 73 + static_cast<int>(hash(k, 1, skySeed) % 40));
                const float cy = 15.0f + static_cast<float>(hash(k, 2, skySeed) % 5);
                for (int b = 0; b < 3; b++) tile.disc(cx + static_cast<float>(b) * 5.0f, cy - (b == 1 ? 1.5f : 0.0f), 3.5f, palette->skyDetail);
            }
            break;
        case SkyStyle::HAUNTED:
            tile.disc(140.0f, 17.0f, 6.0f, palette->skyDetail);
            // Covers most of the moon with the horizon colour, so it has to follow the full disc.
            tile.disc(143.0f, 16.0f, 5.0f, palette->skyHorizon);  // a crescent
            break;
        case SkyStyle::CASTLE:
            // Stalactites hanging into the glow.
            for (int x = 0; x < SKY_PERIOD; x += 9) {
                // Lengths run from 14 to 19 rows. The half width shrinks by one for every 4 rows,
                // so a length of 16 starts 9 pixels wide and ends in a single one.
                const int length = 14 + static_cast<int>(hash(x, 3, skySeed) % 6);
                for (int y = 0; y < length; y++)
                    for (int w = -(length - y) / 4; w <= (length - y) / 4; w++) tile.set(x + w, y, palette->nearB);
            }
            break;
        case SkyStyle::SPACE:
            tile.disc(320.0f, 16.0f, 5.0f, palette->farHills);
            // The integer division moves the line down one row at a time, from row 14 on the left
            // to row 18 on the right, which tilts the ring.
            for (int x = -10; x <= 10; x++) tile.set(320 + x, 16 + x / 5, palette->skyDetail);  // its ring
            break;
    }
    if (style == SkyStyle::SEASIDE) {
        // The open sea to the horizon, with a few islands.
        for (int x = 0; x < SKY_PERIOD; x++) {
            // An island rises every 170 columns, 26 wide and up to 3 rows high. Columns 510 and
            // 511 would begin a fourth, but its height is still 0 there, so the seam has no step.
            const int island = x % 170 < 26 ? static_cast<int>(3.0f * std::sin(static_cast<float>(x % 170) * PI / 26.0f)) : 0;
            for (int y = 25 - island; y < static_cast<int>(SKY_HEIGHT); y++) {
                const bool land = y < 25;
                const bool glint = !land && random01(x, y, skySeed + 1) > 0.9f;
                tile.set(x, y, land ? palette->nearB : (glint ? palette->skyDetail : palette->farHills));
            }
        }
    } else {
        tile.ground([](float x) { return ridge(x, 24.0f, 4.0f, 3, 0.7f); }, palette->farHills, palette->farHills);
    }
    return tile.doubled();
}

// Starts from a transparent tile, so the back layer shows wherever nothing is drawn. Where a theme
// has ground it is painted last and hides the feet of the trees.
sf::Image CircuitPainter::skyFront() const {
    SkyTile tile(sf::Color::Transparent);
    const unsigned int skySeed = seed + 40;
    const sf::Color edge = palette->nearA, body = palette->nearB;
    switch (palette->skyStyle) {
        case SkyStyle::MEADOW:
            // Rounded trees along rolling fields.
            for (int k = 0; k < 16; k++) {
                // Sixteen trees at steps of 32 fill the 512 columns, each moved by up to 11 to
                // break the rhythm.
                const float cx = static_cast<float>(k * 32 + static_cast<int>(hash(k, 4, skySeed) % 12));
                const float r = 3.0f + static_cast<float>(hash(k, 5, skySeed) % 3);
                for (int y = 0; y < 6; y++) tile.set(static_cast<int>(cx), 27 - y, body);
                // Centring the crown one radius above row 24 puts its lower edge at that row
                // whatever its size, so it overlaps the top of the trunk.
                tile.disc(cx, 24.0f - r, r, edge);
            }
            tile.ground([](float x) { return ridge(x, 28.0f, 1.5f, 5, 0.2f); }, edge, body);
            break;
        case SkyStyle::SEASIDE:
            // Palms on the dunes.
            for (int k = 0; k < 6; k++) {
                const int x0 = k * 85 + static_cast<int>(hash(k, 6, skySeed) % 30);
                // The trunk leans one column to the right for every 4 rows, reaching x0 + 2, where
                // the leaves are centred.
                for (int y = 0; y < 10; y++) tile.set(x0 + y / 4, 28 - y, palette->rubble[3]);
                for (int f = -6; f <= 6; f++) {
                    // The leaves droop by one row for every 2 columns, from row 18 in the middle
                    // to row 21 at the tips.
                    tile.set(x0 + 2 + f, 18 + std::abs(f) / 2, palette->grass[3]);
                    tile.set(x0 + 2 + f, 19 + std::abs(f) / 2, palette->grass[1]);
                }
            }
            tile.ground([](float x) { return ridge(x, 28.0f, 2.0f, 4, 1.1f); }, edge, body);
            break;
        case SkyStyle::HAUNTED:
            // Bare crooked trees and a leaning house.
            for (int k = 0; k < 7; k++) {
                const int x0 = k * 73 + static_cast<int>(hash(k, 7, skySeed) % 20);
                // The trunk is straight for its lower part and bends right near the top, by 2
                // columns at the highest row.
                for (int y = 0; y < 11; y++) tile.set(x0 + (y > 6 ? (y - 6) / 2 : 0), 28 - y, body);
                for (int b = 0; b < 4; b++) tile.set(x0 - 1 - b, 23 - b, body), tile.set(x0 + 2 + b, 21 - b / 2, body);
            }
            // Higher rows are shifted further right, by 2 columns at the top and none at the foot,
            // which makes the house lean. The roof below is centred on column 208 to match.
            for (int y = 20; y < 28; y++)
                for (int x = 200; x < 212; x++) tile.set(x + (28 - y) / 4, y, body);
            for (int y = 0; y < 6; y++)
                for (int x = -y; x <= y; x++) tile.set(206 + 2 + x, 14 + y, body);
            // A single lit window, set after the walls because they would paint over it.
            tile.set(204, 23, palette->skyDetail);
            tile.ground([](float x) { return ridge(x, 28.0f, 1.0f, 6, 0.4f); }, edge, body);
            break;
        case SkyStyle::CASTLE:
            // Battlements with towers.
            for (int x = 0; x < SKY_PERIOD; x++) {
                // Towers repeat every 128 columns and merlons every 8. Both divide 512, so the
                // wall meets itself at the seam.
                const int tower = x % 128;
                int top = (x / 4) % 2 == 0 ? 22 : 24;
                // The roof climbs one row for every 2 columns from both sides, from row 17 at the
                // tower's edges to row 15 in the middle.
                if (tower >= 40 && tower < 52) top = tower < 46 ? 14 - (tower - 40) / 2 + 3 : 14 - (51 - tower) / 2 + 3;
                if (tower >= 40 && tower < 52 && top > 17) top = 17;
                for (int y = top; y < static_cast<int>(SKY_HEIGHT); y++)
                    tile.set(x, y, y % 4 == 0 || (x + (y / 4) * 4) % 8 == 0 ? edge : body);
            }
            // Lights a window in the first two of the four towers, after the stonework so that it
            // stays visible.
            tile.set(46, 20, palette->skyDetail);
            tile.set(46 + 128, 20, palette->skyDetail);
            break;
        case SkyStyle::SPACE:
            // Floating crystal spires.
            for (int k = 0; k < 9; k++) {
                const int x0 = k * 57 + static_cast<int>(hash(k, 8, skySeed) % 20);
                // Spires are 6 to 13 rows high and taper by one column a side for every 3 rows. No
                // ground is drawn under them, so they float, and the lighter left half suggests a
                // lit side.
                const int height = 6 + static_cast<int>(hash(k, 9, skySeed) % 8);
                const int base = 27 - static_cast<int>(hash(k, 10, skySeed) % 4);
                for (int y = 0; y < height; y++)
                    for (int w = -(height - y) / 3; w <= (height - y) / 3; w++)
                        tile.set(x0 + w, base - y, w < 0 ? edge : body);
            }
            break;
    }
    return tile.doubled();
}

// Paints one small tile of the given material as it looks away from the road. A wall is shown from
// above, in its top shades, because material() would give it just a flat body colour.
sf::Image CircuitPainter::edgeTile(Material ground) const {
    sf::Image image;
    image.create(EDGE_TILE, EDGE_TILE);
    const RoadPlace far{100.0f, 100.0f, 0.0f, 0.0f};
    for (unsigned int y = 0; y < EDGE_TILE; y++) {
        for (unsigned int x = 0; x < EDGE_TILE; x++) {
            const int u = static_cast<int>(x), v = static_cast<int>(y);
            image.setPixel(x, y, ground == Material::WALL ? wall(0, 0, u, v, false) : material(ground, u, v, far));
        }
    }
    return image;
}

}  // namespace assetgen
