// The game font: a base image (drawn untinted: the shadow) and a mask image (the glyph bodies in
// white, which the caller's colour tints), both with the same two sets of 53 cells. Set A has a
// plain drop shadow; set B, used for the exit question, a heavier extruded one. The base image
// also holds the HUD's coin icon.
#include "pictures/canvas.h"
#include "pictures/generators.h"
#include "pictures/palette.h"
#include "pictures/pixelfont.h"

namespace assetgen {

namespace {

constexpr int PITCH = pixelfont::CELL + 1;
constexpr int ROW_BREAKS[2] = {13, 26};
const sf::Vector2i ORIGIN_A(1, 1);
const sf::Vector2i ORIGIN_B(1, 32);
const sf::IntRect COIN_ICON(90, 62, 10, 14);
const sf::Color SET_B_SHADOW(90, 30, 120);

sf::Vector2i cellPosition(sf::Vector2i origin, int index) {
    const int row = index < ROW_BREAKS[0] ? 0 : index < ROW_BREAKS[1] ? 1 : 2;
    const int column = row == 0 ? index : row == 1 ? index - ROW_BREAKS[0] : index - ROW_BREAKS[1];
    return {origin.x + column * PITCH, origin.y + row * PITCH};
}

void drawSet(Canvas& base, Canvas& mask, sf::Vector2i origin, bool extruded) {
    const std::map<char, sf::Color> body = {{'#', sf::Color::White}};
    for (int i = 0; i < pixelfont::GAME_GLYPHS; i++) {
        const sf::Vector2i at = cellPosition(origin, i);
        const auto& rows = pixelfont::glyph(pixelfont::gameCharacter(i));
        if (extruded) {
            base.pattern(at.x + 1, at.y, rows, {{'#', SET_B_SHADOW}});
            base.pattern(at.x, at.y + 1, rows, {{'#', SET_B_SHADOW}});
        }
        base.pattern(at.x + 1, at.y + 1, rows, {{'#', extruded ? SET_B_SHADOW : palette::INK}});
        base.pattern(at.x, at.y, rows, body);
        mask.pattern(at.x, at.y, rows, body);
    }
}

void coinIcon(Canvas& c) {
    const float cx = COIN_ICON.left + 5.0f, cy = COIN_ICON.top + 7.0f;
    c.fillEllipse(cx, cy, 4.0f, 6.0f, palette::GOLD_DARK);
    c.fillEllipse(cx - 0.5f, cy - 0.3f, 3.2f, 5.2f, palette::GOLD);
    c.fillRect(int(cx) - 1, int(cy) - 3, 1, 6, palette::GOLD_DARK);
    c.fillRect(int(cx) - 2, int(cy) - 4, 1, 3, palette::PALE_YELLOW);
    c.outline(COIN_ICON, palette::INK);
}

// Wide enough for the longest row (the third: 27 cells) and its shadow.
constexpr int WIDTH = 245;
constexpr int HEIGHT = 78;

}  // namespace

bool generateFontPictures(const std::string& outDir) {
    Canvas base(WIDTH, HEIGHT), mask(WIDTH, HEIGHT);
    drawSet(base, mask, ORIGIN_A, false);
    drawSet(base, mask, ORIGIN_B, true);
    coinIcon(base);
    bool ok = savePicture(base, outDir, "assets/gui/letters.png");
    ok = savePicture(mask, outDir, "assets/gui/letters_alpha.png") && ok;
    return ok;
}

}  // namespace assetgen
