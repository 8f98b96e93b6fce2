// The race HUD: clock digits, the item box with its seven items, the big rank numbers and
// the speed lines of a boost. Numbers are light so that the colour the game tints them with
// shows true.
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/generators.h"
#include "pictures/itemart.h"
#include "pictures/palette.h"

namespace assetgen {

namespace {

const sf::Color NUMBER_TOP(255, 255, 255);
const sf::Color NUMBER_BOTTOM(196, 204, 230);

// Clock glyphs: 6 x 12 bodies with a contour, in 8 x 14 cells on a pitch of 9.
const int CLOCK_COLUMNS[7] = {1, 1, 1, 1, 1, 1, 0};
const int CLOCK_ROWS[7] = {2, 2, 2, 1, 2, 2, 1};
// Rank numbers: 14 x 18 bodies in 16 x 20 cells on a pitch of 17.
const int RANK_COLUMNS[7] = {2, 2, 2, 2, 2, 2, 2};
const int RANK_ROWS[7] = {3, 2, 3, 2, 3, 2, 3};

Canvas clockDigits() {
    Canvas c(108, 14);
    for (int d = 0; d < 10; d++)
        itemart::bigGlyph(c, 9 * d + 1, 1, char('0' + d), CLOCK_COLUMNS, CLOCK_ROWS, NUMBER_TOP, NUMBER_BOTTOM,
                          palette::INK);
    // Minute mark (one tick) and second mark (two ticks), high in their cells.
    c.fillRect(93, 1, 2, 5, NUMBER_TOP);
    c.fillRect(101, 1, 2, 5, NUMBER_TOP);
    c.fillRect(104, 1, 2, 5, NUMBER_TOP);
    c.outline(sf::IntRect(90, 0, 17, 14), palette::INK);
    return c;
}

void itemBox(Canvas& c, int left) {
    const sf::IntRect box(left, 0, 26, 18);
    c.fillRect(left + 1, 1, 24, 16, sf::Color(16, 20, 60, 170));
    c.strokeRect(left + 1, 1, 24, 16, palette::WHITE);
    c.strokeRect(left + 2, 2, 22, 14, palette::SKY);
    c.set(left + 1, 1, sf::Color::Transparent);
    c.set(left + 24, 1, sf::Color::Transparent);
    c.set(left + 1, 16, sf::Color::Transparent);
    c.set(left + 24, 16, sf::Color::Transparent);
    c.outline(box, palette::INK);
}

// An item drawn inside the box's 20 x 12 window.
void itemIcon(Canvas& c, int left, int item) {
    Canvas icon(16, 16);
    switch (item) {
        case 1: itemart::render(icon, itemart::mushroom(), {0, 0, 16, 16}, 0.85f, {8, 14.5f}, 180, 12); break;
        case 2: itemart::coin(icon, 0, 0, 6.0f); break;
        case 3: itemart::star(icon, {0, 0, 16, 16}); break;
        case 4: itemart::render(icon, itemart::banana(), {0, 0, 16, 16}, 1.0f, {8, 13.5f}, 160, 20); break;
        case 5: itemart::render(icon, itemart::shell(palette::GREEN), {0, 0, 16, 16}, 1.0f, {8, 13}, 0, 30); break;
        case 6: itemart::render(icon, itemart::shell(palette::RED), {0, 0, 16, 16}, 1.0f, {8, 13}, 0, 30); break;
        default: itemart::thunderBolt(icon, {2, 0, 12, 16}); break;
    }
    // The 16 x 16 icon is centred on the box; its empty border rows fall outside the window.
    c.blit(icon, left + 5, 1);
}

Canvas itemSheet() {
    Canvas c(215, 18);
    for (int k = 0; k < 8; k++) {
        itemBox(c, 27 * k);
        if (k > 0) itemIcon(c, 27 * k, k);
    }
    return c;
}

Canvas rankNumbers() {
    Canvas c(135, 20);
    for (int r = 1; r <= 8; r++)
        itemart::bigGlyph(c, 17 * (r - 1) + 1, 1, char('0' + r), RANK_COLUMNS, RANK_ROWS, NUMBER_TOP, NUMBER_BOTTOM,
                          palette::INK);
    return c;
}

// Streaks rushing out of the middle of the race view; each frame moves them further out.
Canvas speedLines(int frame) {
    constexpr int W = 256, H = 112, RAYS = 40;
    Canvas c(W, H);
    const float cx = W / 2.0f, cy = H * 0.55f;
    for (int i = 0; i < RAYS; i++) {
        const float a = i * 6.2831853f / RAYS + (i % 3) * 0.05f;
        const float start = 55.0f + float((i * 37 + frame * 19) % 70);
        const float length = 24.0f + float((i * 13) % 30);
        const sf::Color colour = withAlpha(palette::WHITE, sf::Uint8(i % 2 ? 170 : 110));
        for (float r = start; r < start + length; r += 0.5f) {
            const int x = int(cx + std::cos(a) * r * 1.4f), y = int(cy + std::sin(a) * r * 0.75f);
            c.set(x, y, colour);
            if (i % 3 == 0) c.set(x, y + 1, colour);
            if (i % 5 == 0) c.set(x + 1, y, colour);
        }
    }
    return c;
}

}  // namespace

bool generateHudPictures(const std::string& outDir) {
    bool ok = savePicture(clockDigits(), outDir, "assets/gui/digits.png");
    ok = savePicture(itemSheet(), outDir, "assets/gui/items.png") && ok;
    ok = savePicture(rankNumbers(), outDir, "assets/gui/ranks.png") && ok;
    for (int n = 0; n < 5; n++)
        ok = savePicture(speedLines(n), outDir, "assets/speed/pixel/speed" + std::to_string(n) + ".png") && ok;
    return ok;
}

}  // namespace assetgen
