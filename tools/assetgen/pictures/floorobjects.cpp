// Things painted flat on the road: zippers, question panels, oil slicks, coins and ramp pieces.
// Orientation frames turn clockwise by a quarter each: frame 0 points up the course.
#include "pictures/generators.h"
#include "pictures/canvas.h"
#include "pictures/palette.h"

namespace assetgen {

namespace {

constexpr int TILE = 16;
constexpr int ORIENTATIONS = 4;

// Case matters in these pictures: W and w are separate palette keys. A picture given to
// fourOrientations has to be 16 x 16, because a whole TILE square is turned.
const std::vector<std::string> ZIPPER = {
    "kkkkkkkkkkkkkkkk",
    "kyyyyyyyyyyyyyyk",
    "kyoooooWWoooooyk",
    "kyooooWwwWooooyk",
    "kyoooWwwwwWoooyk",
    "kyooWwwWWwwWooyk",
    "kyoWwwWooWwwWoyk",
    "kyoWwWooooWwWoyk",
    "kyoooooWWoooooyk",
    "kyooooWwwWooooyk",
    "kyoooWwwwwWoooyk",
    "kyooWwwWWwwWooyk",
    "kyoWwwWooWwwWoyk",
    "kyoWwWooooWwWoyk",
    "kyyyyyyyyyyyyyyk",
    "kkkkkkkkkkkkkkkk",
};

// The light w edge at the top and left and the d edge at the bottom and right make the panel look
// raised. usedPanelColours recolours r, w and d, so a spent panel needs no picture of its own.
const std::vector<std::string> QUESTION = {
    "kkkkkkkkkkkkkkkk",
    "kwwwwwwwwwwwwwwk",
    "kwrrrrrrrrrrrrdk",
    "kwrrrrkkkkrrrrdk",
    "kwrrrkwwwwkrrrdk",
    "kwrrkwwkkwwkrrdk",
    "kwrrkwkrrkwkrrdk",
    "kwrrrkrrkwwkrrdk",
    "kwrrrrrkwwkrrrdk",
    "kwrrrrkwwkrrrrdk",
    "kwrrrrkwkrrrrrdk",
    "kwrrrrrkrrrrrrdk",
    "kwrrrrkwkrrrrrdk",
    "kwrrrrrkrrrrrrdk",
    "kwdddddddddddddk",
    "kkkkkkkkkkkkkkkk",
};

const std::vector<std::string> OIL = {
    "................",
    ".....kkkk.......",
    "...kkddddkk.....",
    "..kddddddddk.kk.",
    ".kddddhhdddddddk",
    ".kdddhhddddddddk",
    "kdddhddddddddddk",
    "kddddddddddddddk",
    "kdddddddddddddk.",
    ".kddddddddddddk.",
    "..kddddddddhddk.",
    ".kdddddddddhdk..",
    ".kdddkkdddddk...",
    "..kkk..kdddk....",
    ".........kk.....",
    "................",
};

const std::vector<std::string> COIN = {
    "..kkkk..",
    ".kyyyyk.",
    "kywwyyok",
    "kywyyyok",
    "kyyyyyok",
    "kyyyyook",
    ".kooook.",
    "..kkkk..",
};

const std::vector<std::string> COIN_TAKEN = {
    "........",
    "..dddd..",
    ".d....d.",
    ".d....d.",
    ".d....d.",
    ".d....d.",
    "..dddd..",
    "........",
};

// Only the outer ends of the two end pieces are closed by a k column. The stripes repeat every
// four pixels, so the 8-pixel middle piece joins onto copies of itself as well as onto the ends.
const std::vector<std::string> RAMP_H_LEFT = {
    "kkkkkkkk", "kwwwwwww", "kwyykkyy", "kwykkyyk", "kwkkyykk", "kwkyykky", "kddddddd", "kkkkkkkk"};
const std::vector<std::string> RAMP_H_MIDDLE = {
    "kkkkkkkk", "wwwwwwww", "kkyykkyy", "kyykkyyk", "yykkyykk", "ykkyykky", "dddddddd", "kkkkkkkk"};
const std::vector<std::string> RAMP_H_RIGHT = {
    "kkkkkkkk", "wwwwwwwk", "kkyykkdk", "kyykkydk", "yykkyydk", "ykkyykdk", "dddddddk", "kkkkkkkk"};

// Built on the first call and then shared by reference; a caller wanting other colours has to
// change a copy, as usedPanelColours does.
const std::map<char, sf::Color>& floorPalette() {
    static const std::map<char, sf::Color> p = {
        {'k', palette::INK},         {'y', palette::GOLD},          {'o', palette::ORANGE},
        {'W', palette::WHITE},       {'w', palette::PALE_YELLOW},   {'r', palette::PANEL_RED},
        {'d', palette::INK_SOFT},    {'h', palette::OIL_SHINE},
    };
    return p;
}

// Draws one picture in the four orientations along a row.
void fourOrientations(Canvas& canvas, int top, const std::vector<std::string>& rows,
                      const std::map<char, sf::Color>& colours) {
    for (int o = 0; o < ORIENTATIONS; o++) {
        canvas.pattern(o * TILE, top, rows, colours);
        // Turns the pixels already on the canvas by o quarters, so the picture must be drawn first
        // and must be alone in its square.
        canvas.rotateSquare(sf::IntRect(o * TILE, top, TILE, TILE), o);
    }
}

std::map<char, sf::Color> usedPanelColours() {
    std::map<char, sf::Color> p = floorPalette();
    p['r'] = palette::PANEL_USED;
    p['w'] = palette::PANEL_USED_LIGHT;
    p['d'] = shade(palette::PANEL_USED, 0.7f);
    return p;
}

// Ramp pieces of a vertical ramp are those of the horizontal one turned a quarter.
void rampPieces(Canvas& canvas, int left, bool vertical) {
    const std::vector<std::string>* pieces[3] = {&RAMP_H_LEFT, &RAMP_H_MIDDLE, &RAMP_H_RIGHT};
    for (int i = 0; i < 3; i++) {
        const int x = left + i * 8;
        canvas.pattern(x, 40, *pieces[i], floorPalette());
        // Each piece turns within its own 8 x 8 square, so the three still lie side by side on the
        // sheet. The closed left end of the first piece becomes the top end of a vertical ramp.
        if (vertical) canvas.rotateSquare(sf::IntRect(x, 40, 8, 8), 1);
    }
}

}  // namespace

bool generateFloorObjects(const std::string& outDir) {
    // Rows of the sheet: zippers from 0, oil from 16, coins from 32 and ramp pieces from 40, the
    // last two only 8 pixels high. Moving one means changing the fixed offsets below and in
    // rampPieces.
    Canvas misc(TILE * ORIENTATIONS, 48);
    fourOrientations(misc, 0, ZIPPER, floorPalette());
    fourOrientations(misc, 16, OIL, floorPalette());
    for (int o = 0; o < ORIENTATIONS; o++) misc.pattern(o * 8, 32, COIN, floorPalette(), 1, o % 2 == 1);
    // Uses a palette of its own because d is a solid colour in floorPalette, while the mark left
    // by a taken coin has to be faint.
    misc.pattern(4 * 8, 32, COIN_TAKEN, {{'d', withAlpha(palette::INK, 70)}});
    rampPieces(misc, 0, false);
    rampPieces(misc, 32, true);

    Canvas panel(TILE * ORIENTATIONS, 2 * TILE);
    fourOrientations(panel, 0, QUESTION, floorPalette());
    // Used panels lie exactly one tile below the fresh ones, so both states of an orientation
    // share the same x.
    fourOrientations(panel, 16, QUESTION, usedPanelColours());

    bool ok = savePicture(misc, outDir, "assets/objects/floor/misc.png");
    ok = savePicture(panel, outDir, "assets/objects/floor/question_panel.png") && ok;
    return ok;
}

}  // namespace assetgen
