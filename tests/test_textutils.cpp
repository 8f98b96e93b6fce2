/*
 * Checks how text becomes pixels: which glyph cell a character takes, where that cell lies in the
 * font picture, where an aligned text starts, and what is finally drawn. The first three tests
 * need no pictures, being plain arithmetic. The drawing tests create the fixture's pictures, load
 * the font, render a text off-screen and compare single pixels with the colours the fixture gives
 * for that cell. A glyph is a base picture with a mask picture over it, so many checks sample one
 * pixel in its left half and one in its right.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "gui/textutils.h"
#include "hudfixture.h"

using hudfixture::cellColor;
using hudfixture::HudPictures;
using Align = TextUtils::TextAlign;
using VAlign = TextUtils::TextVerticalAlign;

namespace {

// The rendered picture's size in pixels; the areas checked below must stay inside it.
const sf::Vector2u NATIVE(256, 224);

void loadFixtureFont() {
    TextUtils::loadAssets("assets/gui/letters.png", "assets/gui/letters_alpha.png", {1, 1}, {1, 32});
}

sf::Image writeOnImage(const std::string& text, sf::Vector2f position, float scale,
                       const sf::Color& color, bool setA, Align align, VAlign verticalAlign) {
    return hudfixture::render(NATIVE, [&](sf::RenderTarget& target) {
        TextUtils::write(target, text, position, scale, color, setA, align, verticalAlign);
    });
}

// Looks at alpha alone, so a black pixel still counts as drawn. The right and bottom edges are
// exclusive: {18, 0, 18, 16} covers columns 18 to 35.
bool isEmpty(const sf::Image& image, sf::IntRect area) {
    for (int y = area.top; y < area.top + area.height; y++) {
        for (int x = area.left; x < area.left + area.width; x++) {
            if (image.getPixel(x, y).a != 0) return false;
        }
    }
    return true;
}

// Whole-number division rounds down: a grey of 200 under a tint of 128 gives 25600 / 255 = 100.
// The result is opaque whatever the tint's alpha.
sf::Color tinted(const sf::Color& grey, const sf::Color& tint) {
    return sf::Color(grey.r * tint.r / 255, grey.g * tint.g / 255, grey.b * tint.b / 255, 255);
}

}  // namespace

TEST(TextUtils, CharactersMapToTheirGlyphCells) {
    // Capitals share the cells of the small letters. A character without a glyph gets 39, the cell
    // of '?'; '\x9b' covers a byte above 127, which is negative where char is signed.
    const struct {
        char c;
        int cell;
    } cases[] = {{'a', 0},  {'m', 12}, {'n', 13}, {'z', 25},  {'0', 26}, {'9', 35},
                 {'.', 36}, {'(', 37}, {')', 38}, {'?', 39},  {'!', 40}, {'\'', 41},
                 {'"', 42}, {'-', 43}, {'>', 44}, {'<', 45},  {'+', 46}, {':', 47},
                 {'[', 48}, {']', 49}, {'_', 50}, {',', 51},  {'/', 52},  {'A', 0},
                 {'M', 12}, {'Z', 25}, {'\0', 39}, {'~', 39}, {'@', 39}, {'\x9b', 39}};
    for (const auto& c : cases) {
        EXPECT_EQ(getCharIndex(c.c), c.cell) << "character '" << c.c << "'";
    }
}

TEST(TextUtils, CellsLieInThreeRowsOnAPitchOfNine) {
    // The letters fill two rows of 13, but the third row runs on without wrapping: cell 45 lies at
    // (45 - 26) * 9 = 171.
    EXPECT_EQ(TextUtils::cellOffset(0), sf::Vector2i(0, 0));
    EXPECT_EQ(TextUtils::cellOffset(12), sf::Vector2i(108, 0));
    EXPECT_EQ(TextUtils::cellOffset(13), sf::Vector2i(0, 9));
    EXPECT_EQ(TextUtils::cellOffset(25), sf::Vector2i(108, 9));
    EXPECT_EQ(TextUtils::cellOffset(26), sf::Vector2i(0, 18));
    EXPECT_EQ(TextUtils::cellOffset(45), sf::Vector2i(171, 18));
    EXPECT_EQ(TextUtils::cellOffset(51), sf::Vector2i(225, 18));
}

// The width counts the gap after the last glyph: 3 * 9 = 27, so x is 216 - 27 = 189. The height is
// the bare 8 of a glyph, so y is 100 - 8 = 92.
TEST(TextUtils, AlignmentMovesTheStartByTheWholeAdvancedWidth) {
    // The coin counter: three characters right- and bottom-aligned at (216, 100).
    EXPECT_EQ(TextUtils::alignedStart(3, {216, 100}, 1.0f, Align::RIGHT, VAlign::BOTTOM),
              sf::Vector2f(189, 92));
    // Scale counts before halving: the text is 5 * 18 = 90 wide and 16 high, so it starts 45 to
    // the left and 8 up.
    EXPECT_EQ(TextUtils::alignedStart(5, {100, 50}, 2.0f, Align::CENTER, VAlign::CENTER),
              sf::Vector2f(100 - 9 * 5, 50 - 8));
    EXPECT_EQ(TextUtils::alignedStart(4, {10, 20}, 3.0f, Align::LEFT, VAlign::TOP),
              sf::Vector2f(10, 20));
    EXPECT_EQ(TextUtils::alignedStart(0, {10, 20}, 1.0f, Align::RIGHT, VAlign::TOP),
              sf::Vector2f(10, 20));
}

TEST(TextUtils, WritesBaseGlyphsAndTintedMasksAtTheAlignedPlaces) {
    HudPictures pictures;
    loadFixtureFont();
    const sf::Image image = writeOnImage("x07", {216, 100}, 1.0f, sf::Color::Black, true,
                                         Align::RIGHT, VAlign::BOTTOM);
    const int cells[3] = {getCharIndex('x'), getCharIndex('0'), getCharIndex('7')};
    for (int i = 0; i < 3; i++) {
        // Glyphs start at 189, 198 and 207, each 8 pixels wide with one clear column after it.
        const unsigned int left = 189 + 9 * i;
        // Left half: the base glyph untinted; right half: the mask glyph tinted black.
        EXPECT_EQ(image.getPixel(left + 1, 95), cellColor(hudfixture::FONT_A, cells[i])) << i;
        EXPECT_EQ(image.getPixel(left + 6, 95), sf::Color::Black) << i;
        EXPECT_NE(image.getPixel(left, 92).a, 0) << "glyph top row " << i;
        EXPECT_NE(image.getPixel(left, 99).a, 0) << "glyph bottom row " << i;
        EXPECT_EQ(image.getPixel(left + 8, 95).a, 0) << "gap after glyph " << i;
    }
    // The rows just above and below the glyphs, then the nine columns before the first one, must
    // stay clear.
    EXPECT_TRUE(isEmpty(image, {189, 91, 27, 1}));
    EXPECT_TRUE(isEmpty(image, {189, 100, 27, 1}));
    EXPECT_TRUE(isEmpty(image, {180, 88, 9, 16}));
}

TEST(TextUtils, ColourTintsOnlyTheMaskAndSetBUsesItsOwnGlyphs) {
    HudPictures pictures;
    loadFixtureFont();
    const sf::Color tint(255, 128, 0);
    const struct {
        bool setA;
        hudfixture::Tag baseTag;
    } sets[] = {{true, hudfixture::FONT_A}, {false, hudfixture::FONT_B}};
    for (const auto& set : sets) {
        const sf::Image image =
            writeOnImage("q", {40, 40}, 2.0f, tint, set.setA, Align::LEFT, VAlign::TOP);
        const int cell = getCharIndex('q');
        // At scale 2 the offset (3, 7) falls in glyph pixel (1, 3), in the base half; column 51
        // falls in glyph pixel 5, in the mask half.
        EXPECT_EQ(image.getPixel(43, 47), cellColor(set.baseTag, cell));
        EXPECT_EQ(image.getPixel(51, 47), tinted(HudPictures::maskGrey(cell, set.setA), tint));
        EXPECT_EQ(image.getPixel(56, 47).a, 0) << "scaled glyph ends at 16 pixels";
    }
}

TEST(TextUtils, ASeeThroughColourFadesTheShadingAsWellAsTheFace) {
    HudPictures pictures;
    loadFixtureFont();
    const int cell = getCharIndex('q');
    const sf::Color opaqueShading = cellColor(hudfixture::FONT_A, cell);
    const sf::Image half = writeOnImage("q", {40, 40}, 2.0f, sf::Color(255, 128, 0, 128), true,
                                        Align::LEFT, VAlign::TOP);
    // The tolerance of 2 leaves room for rounding in the blending.
    EXPECT_NEAR(half.getPixel(43, 47).a, opaqueShading.a / 2, 2) << "shading half faded";
    EXPECT_NEAR(half.getPixel(51, 47).a, 128, 2) << "face half faded";
    const sf::Image gone = writeOnImage("q", {40, 40}, 2.0f, sf::Color(255, 128, 0, 0), true,
                                        Align::LEFT, VAlign::TOP);
    EXPECT_TRUE(isEmpty(gone, {40, 40, 16, 16}));
}

TEST(TextUtils, SpacesAdvanceWithoutDrawingAndEmptyTextDrawsNothing) {
    HudPictures pictures;
    loadFixtureFont();
    const sf::Image spaced =
        writeOnImage("a b", {0, 0}, 2.0f, sf::Color::White, true, Align::LEFT, VAlign::TOP);
    EXPECT_EQ(spaced.getPixel(1, 1), cellColor(hudfixture::FONT_A, 0));
    // Each character advances 18 pixels here, so the space owns columns 18 to 35 and 'b' starts at
    // 36.
    EXPECT_TRUE(isEmpty(spaced, {18, 0, 18, 16}));
    EXPECT_EQ(spaced.getPixel(37, 1), cellColor(hudfixture::FONT_A, 1));

    // A capital draws as its letter; a character without a glyph as '?'.
    const sf::Image capitals =
        writeOnImage("A@", {0, 0}, 1.0f, sf::Color::White, true, Align::LEFT, VAlign::TOP);
    EXPECT_EQ(capitals.getPixel(1, 1), cellColor(hudfixture::FONT_A, 0));
    EXPECT_EQ(capitals.getPixel(10, 1), cellColor(hudfixture::FONT_A, 39));

    const sf::Image empty =
        writeOnImage("", {100, 100}, 1.0f, sf::Color::White, true, Align::CENTER, VAlign::CENTER);
    EXPECT_TRUE(isEmpty(empty, {0, 0, 256, 224}));
}

TEST(TextUtils, MissingFontPicturesGiveOneLineEachAndDrawNothing) {
    HudPictures pictures(false);
    std::ostringstream errors;
    // Only the loading runs while the error stream is redirected. The old buffer has to go back
    // before `errors` is destroyed, or std::cerr would keep a dangling pointer.
    std::streambuf* saved = std::cerr.rdbuf(errors.rdbuf());
    loadFixtureFont();
    std::cerr.rdbuf(saved);
    const std::string text = errors.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find("assets/gui/letters.png"), std::string::npos);
    EXPECT_NE(text.find("assets/gui/letters_alpha.png"), std::string::npos);
    // Writing after a failed load must still be possible and leave the picture untouched.
    const sf::Image image =
        writeOnImage("abc", {10, 10}, 1.0f, sf::Color::Red, true, Align::LEFT, VAlign::TOP);
    EXPECT_TRUE(isEmpty(image, {0, 0, 256, 224}));
}
