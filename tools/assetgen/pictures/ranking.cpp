// End-of-race column: each driver's face in three moods (happy, sad, normal), one driver per
// line, and the place numbers 1 to 8 in black, yellow and red.
#include "pictures/canvas.h"
#include "pictures/characters.h"
#include "pictures/generators.h"
#include "pictures/itemart.h"
#include "pictures/palette.h"
#include "pictures/portraits.h"

namespace assetgen {

namespace {

// FACE_STEP is the face height plus one empty row; eight faces then fill rows 1 to 136 of the
// 137-row sheet.
constexpr int FACE_W = 14, FACE_H = 16, FACE_STEP = 17;
constexpr int NUMBER_STEP = 9;
// The entries add up to 6 across and 14 down, which fits the 9-pixel step between numbers and the
// 17-row step between styles.
const int NUMBER_COLUMNS[7] = {1, 1, 1, 1, 1, 1, 0};
const int NUMBER_ROWS[7] = {2, 2, 2, 2, 2, 2, 2};

struct NumberStyle {
    int top;
    sf::Color light, dark, contour;
};

}  // namespace

bool generateRankingPictures(const std::string& outDir) {
    Canvas c(124, 137);
    const auto& all = characters();
    // The order of characters() fixes each driver's line, and the list must hold at least eight.
    for (int d = 0; d < 8; d++) {
        const int y = 1 + d * FACE_STEP;
        drawPortrait(c, sf::IntRect(1, y, FACE_W, FACE_H), all[size_t(d)], Expression::HAPPY);
        drawPortrait(c, sf::IntRect(18, y, FACE_W, FACE_H), all[size_t(d)], Expression::SAD);
        drawPortrait(c, sf::IntRect(35, y, FACE_W, FACE_H), all[size_t(d)], Expression::NORMAL);
    }
    // The near-black numbers take a white contour because the ink one would merge with them.
    const NumberStyle styles[3] = {
        {1, sf::Color(70, 66, 90), sf::Color(16, 12, 28), palette::WHITE},
        {18, palette::PALE_YELLOW, palette::GOLD, palette::INK},
        {35, sf::Color(255, 120, 110), palette::RED, palette::INK},
    };
    // Each style fills one row with '1' to '8'.
    for (const NumberStyle& s : styles)
        for (int k = 0; k < 8; k++)
            itemart::bigGlyph(c, 52 + k * NUMBER_STEP + 1, s.top + 1, char('1' + k), NUMBER_COLUMNS, NUMBER_ROWS,
                              s.light, s.dark, s.contour);
    return savePicture(c, outDir, "assets/gui/ranking.png");
}

}  // namespace assetgen
