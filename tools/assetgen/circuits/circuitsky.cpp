// The two sky layers of every theme: a far layer from the sky's top colour to its horizon with
// the far scenery, and a near layer of silhouettes, transparent above them.
#include <algorithm>
#include <cmath>

#include "circuits/circuitpainter.h"
#include "circuits/circuitpalette.h"
#include "circuits/paintnoise.h"

namespace assetgen {

using namespace paint;

namespace {

// Paints a theme's far and near sky layers pixel by pixel from its palette and seed. Both entry
// points draw one 512-pixel period on a SkyTile, which wraps columns and drops rows outside the
// image, then return two copies of it side by side. Later drawing covers earlier: the far layer
// goes from gradient to stars, scenery and ground, and the near layer puts its silhouettes down
// before the ground that hides their feet. Rows count downwards, so a smaller height value stands
// higher in the sky.
constexpr unsigned int SKY_WIDTH = 1024;
constexpr unsigned int SKY_HEIGHT = 32;
constexpr int SKY_PERIOD = 512;

// One period of a sky layer; written twice side by side so the right half continues the left.
class SkyTile {
public:
    // The fill shows wherever nothing is drawn: skyBack covers it with a gradient, while skyFront
    // passes a transparent one so that the far layer can show through.
    explicit SkyTile(const sf::Color& fill) { tile.create(SKY_PERIOD, SKY_HEIGHT, fill); }

    // Columns wrap, so a shape may run over one side and continue on the other: x = -3 lands on
    // column 509. Rows outside 0 to 31 are dropped, which lets callers draw shapes partly above or
    // below the image without clipping them first.
    void set(int x, int y, const sf::Color& colour) {
        if (y < 0 || y >= static_cast<int>(SKY_HEIGHT)) return;
        tile.setPixel(static_cast<unsigned int>(positiveModulo(x, SKY_PERIOD)), static_cast<unsigned int>(y), colour);
    }

    void disc(float cx, float cy, float radius, const sf::Color& colour) {
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius) + 1; y++)
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius) + 1; x++) {
                // Distances are taken from the pixel's centre, hence the 0.5, so centres and radii
                // may be fractional.
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= radius * radius) set(x, y, colour);
            }
    }

    // Fills every column from its ground height down to the bottom.
    template <typename Height>
    void ground(Height height, const sf::Color& edge, const sf::Color& body) {
        for (int x = 0; x < SKY_PERIOD; x++) {
            const int top = static_cast<int>(height(static_cast<float>(x)));
            // The top pixel takes the edge colour, and below it one diagonal in three repeats that
            // colour as texture. Passing the same colour twice gives a flat silhouette. A height
            // of 32 or more leaves the column untouched.
            for (int y = top; y < static_cast<int>(SKY_HEIGHT); y++) {
                set(x, y, y == top ? edge : ((x + y) % 3 == 0 ? edge : body));
            }
        }
    }

    sf::Image doubled() const {
        sf::Image image;
        image.create(SKY_WIDTH, SKY_HEIGHT);
        // The copy replaces pixels with their alpha instead of blending them, so transparent parts
        // of the near layer stay transparent over the opaque black of a new image.
        image.copy(tile, 0, 0);
        image.copy(tile, SKY_PERIOD, 0);
        return image;
    }

private:
    sf::Image tile;
};

// A smooth ridge line that repeats every period: waves of whole numbers of cycles.
float ridge(float x, float base, float amplitude, int cycles, float phase) {
    // Both waves complete a whole number of cycles in 512 columns, so the line meets itself at the
    // seam; a fractional count would leave a step there. The weights add up to 1, which keeps the
    // result within base plus or minus amplitude: base 24 and amplitude 4 stay between rows 20 and
    // 28.
    const float angle = x * 2.0f * PI / static_cast<float>(SKY_PERIOD);
    return base - amplitude * (0.6f * std::sin(angle * static_cast<float>(cycles) + phase) +
                               0.4f * std::sin(angle * static_cast<float>(cycles * 2 + 1) + 2.0f * phase));
}

// Flat-topped buttes standing out of low desert hills.
float mesaHeight(float x) {
    struct Butte {
        float centre, halfWidth, top;
    };
    static const Butte buttes[] = {{60.0f, 34.0f, 16.0f}, {190.0f, 20.0f, 18.0f}, {330.0f, 46.0f, 15.0f},
                                   {446.0f, 16.0f, 19.0f}};
    constexpr float SLOPE = 4.0f;
    float top = ridge(x, 27.0f, 1.5f, 4, 0.3f);
    for (const Butte& butte : buttes) {
        // The remainder gives the shorter way round the period, so a butte near one side would
        // also shape the columns at the other.
        const float d = std::fabs(std::remainder(x - butte.centre, static_cast<float>(SKY_PERIOD)));
        if (d < butte.halfWidth) {
            top = std::min(top, butte.top);
        } else if (d < butte.halfWidth + SLOPE) {
            // The flank falls in a straight line from the butte's top to row 27 over four columns.
            // For the butte at 60, column 96 is 36 away, so t is 0.5 and the height 21.5. Taking
            // the minimum keeps whichever of hill and butte stands higher.
            const float t = (d - butte.halfWidth) / SLOPE;
            top = std::min(top, butte.top + t * (27.0f - butte.top));
        }
    }
    return top;
}

// 0 at whole numbers, 1 halfway between: the teeth of a saw with both sides sloped.
float triangleWave(float t) { return 1.0f - std::fabs(2.0f * (t - std::floor(t)) - 1.0f); }

// Jagged mountains whose peaks carry snow.
void snowyPeaks(SkyTile& tile, const sf::Color& rock, const sf::Color& snow) {
    constexpr int CAP = 3;        // snow this deep below each column's top...
    constexpr int SNOW_LINE = 21; // ...on the parts higher than this
    for (int x = 0; x < SKY_PERIOD; x++) {
        const float fx = static_cast<float>(x);
        // The teeth are 64 and 32 columns wide, both divisors of 512, so the range repeats without
        // a break. Heights lie between 15.5 and 27 before they are cut to whole rows.
        const int top = static_cast<int>(27.0f - 8.0f * triangleWave(fx / 64.0f + 0.3f) -
                                         3.5f * triangleWave(fx / 32.0f + 0.1f));
        for (int y = top; y < static_cast<int>(SKY_HEIGHT); y++) {
            // Both limits apply: a column whose top is 19 gets snow on rows 19 and 20 but not on
            // 21, and one that starts at 21 or lower is bare rock.
            tile.set(x, y, (y < top + CAP && y < SNOW_LINE) ? snow : rock);
        }
    }
}

// Curtains of light over the night: a band that waves along the sky, dithered out at its edges.
void aurora(SkyTile& tile, const sf::Color& sky, const sf::Color& light, unsigned int skySeed) {
    for (int x = 0; x < SKY_PERIOD; x++) {
        const float angle = static_cast<float>(x) * 2.0f * PI / static_cast<float>(SKY_PERIOD);
        const float centre = 8.0f + 3.0f * std::sin(angle * 3.0f + 0.5f) + 1.5f * std::sin(angle * 7.0f);
        const float strength = valueNoise(static_cast<float>(x), 0.0f, 24.0f, skySeed + 2, SKY_PERIOD / 24);
        for (int y = 1; y < 18; y++) {
            // The falloff is 1 on the band's centre line and reaches 0 at 4.5 rows from it. The
            // centre lies no lower than row 12.5, so the light has faded out by row 17, the last
            // one visited.
            const float falloff = 1.0f - std::fabs(static_cast<float>(y) - centre) / 4.5f;
            // The noise varies the brightness along the band. At half the falloff and a strength
            // of 0.5 the glow is 0.4; a pixel that passes the dither threshold with that value
            // gets the half-blended colour, since full light needs more than 0.75.
            const float glow = falloff * (0.4f + 0.8f * strength);
            if (glow > bayer(x, y)) tile.set(x, y, glow > 0.75f ? light : blend(sky, light, 0.5f));
        }
    }
}

// A volcano on the horizon with a plume of smoke.
void volcano(SkyTile& tile, const sf::Color& rock, const sf::Color& smoke) {
    constexpr float CENTRE = 150.0f, CRATER = 4.0f, PEAK = 9.0f;
    for (int x = static_cast<int>(CENTRE) - 30; x <= static_cast<int>(CENTRE) + 30; x++) {
        // Distances inside the crater's half width count as 0, which gives the cone a flat top at
        // row 9. Beyond it the flank drops 0.6 rows a column and ends at row 24, 30 columns from
        // the centre. The ridge that skyBack draws later covers the foot.
        const float d = std::max(0.0f, std::fabs(static_cast<float>(x) - CENTRE) - CRATER);
        const int top = static_cast<int>(PEAK + d * 0.6f);
        for (int y = top; y < static_cast<int>(SKY_HEIGHT); y++) tile.set(x, y, rock);
    }
    for (int k = 0; k < 5; k++) {
        const float fk = static_cast<float>(k);
        // The puffs grow while drifting right and up, from radius 2 at row 7 to radius 4.8 near
        // row 0, where SkyTile cuts off what rises above the image.
        tile.disc(CENTRE + 2.0f + fk * 5.0f, PEAK - 2.0f - fk * 1.6f, 2.0f + fk * 0.7f, smoke);
    }
}

// Small islands floating far off, rock beneath and grass on top.
void islands(SkyTile& tile, const sf::Color& rock, const sf::Color& grass, unsigned int skySeed) {
    for (int k = 0; k < 3; k++) {
        // The second argument of hash separates the random properties of an item. Sharing a number
        // between two of them under the same seed would make them vary in step, so new scenery
        // should take a number not yet used here.
        const float cx = static_cast<float>(60 + k * 170 + static_cast<int>(hash(k, 11, skySeed) % 40));
        const float cy = 17.0f + static_cast<float>(hash(k, 12, skySeed) % 4);
        const float width = 9.0f + static_cast<float>(hash(k, 13, skySeed) % 6);
        for (int y = 0; y < 6; y++) {
            // The rock narrows by a sixth of the full width a row, which makes an upside-down cone
            // under the grass row.
            const float half = width * (1.0f - static_cast<float>(y) / 6.0f);
            for (int x = static_cast<int>(cx - half); x <= static_cast<int>(cx + half); x++) {
                tile.set(x, static_cast<int>(cy) + y, y == 0 ? grass : rock);
            }
        }
    }
}

// Tall cacti with raised arms.
void saguaros(SkyTile& tile, const sf::Color& light, const sf::Color& dark, unsigned int skySeed) {
    for (int k = 0; k < 10; k++) {
        const int x0 = k * 51 + static_cast<int>(hash(k, 14, skySeed) % 24);
        const int height = 9 + static_cast<int>(hash(k, 15, skySeed) % 7);
        const int base = 29;
        for (int y = 0; y < height; y++) {
            tile.set(x0, base - y, light);
            tile.set(x0 + 1, base - y, dark);
        }
        // The arm leaves the trunk at half height, runs three pixels out and then four up. A
        // height of 12 puts it on row 23 with its tip on row 19. An upright on the left is light
        // and one on the right dark, matching the two trunk columns.
        const int arm = base - height / 2;
        const int side = hash(k, 16, skySeed) % 2 == 0 ? -1 : 1;
        for (int d = 1; d <= 3; d++) tile.set(side < 0 ? x0 - d : x0 + 1 + d, arm, dark);
        for (int y = 1; y <= 4; y++) tile.set(side < 0 ? x0 - 3 : x0 + 4, arm - y, side < 0 ? light : dark);
    }
}

// Snowy pines in three tiers.
void pines(SkyTile& tile, const sf::Color& snow, const sf::Color& needles, unsigned int skySeed) {
    for (int k = 0; k < 18; k++) {
        const int x0 = k * 28 + static_cast<int>(hash(k, 17, skySeed) % 14);
        const int base = 28 - static_cast<int>(hash(k, 18, skySeed) % 3);
        const int size = 3 + static_cast<int>(hash(k, 19, skySeed) % 2);
        for (int tier = 0; tier < 3; tier++) {
            // Tiers are drawn from the bottom up and are one row taller than their spacing, so the
            // skirt of an upper tier covers the snowy first row of the one below. Reversing the
            // order would let the lower snow cut into the upper skirts.
            const int top = base - 3 - tier * size;
            for (int y = 0; y < size + 1; y++) {
                // The integer division yields 0, 0 and 1, so just the top tier is a pixel narrower
                // on both sides. The leftmost pixel of a row gets snow, as does the tier's whole
                // first row.
                for (int w = -y - 1 + tier / 2; w <= y + 1 - tier / 2; w++) {
                    tile.set(x0 + w, top + y, (y == 0 || w < -y + tier / 2) ? snow : needles);
                }
            }
        }
        tile.set(x0, base, needles);
    }
}

// Palms leaning over the undergrowth: a bent trunk and drooping fronds.
void palms(SkyTile& tile, const sf::Color& leaves, const sf::Color& trunk, unsigned int skySeed) {
    for (int k = 0; k < 8; k++) {
        const int x0 = k * 64 + static_cast<int>(hash(k, 20, skySeed) % 30);
        const int height = 12 + static_cast<int>(hash(k, 21, skySeed) % 6);
        const int lean = hash(k, 22, skySeed) % 2 == 0 ? -1 : 1;
        int x = x0;
        for (int y = 0; y < height; y++) {
            // The bend starts above half height and moves the trunk one column at every third row.
            // x keeps the final position, because the crown below must sit on the bent tip and not
            // over the root.
            if (y > height / 2 && y % 3 == 0) x += lean;
            tile.set(x, 28 - y, trunk);
        }
        const int crown = 28 - height;
        for (int f = -7; f <= 7; f++) {
            // Integer division keeps the fronds level for three pixels either side and then lets
            // them fall, by 1 row at 4 pixels and by 4 rows at 7.
            const int droop = (f * f) / 10;
            tile.set(x + f, crown + droop, leaves);
            tile.set(x + f, crown + droop + 1, trunk);
        }
        tile.disc(static_cast<float>(x) + 0.5f, static_cast<float>(crown), 2.0f, leaves);
    }
}

// Cloud tops rolling along below the horizon.
void cloudBank(SkyTile& tile, const sf::Color& white, const sf::Color& shade, unsigned int skySeed) {
    for (int k = 0; k < 14; k++) {
        const float cx = static_cast<float>(k * 37 + static_cast<int>(hash(k, 23, skySeed) % 16));
        const float radius = 4.0f + static_cast<float>(hash(k, 24, skySeed) % 4);
        const float cy = 29.0f - static_cast<float>(hash(k, 25, skySeed) % 3);
        // The shaded disc goes first and sits lower; the smaller white one over it leaves a rim of
        // shade along the underside.
        tile.disc(cx, cy + 1.5f, radius, shade);
        tile.disc(cx - 0.5f, cy, radius - 1.0f, white);
    }
    tile.ground([](float x) { return ridge(x, 29.0f, 1.0f, 8, 0.2f); }, white, shade);
}

}  // namespace

sf::Image CircuitPainter::skyBack() const {
    SkyTile tile(palette->skyTop);
    const unsigned int skySeed = seed + 30;
    for (int y = 0; y < static_cast<int>(SKY_HEIGHT); y++) {
        for (int x = 0; x < SKY_PERIOD; x++) {
            const float t = static_cast<float>(y) / (SKY_HEIGHT - 1);
            // The dither picks one of six steps, and dividing the index by 5 makes the first step
            // the pure top colour and the last the pure horizon colour.
            tile.set(x, y, blend(palette->skyTop, palette->skyHorizon, static_cast<float>(ditherIndex(t, 6, x, y)) / 5.0f));
        }
    }
    const SkyStyle style = palette->skyStyle;
    const bool night = style == SkyStyle::HAUNTED || style == SkyStyle::SPACE || style == SkyStyle::CASTLE ||
                       style == SkyStyle::FROST;
    if (night) {
        // A higher threshold means fewer stars. With evenly spread random values 0.975 lights
        // about one pixel in 40, and 0.99 about one in 100. They are set before the scenery, so a
        // moon or planet covers them.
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
                const float cx = static_cast<float>(k * 73 + static_cast<int>(hash(k, 1, skySeed) % 40));
                const float cy = 15.0f + static_cast<float>(hash(k, 2, skySeed) % 5);
                for (int b = 0; b < 3; b++) tile.disc(cx + static_cast<float>(b) * 5.0f, cy - (b == 1 ? 1.5f : 0.0f), 3.5f, palette->skyDetail);
            }
            break;
        case SkyStyle::HAUNTED:
            tile.disc(140.0f, 17.0f, 6.0f, palette->skyDetail);
            // This disc takes the horizon colour and hides the right side of the moon, leaving its
            // left rim.
            tile.disc(143.0f, 16.0f, 5.0f, palette->skyHorizon);  // a crescent
            break;
        case SkyStyle::CASTLE:
            // Stalactites hanging into the glow.
            for (int x = 0; x < SKY_PERIOD; x += 9) {
                const int length = 14 + static_cast<int>(hash(x, 3, skySeed) % 6);
                for (int y = 0; y < length; y++)
                    for (int w = -(length - y) / 4; w <= (length - y) / 4; w++) tile.set(x + w, y, palette->nearB);
            }
            break;
        case SkyStyle::SPACE:
            tile.disc(320.0f, 16.0f, 5.0f, palette->farHills);
            // Division towards zero keeps the ring level for four pixels either side of the middle
            // and tilts its ends by up to two rows.
            for (int x = -10; x <= 10; x++) tile.set(320 + x, 16 + x / 5, palette->skyDetail);  // its ring
            break;
        case SkyStyle::DESERT:
            tile.disc(250.0f, 9.0f, 9.0f, blend(palette->skyTop, palette->skyDetail, 0.45f));
            tile.disc(250.0f, 9.0f, 7.0f, palette->skyDetail);
            break;
        case SkyStyle::FROST:
            aurora(tile, palette->skyTop, palette->skyDetail, skySeed);
            break;
        case SkyStyle::JUNGLE:
            volcano(tile, palette->skyDetailB, palette->skyDetail);
            break;
        case SkyStyle::CLOUDS:
            tile.disc(380.0f, 8.0f, 6.0f, palette->skyDetail);
            islands(tile, palette->farHills, palette->skyDetailB, skySeed);
            break;
    }
    if (style == SkyStyle::SEASIDE) {
        // The open sea to the horizon, with a few islands.
        for (int x = 0; x < SKY_PERIOD; x++) {
            // An island fills the first 26 columns of a 170-column stretch. Its sine peaks at
            // column 13 with 3 rows, so land there starts at row 22 while the sea starts at row
            // 25.
            const int island = x % 170 < 26 ? static_cast<int>(3.0f * std::sin(static_cast<float>(x % 170) * PI / 26.0f)) : 0;
            for (int y = 25 - island; y < static_cast<int>(SKY_HEIGHT); y++) {
                const bool land = y < 25;
                const bool glint = !land && random01(x, y, skySeed + 1) > 0.9f;
                tile.set(x, y, land ? palette->nearB : (glint ? palette->skyDetail : palette->farHills));
            }
        }
    } else if (style == SkyStyle::DESERT) {
        tile.ground(mesaHeight, palette->farHills, palette->farHills);
    } else if (style == SkyStyle::FROST) {
        snowyPeaks(tile, palette->farHills, palette->skyDetailB);
    } else if (style == SkyStyle::JUNGLE) {
        tile.ground([](float x) { return ridge(x, 25.0f, 3.0f, 5, 1.3f); }, palette->farHills, palette->farHills);
    } else if (style == SkyStyle::CLOUDS) {
        tile.ground([](float x) { return ridge(x, 27.0f, 1.5f, 7, 0.4f); }, palette->nearA, palette->nearB);
    } else {
        tile.ground([](float x) { return ridge(x, 24.0f, 4.0f, 3, 0.7f); }, palette->farHills, palette->farHills);
    }
    return tile.doubled();
}

sf::Image CircuitPainter::skyFront() const {
    SkyTile tile(sf::Color::Transparent);
    const unsigned int skySeed = seed + 40;
    const sf::Color edge = palette->nearA, body = palette->nearB;
    switch (palette->skyStyle) {
        case SkyStyle::MEADOW:
            // Rounded trees along rolling fields.
            for (int k = 0; k < 16; k++) {
                const float cx = static_cast<float>(k * 32 + static_cast<int>(hash(k, 4, skySeed) % 12));
                const float r = 3.0f + static_cast<float>(hash(k, 5, skySeed) % 3);
                for (int y = 0; y < 6; y++) tile.set(static_cast<int>(cx), 27 - y, body);
                // The crown's lower rim ends at row 24 whatever its radius, so it covers the top
                // of the trunk, which reaches up to row 22.
                tile.disc(cx, 24.0f - r, r, edge);
            }
            tile.ground([](float x) { return ridge(x, 28.0f, 1.5f, 5, 0.2f); }, edge, body);
            break;
        case SkyStyle::SEASIDE:
            // Palms on the dunes.
            for (int k = 0; k < 6; k++) {
                const int x0 = k * 85 + static_cast<int>(hash(k, 6, skySeed) % 30);
                for (int y = 0; y < 10; y++) tile.set(x0 + y / 4, 28 - y, palette->rubble[3]);
                for (int f = -6; f <= 6; f++) {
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
                for (int y = 0; y < 11; y++) tile.set(x0 + (y > 6 ? (y - 6) / 2 : 0), 28 - y, body);
                for (int b = 0; b < 4; b++) tile.set(x0 - 1 - b, 23 - b, body), tile.set(x0 + 2 + b, 21 - b / 2, body);
            }
            for (int y = 20; y < 28; y++)
                for (int x = 200; x < 212; x++) tile.set(x + (28 - y) / 4, y, body);
            for (int y = 0; y < 6; y++)
                for (int x = -y; x <= y; x++) tile.set(206 + 2 + x, 14 + y, body);
            tile.set(204, 23, palette->skyDetail);
            tile.ground([](float x) { return ridge(x, 28.0f, 1.0f, 6, 0.4f); }, edge, body);
            break;
        case SkyStyle::CASTLE:
            // Battlements with towers.
            for (int x = 0; x < SKY_PERIOD; x++) {
                const int tower = x % 128;
                int top = (x / 4) % 2 == 0 ? 22 : 24;
                // Towers recur every 128 columns, which divides 512, so they line up across the
                // seam. Their roofs climb from row 17 at the sides to row 15 in the middle.
                if (tower >= 40 && tower < 52) top = tower < 46 ? 14 - (tower - 40) / 2 + 3 : 14 - (51 - tower) / 2 + 3;
                if (tower >= 40 && tower < 52 && top > 17) top = 17;
                for (int y = top; y < static_cast<int>(SKY_HEIGHT); y++)
                    tile.set(x, y, y % 4 == 0 || (x + (y / 4) * 4) % 8 == 0 ? edge : body);
            }
            tile.set(46, 20, palette->skyDetail);
            tile.set(46 + 128, 20, palette->skyDetail);
            break;
        case SkyStyle::SPACE:
            // Floating crystal spires.
            for (int k = 0; k < 9; k++) {
                const int x0 = k * 57 + static_cast<int>(hash(k, 8, skySeed) % 20);
                const int height = 6 + static_cast<int>(hash(k, 9, skySeed) % 8);
                const int base = 27 - static_cast<int>(hash(k, 10, skySeed) % 4);
                for (int y = 0; y < height; y++)
                    for (int w = -(height - y) / 3; w <= (height - y) / 3; w++)
                        tile.set(x0 + w, base - y, w < 0 ? edge : body);
            }
            break;
        case SkyStyle::DESERT:
            saguaros(tile, edge, body, skySeed);
            tile.ground([](float x) { return ridge(x, 28.0f, 2.5f, 3, 0.5f); }, palette->sand[2], palette->skyDetailB);
            break;
        case SkyStyle::FROST:
            pines(tile, edge, body, skySeed);
            tile.ground([](float x) { return ridge(x, 28.0f, 1.5f, 6, 0.9f); }, edge, palette->snow[1]);
            break;
        case SkyStyle::JUNGLE:
            palms(tile, edge, body, skySeed);
            tile.ground([](float x) { return ridge(x, 27.0f, 2.0f, 9, 0.6f); }, edge, body);
            break;
        case SkyStyle::CLOUDS:
            // The bank draws its own ground, so no separate call follows here.
            cloudBank(tile, edge, body, skySeed);
            break;
    }
    return tile.doubled();
}


}  // namespace assetgen
