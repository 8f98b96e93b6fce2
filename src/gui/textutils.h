#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <array>
#include <string>

// Index of the glyph cell that draws c: 0-25 the letters a-z, 26-35 the digits, then
// . ( ) ? ! ' " - > < + : [ ] _ , /. The letters are capital-shaped, so a capital draws as its
// letter (a name typed "Tumbo" reads as it was typed). Everything else draws as '?'.
int getCharIndex(char c);

// The game's 8 x 8 bitmap font. Each glyph is drawn twice: the base glyph as it is, then the
// mask glyph tinted with the caller's colour. Two complete copies of the font (set A, the
// ordinary one, and set B) live in the same pictures.
class TextUtils {
   public:
    enum class TextAlign { CENTER = 0, LEFT = 1, RIGHT = 2 };
    enum class TextVerticalAlign { TOP = 0, CENTER = 1, BOTTOM = 2 };

    static constexpr int NUM_GLYPHS = 53;
    static constexpr int GLYPH_SIZE = 8;
    // Glyphs sit one pixel apart in the pictures, and the pen leaves the same gap.
    static constexpr int GLYPH_PITCH = GLYPH_SIZE + 1;
    static constexpr int GLYPHS_IN_FIRST_ROW = 13;
    static constexpr int GLYPHS_IN_FIRST_TWO_ROWS = 26;
    static constexpr int QUESTION_MARK_CELL = 39;

    static void loadAssets(const std::string& baseFile, const std::string& maskFile,
                           const sf::Vector2i& originA, const sf::Vector2i& originB);

    static const sf::Texture& getChar(char c, bool setA);
    static const sf::Texture& getCharAlpha(char c, bool setA);

    static void write(sf::RenderTarget& target, const std::string& text, sf::Vector2f position,
                      float scale, const sf::Color& color, bool setA = true,
                      TextAlign align = TextAlign::LEFT,
                      TextVerticalAlign verticalAlign = TextVerticalAlign::TOP);

    // The same with an outline one glyph pixel wide all round, for text over the course: it
    // reads on any ground.
    static void writeOutlined(sf::RenderTarget& target, const std::string& text,
                              sf::Vector2f position, float scale, const sf::Color& color,
                              const sf::Color& outline = sf::Color::Black, bool setA = true,
                              TextAlign align = TextAlign::LEFT,
                              TextVerticalAlign verticalAlign = TextVerticalAlign::TOP);

    // Top-left corner of the first glyph of a text of that length written with these
    // arguments; the pen then moves GLYPH_PITCH x scale to the right per character.
    static sf::Vector2f alignedStart(std::size_t length, sf::Vector2f position, float scale,
                                     TextAlign align, TextVerticalAlign verticalAlign);

    // The area the glyphs of a text of that length cover when written with these arguments (the
    // gap after the last glyph left out).
    static sf::FloatRect bounds(std::size_t length, sf::Vector2f position, float scale,
                                TextAlign align = TextAlign::LEFT,
                                TextVerticalAlign verticalAlign = TextVerticalAlign::TOP);

    // Place of a glyph cell relative to its set's origin in the pictures.
    static sf::Vector2i cellOffset(int cell);

    static TextUtils instance;

   private:
    using GlyphSet = std::array<sf::Texture, NUM_GLYPHS>;

    GlyphSet baseA, baseB, maskA, maskB;
};
