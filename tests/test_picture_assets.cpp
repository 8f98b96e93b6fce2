// The picture contract: every file the game loads exists, every rectangle it cuts lies inside
// its picture and holds a drawing, and the kart sheets show twelve different views.
// Runs in the build folder, where the asset generator has written assets/.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <map>
#include <string>
#include <vector>

#include "shared/definitions.h"

namespace {

// What a rectangle must look like beyond holding visible pixels.
enum class Kind {
    MARK,    // anything visible (glyphs, particles, numbers, pictures with holes)
    SPRITE,  // drawn over the scene: nothing cut off at its left, right or top edge
    OPAQUE,  // fills its whole rectangle (backgrounds, tiles painted into the course)
};

struct Cut {
    const char* file;
    sf::IntRect rect;  // width or height 0: the whole file
    int count;         // frames cut by moving the rectangle by (dx, dy) each time
    int dx, dy;
    Kind kind;
    bool mirrored = false;  // cut from the horizontally flipped picture
};

constexpr Kind MARK = Kind::MARK, SPRITE = Kind::SPRITE, OPAQUE = Kind::OPAQUE;
const sf::IntRect WHOLE(0, 0, 0, 0);

// Every picture the game loads and every rectangle it cuts, in the order the game loads them.
const std::vector<Cut> PICTURE_CONTRACT = {
    // file                                        rectangle                 n   dx  dy  kind
    {"assets/gui/zenterra_logo.png",              WHOLE,                     1,  0,  0,  OPAQUE},
    {"assets/objects/floor/misc.png",             {0, 0, 16, 16},            4, 16,  0,  OPAQUE},  // zipper
    {"assets/objects/floor/question_panel.png",   {0, 0, 16, 16},            4, 16,  0,  OPAQUE},
    {"assets/objects/floor/question_panel.png",   {0, 16, 16, 16},           4, 16,  0,  OPAQUE},
    {"assets/objects/floor/misc.png",             {0, 16, 16, 16},           4, 16,  0,  MARK},    // oil slick
    {"assets/objects/floor/misc.png",             {0, 32, 8, 8},             5,  8,  0,  MARK},    // coins
    {"assets/objects/floor/misc.png",             {0, 40, 8, 8},             3,  8,  0,  OPAQUE},  // ramp
    {"assets/objects/floor/misc.png",             {32, 40, 8, 8},            3,  8,  0,  OPAQUE},  // ramp
    {"assets/misc/shadow.png",                    WHOLE,                     1,  0,  0,  MARK},
    {"assets/misc/congratulations.png",           {417, 153, 104, 30},       1,  0,  0,  MARK},    // podium
    {"assets/misc/congratulations.png",           {2, 51, 90, 95},           1,  0,  0,  SPRITE},  // fish
    {"assets/misc/congratulations.png",           {2, 148, 93, 95},          1,  0,  0,  SPRITE},
    {"assets/misc/congratulations.png",           {508, 51, 90, 95},         1,  0,  0,  SPRITE, true},
    {"assets/misc/congratulations.png",           {505, 148, 93, 95},        1,  0,  0,  SPRITE, true},
    {"assets/objects/wall/misc.png",              {2, 53, 24, 32},           1,  0,  0,  SPRITE},  // pipes
    {"assets/objects/wall/misc.png",              {158, 53, 24, 32},         1,  0,  0,  SPRITE},
    {"assets/objects/wall/misc.png",              {2, 20, 24, 32},           1,  0,  0,  SPRITE},  // stompblocks
    {"assets/objects/wall/misc.png",              {158, 20, 24, 32},         1,  0,  0,  SPRITE},
    {"assets/objects/wall/misc.png",              {2, 129, 16, 16},          1,  0,  0,  SPRITE},  // banana
    {"assets/objects/wall/misc.png",              {83, 129, 16, 16},         1,  0,  0,  SPRITE},  // shells
    {"assets/objects/wall/misc.png",              {172, 129, 16, 16},        1,  0,  0,  SPRITE},
    {"assets/misc/coin.png",                      {0, 0, 16, 16},            3, 16,  0,  SPRITE},
    {"assets/misc/coin.png",                      {16, 0, 16, 16},           1,  0,  0,  SPRITE, true},
    {"assets/misc/particles.png",                 {96, 61, 8, 16},           1,  0,  0,  MARK},    // splash
    {"assets/misc/particles.png",                 {105, 53, 24, 24},         1,  0,  0,  MARK},
    {"assets/misc/particles.png",                 {130, 61, 8, 16},          1,  0,  0,  MARK},
    {"assets/misc/particles.png",                 {79, 61, 16, 8},           1,  0,  0,  MARK},
    {"assets/misc/particles.png",                 {79, 52, 16, 8},           1,  0,  0,  MARK},
    {"assets/misc/particles.png",                 {1, 85, 24, 16},           4, 25,  0,  MARK},    // sparkles
    {"assets/misc/particles.png",                 {1, 1, 16, 16},            3, 26,  0,  MARK},    // wheel particles
    {"assets/misc/particles.png",                 {1, 26, 16, 8},            2,  0,  9,  MARK},    // spray
    {"assets/gui/ranking.png",                    {1, 1, 14, 16},            8,  0, 17,  SPRITE},  // happy faces
    {"assets/gui/ranking.png",                    {18, 1, 14, 16},           8,  0, 17,  SPRITE},  // sad
    {"assets/gui/ranking.png",                    {35, 1, 14, 16},           8,  0, 17,  SPRITE},  // normal
    {"assets/gui/ranking.png",                    {52, 1, 8, 16},            8,  9,  0,  MARK},    // black numbers
    {"assets/gui/ranking.png",                    {52, 18, 8, 16},           8,  9,  0,  MARK},    // yellow
    {"assets/gui/ranking.png",                    {52, 35, 8, 16},           8,  9,  0,  MARK},    // red
    {"assets/menu/start/background.png",          {246, 16, 512, 224},       1,  0,  0,  OPAQUE},  // title band
    {"assets/menu/start/background.png",          {6, 16, 234, 76},          1,  0,  0,  SPRITE},  // logo
    {"assets/gui/player_selection.png",           {0, 0, 256, 224},          1,  0,  0,  MARK},
    {"assets/gui/player_selection.png",           {281, 146, 38, 35},        1,  0,  0,  OPAQUE},  // cell frame
    {"assets/gui/player_selection.png",           {272, 24, 256, 16},        1,  0,  0,  OPAQUE},  // banner
    {"assets/gui/player_selection.png",           {352, 57, 16, 8},          1,  0,  0,  MARK},    // 1P marker
    {"assets/gui/player_selection.png",           {376, 48, 34, 10},         1,  0,  0,  OPAQUE},  // "ok?"
    {"assets/gui/player_selection.png",           {376, 59, 34, 10},         1,  0,  0,  OPAQUE},  // "ok!"
    {"assets/menu/start/background.png",          {764, 16, 512, 256},       1,  0,  0,  OPAQUE},  // standings band
    {"assets/menu/start/background.png",          {887, 301, 256, 224},      1,  0,  0,  MARK},    // standings panel
    {"assets/misc/congratulations.png",           {410, 2, 141, 14},         8,  0, 15,  MARK},    // banner
    {"assets/misc/congratulations.png",           {553, 2, 10, 15},          8,  0, 16,  MARK},    // one
    {"assets/misc/congratulations.png",           {564, 2, 12, 15},          8,  0, 16,  MARK},    // two
    {"assets/misc/congratulations.png",           {577, 2, 12, 15},          8,  0, 16,  MARK},    // three
    {"assets/misc/congratulations.png",           {418, 192, 16, 16},        3, 20,  0,  SPRITE},  // trophies
    {"assets/misc/congratulations.png",           {418, 209, 16, 16},        3, 20,  0,  SPRITE},
    {"assets/misc/congratulations.png",           {418, 227, 16, 16},        3, 20,  0,  SPRITE},
    {"assets/misc/congratulations.png",           {65, 2, 62, 22},           1,  0,  0,  MARK},    // ribbon
    // HUD and race official
    {"assets/gui/digits.png",                     {0, 0, 8, 14},            10,  9,  0,  MARK},
    {"assets/gui/digits.png",                     {90, 0, 8, 14},            2,  9,  0,  MARK},    // marks
    {"assets/gui/items.png",                      {0, 0, 26, 18},            8, 27,  0,  MARK},
    {"assets/gui/letters.png",                    {90, 62, 10, 14},          1,  0,  0,  SPRITE},  // coin icon
    {"assets/gui/ranks.png",                      {0, 0, 16, 20},            8, 17,  0,  MARK},
    {"assets/speed/pixel/speed0.png",             WHOLE,                     1,  0,  0,  MARK},
    {"assets/speed/pixel/speed1.png",             WHOLE,                     1,  0,  0,  MARK},
    {"assets/speed/pixel/speed2.png",             WHOLE,                     1,  0,  0,  MARK},
    {"assets/speed/pixel/speed3.png",             WHOLE,                     1,  0,  0,  MARK},
    {"assets/speed/pixel/speed4.png",             WHOLE,                     1,  0,  0,  MARK},
    {"assets/misc/cloudmarshal.png",              {1, 1, 40, 32},            5, 41,  0,  SPRITE},  // flag, sign
    {"assets/misc/cloudmarshal.png",              {3, 68, 40, 32},           1,  0,  0,  MARK},    // lap pose
    {"assets/misc/cloudmarshal.png",              {89, 34, 40, 32},          1,  0,  0,  SPRITE},  // fishing
    // The lap pose holds its pole up to the sign above the frame; the start and go poses reach
    // the light panel hanging at their side.
    {"assets/misc/cloudmarshal.png",              {1, 34, 40, 32},           2, 42,  0,  MARK},    // start, go
    {"assets/misc/cloudmarshal.png",              {43, 76, 30, 16},          4, 31,  0,  OPAQUE},  // lap signs
    {"assets/misc/cloudmarshal.png",              {168, 69, 8, 24},          4,  9,  0,  OPAQUE},  // lights
};

// Font cells: 46 per set, rows of 13, 13 and 20 cells on a pitch of 9.
std::vector<sf::IntRect> fontCells(sf::Vector2i origin) {
    std::vector<sf::IntRect> cells;
    for (int i = 0; i < 46; i++) {
        const int row = i < 13 ? 0 : i < 26 ? 1 : 2;
        const int column = row == 0 ? i : row == 1 ? i - 13 : i - 26;
        cells.push_back({origin.x + 9 * column, origin.y + 9 * row, 8, 8});
    }
    return cells;
}

const sf::Vector2i FONT_SET_A(1, 1), FONT_SET_B(1, 32);
constexpr int FRAME = 32;
constexpr int VIEWS = 12;

sf::Image load(const std::string& file) {
    sf::Image image;
    EXPECT_TRUE(image.loadFromFile(file)) << file << " is missing or unreadable";
    return image;
}

bool inside(const sf::Image& image, const sf::IntRect& r) {
    return r.left >= 0 && r.top >= 0 && r.width > 0 && r.height > 0 &&
           r.left + r.width <= int(image.getSize().x) && r.top + r.height <= int(image.getSize().y);
}

int visiblePixels(const sf::Image& image, const sf::IntRect& r) {
    int count = 0;
    for (int y = r.top; y < r.top + r.height; y++)
        for (int x = r.left; x < r.left + r.width; x++) count += image.getPixel(unsigned(x), unsigned(y)).a > 0;
    return count;
}

// Only empty space or the dark contour may touch a sprite's left, right and top edges;
// anything brighter there is a drawing cut off by the rectangle.
bool isEmptyOrContour(sf::Color c) { return c.a == 0 || (c.r < 70 && c.g < 70 && c.b < 70); }

std::string cutOffEdge(const sf::Image& image, const sf::IntRect& r) {
    for (int y = r.top; y < r.top + r.height; y++) {
        if (!isEmptyOrContour(image.getPixel(unsigned(r.left), unsigned(y)))) return "left";
        if (!isEmptyOrContour(image.getPixel(unsigned(r.left + r.width - 1), unsigned(y)))) return "right";
    }
    for (int x = r.left; x < r.left + r.width; x++)
        if (!isEmptyOrContour(image.getPixel(unsigned(x), unsigned(r.top)))) return "top";
    return "";
}

bool samePixels(const sf::Image& a, const sf::IntRect& ra, const sf::Image& b, const sf::IntRect& rb) {
    for (int y = 0; y < ra.height; y++)
        for (int x = 0; x < ra.width; x++)
            if (a.getPixel(unsigned(ra.left + x), unsigned(ra.top + y)) !=
                b.getPixel(unsigned(rb.left + x), unsigned(rb.top + y)))
                return false;
    return true;
}

sf::Image flipped(sf::Image image) {
    image.flipHorizontally();
    return image;
}

void checkRectangle(const std::string& what, const sf::Image& image, const sf::IntRect& r, Kind kind) {
    ASSERT_TRUE(inside(image, r)) << what << " lies outside its " << image.getSize().x << " x "
                                  << image.getSize().y << " picture";
    const int visible = visiblePixels(image, r);
    EXPECT_GT(visible, 0) << what << " is empty";
    if (kind == OPAQUE) {
        EXPECT_EQ(visible, r.width * r.height) << what << " has holes";
    }
    if (kind == SPRITE) {
        EXPECT_EQ(cutOffEdge(image, r), "") << what << " is cut off at an edge";
    }
}

TEST(PictureAssets, EveryRectangleLiesInsideItsPictureAndHoldsADrawing) {
    std::map<std::string, sf::Image> images;
    for (const Cut& cut : PICTURE_CONTRACT) {
        if (!images.count(cut.file)) images[cut.file] = load(cut.file);
        const sf::Image image = cut.mirrored ? flipped(images[cut.file]) : images[cut.file];
        ASSERT_GT(image.getSize().x, 0u) << cut.file;
        sf::IntRect r = cut.rect;
        if (r.width == 0) r = sf::IntRect(0, 0, int(image.getSize().x), int(image.getSize().y));
        for (int k = 0; k < cut.count; k++) {
            const sf::IntRect frame(r.left + k * cut.dx, r.top + k * cut.dy, r.width, r.height);
            checkRectangle(std::string(cut.file) + " rectangle (" + std::to_string(frame.left) + ", " +
                               std::to_string(frame.top) + ")" + (cut.mirrored ? " mirrored" : ""),
                           image, frame, cut.kind);
        }
    }
}

TEST(PictureAssets, MirroredCutsShowTheMirroredFrames) {
    // The fourth spinning coin is the side view seen from the other side, and the fishes facing
    // right are the fishes facing left: this only holds at the widths of 48 and 600 pixels.
    const sf::Image coin = load("assets/misc/coin.png");
    EXPECT_EQ(coin.getSize().x, 48u);
    const sf::Image fishes = load("assets/misc/congratulations.png");
    ASSERT_EQ(fishes.getSize().x, 600u);
    struct Pair {
        const sf::Image& image;
        sf::IntRect plain, mirrored;
    };
    const Pair pairs[] = {{coin, {16, 0, 16, 16}, {16, 0, 16, 16}},
                          {fishes, {2, 51, 90, 95}, {508, 51, 90, 95}},
                          {fishes, {2, 148, 93, 95}, {505, 148, 93, 95}}};
    for (const Pair& p : pairs) {
        ASSERT_TRUE(inside(p.image, p.plain));
        const sf::Image mirror = flipped(p.image);
        sf::Image plainCut;
        plainCut.create(unsigned(p.plain.width), unsigned(p.plain.height));
        plainCut.copy(p.image, 0, 0, p.plain);
        plainCut.flipHorizontally();
        EXPECT_TRUE(samePixels(plainCut, {0, 0, p.plain.width, p.plain.height}, mirror, p.mirrored))
            << "the mirrored rectangle at x " << p.mirrored.left << " does not show the mirrored frame";
    }
    // The mirrored coin must differ from the plain side view, or the spin shows one frame twice.
    EXPECT_FALSE(samePixels(coin, {16, 0, 16, 16}, flipped(coin), {16, 0, 16, 16}));
}

TEST(PictureAssets, EveryKartSheetShowsTwelveDistinctViewsAndTheTopRow) {
    std::vector<sf::Image> sheets;
    for (const std::string& file : DRIVER_ASSET_NAMES) {
        SCOPED_TRACE(file);
        const sf::Image sheet = load(file);
        ASSERT_GE(sheet.getSize().x, unsigned(FRAME * VIEWS));
        ASSERT_GE(sheet.getSize().y, unsigned(2 * FRAME));
        for (int f = 0; f < VIEWS; f++) {
            const sf::IntRect view(f * FRAME, FRAME, FRAME, FRAME);
            checkRectangle("view " + std::to_string(f), sheet, view, SPRITE);
            for (int g = 0; g < f; g++)
                EXPECT_FALSE(samePixels(sheet, view, sheet, {g * FRAME, FRAME, FRAME, FRAME}))
                    << "views " << g << " and " << f << " are the same picture";
        }
        for (int f = 0; f < 5; f++) checkRectangle("top row " + std::to_string(f), sheet, {f * FRAME, 0, FRAME, FRAME}, MARK);
        sheets.push_back(sheet);
    }
    // Eight different characters: no two sheets share their back view.
    for (size_t a = 0; a < sheets.size(); a++)
        for (size_t b = 0; b < a; b++)
            EXPECT_FALSE(samePixels(sheets[a], {0, FRAME, FRAME, FRAME}, sheets[b], {0, FRAME, FRAME, FRAME}))
                << DRIVER_ASSET_NAMES[a] << " and " << DRIVER_ASSET_NAMES[b] << " look the same";
}

TEST(PictureAssets, TheCameraSheetHasTheKartLayoutAndNothingOnIt) {
    const sf::Image invisible = load("assets/drivers/invisible.png");
    ASSERT_GE(invisible.getSize().x, unsigned(FRAME * VIEWS));
    ASSERT_GE(invisible.getSize().y, unsigned(2 * FRAME));
    EXPECT_EQ(visiblePixels(invisible, {0, 0, int(invisible.getSize().x), int(invisible.getSize().y)}), 0);
}

TEST(PictureAssets, FontHasFortySixDistinctGlyphsInBothSetsOfBothImages) {
    const sf::Image base = load("assets/gui/letters.png");
    const sf::Image mask = load("assets/gui/letters_alpha.png");
    for (const sf::Vector2i origin : {FONT_SET_A, FONT_SET_B}) {
        const std::vector<sf::IntRect> cells = fontCells(origin);
        for (size_t i = 0; i < cells.size(); i++) {
            const std::string what = "glyph " + std::to_string(i) + " of the set at y " + std::to_string(origin.y);
            checkRectangle(what + " (base)", base, cells[i], MARK);
            checkRectangle(what + " (mask)", mask, cells[i], MARK);
            for (size_t j = 0; j < i; j++)
                EXPECT_FALSE(samePixels(mask, cells[i], mask, cells[j])) << what << " repeats glyph " << j;
        }
    }
    // The mask is what the caller's colour tints: its glyph pixels are white.
    for (const sf::IntRect& cell : fontCells(FONT_SET_A))
        for (int y = cell.top; y < cell.top + cell.height; y++)
            for (int x = cell.left; x < cell.left + cell.width; x++) {
                const sf::Color c = mask.getPixel(unsigned(x), unsigned(y));
                if (c.a > 0) {
                    ASSERT_EQ(c, sf::Color::White) << "mask pixel (" << x << ", " << y << ")";
                }
            }
}

TEST(PictureAssets, PlayerSelectionBackgroundHasWindowsOntoTheCellsAndTheBanner) {
    const sf::Image selection = load("assets/gui/player_selection.png");
    // Where each driver and its cell frame are drawn, and where the banner scrolls.
    const int cellX[4] = {37, 85, 133, 181}, cellY[2] = {64, 128};
    for (int row = 0; row < 2; row++)
        for (int col = 0; col < 4; col++)
            EXPECT_EQ(visiblePixels(selection, {cellX[col], cellY[row] + 14, 38, 35}), 0)
                << "cell " << row * 4 + col << " is covered by the background";
    EXPECT_EQ(selection.getPixel(120, 32).a, 0) << "the banner window is covered";
    // Outside the windows the background is solid.
    EXPECT_EQ(selection.getPixel(5, 5).a, 255);
    EXPECT_EQ(selection.getPixel(250, 210).a, 255);
}

TEST(PictureAssets, TitleBandTilesWithoutASeam) {
    const sf::Image start = load("assets/menu/start/background.png");
    const sf::IntRect band(246, 16, 512, 224);
    ASSERT_TRUE(inside(start, band));
    // Neighbouring columns inside the band differ in some rows; the wrap from the last column
    // to the first must not differ much more than that.
    auto differingRows = [&](int xa, int xb) {
        int rows = 0;
        for (int y = band.top; y < band.top + band.height; y++) {
            const sf::Color a = start.getPixel(unsigned(xa), unsigned(y)), b = start.getPixel(unsigned(xb), unsigned(y));
            rows += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 90;
        }
        return rows;
    };
    int worstInside = 0;
    for (int x = band.left; x + 1 < band.left + band.width; x++) worstInside = std::max(worstInside, differingRows(x, x + 1));
    EXPECT_LE(differingRows(band.left + band.width - 1, band.left), worstInside);
}

}  // namespace
