/*
 * Writes text with glyphs cut from two pictures, a base and a mask, each holding two sets of
 * letters. loadAssets cuts every cell into a texture of its own in the one shared instance, and
 * has to run before text can show. Writing turns each character into a cell number, draws the base
 * glyph and then lays the mask over it in the text's colour. alignedStart serves both the drawing
 * and bounds, so measured and drawn text agree on where they begin.
 */
#include "gui/textutils.h"

#include <SFML/Graphics/Sprite.hpp>

#include "gui/picturefile.h"

TextUtils TextUtils::instance;

namespace {
constexpr int FIRST_DIGIT_CELL = 26;
// The order is that of the cells in the pictures: '.' is cell 36, '?' 39 and '/' 52. A mark put in
// between would shift those after it.
const std::string PUNCTUATION = ".()?!'\"-><+:[]_,/";
constexpr int FIRST_PUNCTUATION_CELL = 36;
}  // namespace

// Both cases share the letter cells: 'b' and 'B' give 1, and '7' gives 26 + 7 = 33. A character
// without a cell gets the question mark's, as does each byte of a character that takes several.
int getCharIndex(char c) {
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= '0' && c <= '9') {
        return FIRST_DIGIT_CELL + (c - '0');
    }
    const std::size_t mark = PUNCTUATION.find(c);
    if (c != '\0' && mark != std::string::npos) {
        return FIRST_PUNCTUATION_CELL + static_cast<int>(mark);
    }
    return TextUtils::QUESTION_MARK_CELL;
}

// Cells are numbered on through three rows, so the cells of the rows above are taken off before
// the column is worked out.
sf::Vector2i TextUtils::cellOffset(int cell) {
    if (cell < GLYPHS_IN_FIRST_ROW) {
        return {cell * GLYPH_PITCH, 0};
    }
    if (cell < GLYPHS_IN_FIRST_TWO_ROWS) {
        return {(cell - GLYPHS_IN_FIRST_ROW) * GLYPH_PITCH, GLYPH_PITCH};
    }
    return {(cell - GLYPHS_IN_FIRST_TWO_ROWS) * GLYPH_PITCH, 2 * GLYPH_PITCH};
}

void TextUtils::loadAssets(const std::string& baseFile, const std::string& maskFile,
                           const sf::Vector2i& originA, const sf::Vector2i& originB) {
    sf::Image base, mask;
    PictureFile::loadImage(base, baseFile);
    PictureFile::loadImage(mask, maskFile);
    for (int cell = 0; cell < NUM_GLYPHS; cell++) {
        const sf::Vector2i offset = cellOffset(cell);
        // The same area is cut from base and mask, so both pictures must have their glyphs at the
        // same places.
        const sf::IntRect areaA(originA + offset, {GLYPH_SIZE, GLYPH_SIZE});
        const sf::IntRect areaB(originB + offset, {GLYPH_SIZE, GLYPH_SIZE});
        // A picture that did not load is an empty image here, which leaves its textures empty
        // while the other picture's are still cut.
        PictureFile::cutTexture(instance.baseA[cell], base, areaA);
        PictureFile::cutTexture(instance.maskA[cell], mask, areaA);
        PictureFile::cutTexture(instance.baseB[cell], base, areaB);
        PictureFile::cutTexture(instance.maskB[cell], mask, areaB);
    }
}

const sf::Texture& TextUtils::getChar(char c, bool setA) {
    return (setA ? instance.baseA : instance.baseB)[getCharIndex(c)];
}

const sf::Texture& TextUtils::getCharAlpha(char c, bool setA) {
    return (setA ? instance.maskA : instance.maskB)[getCharIndex(c)];
}

// Turns the point the text is aligned to into the top left corner of its first glyph.
// Right-aligned text thus ends one scaled gap short of that point.
sf::Vector2f TextUtils::alignedStart(std::size_t length, sf::Vector2f position, float scale,
                                     TextAlign align, TextVerticalAlign verticalAlign) {
    // The width includes the gap after the last glyph.
    const float width = GLYPH_PITCH * scale * static_cast<float>(length);
    if (align == TextAlign::CENTER) {
        position.x -= width / 2.0f;
    } else if (align == TextAlign::RIGHT) {
        position.x -= width;
    }
    const float height = GLYPH_SIZE * scale;
    if (verticalAlign == TextVerticalAlign::CENTER) {
        position.y -= height / 2.0f;
    } else if (verticalAlign == TextVerticalAlign::BOTTOM) {
        position.y -= height;
    }
    return position;
}

sf::FloatRect TextUtils::bounds(std::size_t length, sf::Vector2f position, float scale,
                               TextAlign align, TextVerticalAlign verticalAlign) {
    // Without this, no glyphs less one gap would give a negative width.
    if (length == 0) return {};
    const sf::Vector2f start = alignedStart(length, position, scale, align, verticalAlign);
    // The last glyph's gap is not part of what is drawn.
    const float glyphs = GLYPH_PITCH * static_cast<float>(length) - (GLYPH_PITCH - GLYPH_SIZE);
    const float width = glyphs * scale;
    return {start, {width, GLYPH_SIZE * scale}};
}

void TextUtils::write(sf::RenderTarget& target, const std::string& text, sf::Vector2f position,
                      float scale, const sf::Color& color, bool setA, TextAlign align,
                      TextVerticalAlign verticalAlign) {
    sf::Vector2f pen = alignedStart(text.size(), position, scale, align, verticalAlign);
    const float step = GLYPH_PITCH * scale;
    for (const char c : text) {
        // A space draws nothing but still moves the pen on by a full step.
        if (c != ' ') {
            sf::Sprite glyph(getChar(c, setA));
            glyph.setPosition(pen);
            glyph.setScale(scale, scale);
            // A see-through colour fades the whole glyph, its shading as well as its face.
            glyph.setColor(sf::Color(255, 255, 255, color.a));
            target.draw(glyph);
            // The sprite keeps the base glyph's rectangle, which fits because both are cut to the
            // same size. Drawn second, the mask colours the face and leaves the shading around it.
            glyph.setTexture(getCharAlpha(c, setA));
            glyph.setColor(color);
            target.draw(glyph);
        }
        pen.x += step;
    }
}

void TextUtils::writeOutlined(sf::RenderTarget& target, const std::string& text,
                              sf::Vector2f position, float scale, const sf::Color& color,
                              const sf::Color& outline, bool setA, TextAlign align,
                              TextVerticalAlign verticalAlign) {
    // Aligned once for all the copies, so that each is off from the same corner.
    const sf::Vector2f start = alignedStart(text.size(), position, scale, align, verticalAlign);
    const float step = GLYPH_PITCH * scale;
    // The glyphs' faces in the outline's colour, one glyph pixel off in each of eight ways.
    sf::Sprite glyph;
    glyph.setScale(scale, scale);
    glyph.setColor(outline);
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            if (dx == 0 && dy == 0) continue;
            // The offset grows with the scale: at scale 2, dx = -1 and dy = 1 start the copy 2
            // pixels left and 2 down.
            sf::Vector2f pen =
                start + sf::Vector2f(static_cast<float>(dx), static_cast<float>(dy)) * scale;
            for (const char c : text) {
                if (c != ' ') {
                    // The sprite was made without a texture, so its rectangle is set from the
                    // glyph's.
                    glyph.setTexture(getCharAlpha(c, setA), true);
                    glyph.setPosition(pen);
                    target.draw(glyph);
                }
                pen.x += step;
            }
        }
    }
    // Written last, so that the text covers the copies where they run under it. The alignment is
    // not passed on, because start already includes it and it would be applied twice.
    write(target, text, start, scale, color, setA);
}
