// The game's icon in every size a desktop asks for: a kart coming round towards the player over
// a chequered line under the sky, on a rounded badge. Each size is drawn at its own size (the
// kart model rendered anew, one ray per pixel) rather than scaled from another.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "pictures/characters.h"
#include "pictures/generators.h"
#include "pictures/palette.h"

namespace assetgen {

namespace {

constexpr std::array<int, 7> ICON_SIZES = {16, 24, 32, 48, 64, 128, 256};

// Proportions of the icon, as fractions of its size.
constexpr float MARGIN = 1.0f / 32.0f;
constexpr float CORNER_RADIUS = 0.2f;
constexpr float HORIZON = 0.5f;
constexpr float STRIP_HEIGHT = 0.09f;
// Pixels of badge per unit of the kart model, and where the model's ground point falls.
constexpr float KART_SCALE_PER_PIXEL = 1.0f / 31.0f;
constexpr float KART_ANCHOR_X = 0.5f;
constexpr float KART_ANCHOR_Y = 0.84f;
// The kart seen from the front, turned a little to its right, from somewhat above.
constexpr float KART_YAW = 150.0f;
constexpr float KART_ELEVATION = 24.0f;
// A contour of one pixel for every this many pixels of size.
constexpr int PIXELS_PER_CONTOUR_PIXEL = 64;
// The strip has this many squares across the icon, in two rows.
constexpr int STRIP_SQUARES = 8;

const sf::Color ROAD(96, 88, 120);
const sf::Color ROAD_FAR(132, 124, 156);

bool insideRoundedSquare(float x, float y, float low, float high, float radius) {
    const float cx = std::clamp(x, low + radius, high - radius);
    const float cy = std::clamp(y, low + radius, high - radius);
    const float dx = x - cx, dy = y - cy;
    return x >= low && x <= high && y >= low && y <= high && dx * dx + dy * dy <= radius * radius;
}

sf::Color backgroundAt(int y, int size) {
    const float height = static_cast<float>(size);
    const float horizon = HORIZON * height;
    const float depth = static_cast<float>(y) / height;
    if (y < horizon) return mix(palette::SKY_LIGHT, palette::SKY, depth / HORIZON);
    return mix(ROAD_FAR, ROAD, (depth - HORIZON) / (1.0f - HORIZON));
}

// The chequered start line just below the horizon.
void drawStrip(Canvas& icon, int size) {
    const int top = static_cast<int>(HORIZON * static_cast<float>(size));
    const int rows = std::max(2, static_cast<int>(STRIP_HEIGHT * static_cast<float>(size)));
    const int square = std::max(1, size / STRIP_SQUARES);
    for (int y = top; y < top + rows; y++) {
        for (int x = 0; x < size; x++) {
            if (!icon.get(x, y).a) continue;
            const bool light = ((x / square) + ((y - top) * 2 / rows)) % 2 == 0;
            icon.set(x, y, light ? palette::WHITE : palette::INK);
        }
    }
}

void drawBadge(Canvas& icon, int size) {
    const float margin = std::max(1.0f, std::round(MARGIN * static_cast<float>(size)));
    const float low = margin, high = static_cast<float>(size) - margin;
    const float radius = CORNER_RADIUS * static_cast<float>(size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            // The centre of the pixel decides.
            if (insideRoundedSquare(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, low,
                                    high, radius)) {
                icon.set(x, y, backgroundAt(y, size));
            }
        }
    }
    drawStrip(icon, size);
}

void drawContour(Canvas& icon, int size) {
    const int thickness = std::max(1, size / PIXELS_PER_CONTOUR_PIXEL);
    for (int pass = 0; pass < thickness; pass++) icon.outline(palette::INK);
}

Canvas icon(int size) {
    Canvas canvas(static_cast<unsigned>(size), static_cast<unsigned>(size));
    drawBadge(canvas, size);
    View view;
    view.yaw = KART_YAW;
    view.elevation = KART_ELEVATION;
    view.scale = static_cast<float>(size) * KART_SCALE_PER_PIXEL;
    view.anchor = sf::Vector2f(KART_ANCHOR_X * static_cast<float>(size),
                               KART_ANCHOR_Y * static_cast<float>(size));
    renderModel(kartModel(characters()[0]), view, canvas, sf::IntRect(0, 0, size, size));
    drawContour(canvas, size);
    return canvas;
}

}  // namespace

bool generateIcons(const std::string& outDir) {
    bool ok = true;
    for (const int size : ICON_SIZES) {
        ok = savePicture(icon(size), outDir, "assets/icons/rallora_" + std::to_string(size) + ".png") &&
             ok;
    }
    return ok;
}

}  // namespace assetgen
