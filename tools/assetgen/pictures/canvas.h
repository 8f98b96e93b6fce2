#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// A small raster to draw pixel art on: plain pixel writes, filled shapes, outlines and
// copies, all clipped at the borders. Pictures are built from these and saved as PNG.
class Canvas {
   public:
    Canvas(unsigned width, unsigned height, sf::Color fill = sf::Color::Transparent);
    explicit Canvas(const sf::Image& image);

    unsigned width() const { return image_.getSize().x; }
    unsigned height() const { return image_.getSize().y; }
    bool inside(int x, int y) const;

    sf::Color get(int x, int y) const;
    void set(int x, int y, sf::Color color);
    // Draws color over the pixel with its alpha (source over).
    void blend(int x, int y, sf::Color color);

    void fillRect(int x, int y, int w, int h, sf::Color color);
    void strokeRect(int x, int y, int w, int h, sf::Color color);
    void fillEllipse(float cx, float cy, float rx, float ry, sf::Color color);
    void strokeEllipse(float cx, float cy, float rx, float ry, sf::Color color);
    void line(int x0, int y0, int x1, int y1, sf::Color color);
    void fillPolygon(const std::vector<sf::Vector2f>& points, sf::Color color);
    // Vertical gradient from top to bottom colour, inclusive, over a rectangle.
    void gradientRect(int x, int y, int w, int h, sf::Color top, sf::Color bottom);

    // Puts `color` on every transparent pixel of the region that touches an opaque one
    // (4-neighbourhood): the dark contour of pixel-art sprites.
    void outline(const sf::IntRect& region, sf::Color color);
    void outline(sf::Color color) { outline(sf::IntRect(0, 0, int(width()), int(height())), color); }

    // Copies src (alpha over) with its top-left corner at (dx, dy).
    void blit(const Canvas& src, int dx, int dy, bool flipX = false);
    // Copies a part of src without blending.
    void copy(const Canvas& src, const sf::IntRect& from, int dx, int dy);
    // Replaces every pixel of colour `from` by `to` inside region.
    void recolour(const sf::IntRect& region, sf::Color from, sf::Color to);

    // Draws ASCII art: each character of each row is looked up in `palette`; characters not
    // in it (usually '.') are left alone.
    void pattern(int x, int y, const std::vector<std::string>& rows,
                 const std::map<char, sf::Color>& palette, int scale = 1, bool flipX = false);

    // Rotates the drawing by 90 degrees clockwise `quarterTurns` times around the centre of a
    // square region, in place.
    void rotateSquare(const sf::IntRect& region, int quarterTurns);

    const sf::Image& image() const { return image_; }
    bool save(const std::string& path) const;

   private:
    sf::Image image_;
};

// Colour helpers shared by all pictures.
sf::Color shade(sf::Color c, float factor);              // darker (< 1) or lighter (> 1), alpha kept
sf::Color mix(sf::Color a, sf::Color b, float t);       // a towards b
sf::Color withAlpha(sf::Color c, sf::Uint8 alpha);
// Four tones of a material for shaded pixel art, darkest first.
struct Ramp {
    sf::Color tone[4];
};
Ramp rampOf(sf::Color base);

// Creates the folders of path and writes the canvas; says why on the error stream if it can't.
bool savePicture(const Canvas& canvas, const std::string& outDir, const std::string& relativePath);

}  // namespace assetgen
