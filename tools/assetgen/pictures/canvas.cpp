/*
 * Draws pixel art on an sf::Image with hard edges. Shapes, copies and patterns reach the image
 * through set(), which replaces a pixel, or blend(), which lays a colour over what is there. Both
 * ignore coordinates outside the image and get() reads transparent there, so drawing may hang over
 * the border without clipping of its own. The free functions derive colours for the drawing, and
 * savePicture() writes a canvas to disk.
 */
#include "pictures/canvas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

namespace assetgen {

Canvas::Canvas(unsigned width, unsigned height, sf::Color fill) { image_.create(width, height, fill); }

Canvas::Canvas(const sf::Image& image) : image_(image) {}

bool Canvas::inside(int x, int y) const {
    return x >= 0 && y >= 0 && x < int(width()) && y < int(height());
}

sf::Color Canvas::get(int x, int y) const {
    return inside(x, y) ? image_.getPixel(unsigned(x), unsigned(y)) : sf::Color::Transparent;
}

void Canvas::set(int x, int y, sf::Color color) {
    if (inside(x, y)) image_.setPixel(unsigned(x), unsigned(y), color);
}

// Composites over the existing pixel with alpha kept separate from the colour channels. Fully
// transparent input changes nothing, and opaque input takes the direct path.
void Canvas::blend(int x, int y, sf::Color color) {
    if (!inside(x, y) || color.a == 0) return;
    if (color.a == 255) {
        set(x, y, color);
        return;
    }
    const sf::Color under = get(x, y);
    const float a = color.a / 255.0f;
    // The share of the lower pixel that still shows through. A channel of 200 at alpha 128 over an
    // opaque 100 gives a = 0.502, b = 0.498 and a result of 150. outA cannot be zero, since alpha
    // 0 has already returned.
    const float b = under.a / 255.0f * (1.0f - a);
    const float outA = a + b;
    auto channel = [&](sf::Uint8 top, sf::Uint8 bottom) {
        return sf::Uint8(std::lround((top * a + bottom * b) / outA));
    };
    set(x, y, sf::Color(channel(color.r, under.r), channel(color.g, under.g), channel(color.b, under.b),
                        sf::Uint8(std::lround(outA * 255.0f))));
}

void Canvas::fillRect(int x, int y, int w, int h, sf::Color color) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) blend(i, j, color);
}

// Uses set() because the corners are visited twice; blending would make a translucent colour
// stronger there.
void Canvas::strokeRect(int x, int y, int w, int h, sf::Color color) {
    for (int i = x; i < x + w; i++) {
        set(i, y, color);
        set(i, y + h - 1, color);
    }
    for (int j = y; j < y + h; j++) {
        set(x, j, color);
        set(x + w - 1, j, color);
    }
}

// A pixel is filled when its centre lies in the ellipse. Centre 4,4 with both radii 2 fills a 4 by
// 4 block without its corners: pixel 2,2 scores 1.125, pixel 2,3 scores 0.625.
void Canvas::fillEllipse(float cx, float cy, float rx, float ry, sf::Color color) {
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); y++) {
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); x++) {
            const float dx = (x + 0.5f - cx) / rx;
            const float dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) blend(x, y, color);
        }
    }
}

// Marks pixels that are inside but have one of their four neighbours outside, so the ring lies
// within the area fillEllipse() covers for the same values.
void Canvas::strokeEllipse(float cx, float cy, float rx, float ry, sf::Color color) {
    auto in = [&](int x, int y) {
        const float dx = (x + 0.5f - cx) / rx;
        const float dy = (y + 0.5f - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    for (int y = int(std::floor(cy - ry)) - 1; y <= int(std::ceil(cy + ry)) + 1; y++) {
        for (int x = int(std::floor(cx - rx)) - 1; x <= int(std::ceil(cx + rx)) + 1; x++) {
            if (in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1)))
                set(x, y, color);
        }
    }
}

// Bresenham's line in integers, both ends included. dy is held negative so that one error sum
// serves each direction. From 0,0 to 3,1 it visits 0,0, then 1,0, then 2,1, then 3,1.
void Canvas::line(int x0, int y0, int x1, int y1, sf::Color color) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        blend(x0, y0, color);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Scanline fill by the even-odd rule: each row is sampled at its centre, and the spans between
// pairs of sorted crossings are filled.
void Canvas::fillPolygon(const std::vector<sf::Vector2f>& points, sf::Color color) {
    if (points.size() < 3) return;
    float top = points[0].y, bottom = points[0].y;
    for (const auto& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    for (int y = int(std::floor(top)); y <= int(std::ceil(bottom)); y++) {
        const float sy = y + 0.5f;
        std::vector<float> crossings;
        for (size_t i = 0; i < points.size(); i++) {
            const sf::Vector2f a = points[i], b = points[(i + 1) % points.size()];
            // The half-open test counts a vertex on the scanline once where the outline passes
            // through it. It also skips horizontal edges, so the division below never has a zero
            // divisor.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        // Takes pixels whose centres lie from the left crossing up to, but not including, the
        // right one: 2.5 and 5.5 fill 2, 3 and 4. Shapes sharing an edge therefore do not both
        // paint the same pixel.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            for (int x = int(std::ceil(crossings[i] - 0.5f)); x < int(std::ceil(crossings[i + 1] - 0.5f)); x++)
                blend(x, y, color);
    }
}

void Canvas::gradientRect(int x, int y, int w, int h, sf::Color top, sf::Color bottom) {
    for (int j = 0; j < h; j++) {
        // Dividing by h - 1 makes the last row exactly the bottom colour; a single row takes the
        // top colour instead of dividing by zero.
        const sf::Color c = mix(top, bottom, h > 1 ? float(j) / float(h - 1) : 0.0f);
        for (int i = 0; i < w; i++) set(x + i, y + j, c);
    }
}

// Colours fully transparent pixels that touch one of at least half opacity. Neighbours outside the
// region do not count, so adjacent artwork cannot leave marks here.
void Canvas::outline(const sf::IntRect& region, sf::Color color) {
    std::vector<sf::Vector2i> marks;
    for (int y = region.top; y < region.top + region.height; y++) {
        for (int x = region.left; x < region.left + region.width; x++) {
            if (get(x, y).a != 0) continue;
            auto solid = [&](int px, int py) {
                return region.contains(px, py) && get(px, py).a >= 128;
            };
            if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)) marks.push_back({x, y});
        }
    }
    // Drawn only after the scan; otherwise fresh outline pixels could count as solid and the
    // outline would spread.
    for (const auto& m : marks) set(m.x, m.y, color);
}

// Blends, so transparent source pixels leave the target visible.
void Canvas::blit(const Canvas& src, int dx, int dy, bool flipX) {
    for (int y = 0; y < int(src.height()); y++)
        for (int x = 0; x < int(src.width()); x++) {
            const int sx = flipX ? int(src.width()) - 1 - x : x;
            blend(dx + x, dy + y, src.get(sx, y));
        }
}

// Replaces pixels, alpha included, so transparent source pixels erase the target.
void Canvas::copy(const Canvas& src, const sf::IntRect& from, int dx, int dy) {
    for (int y = 0; y < from.height; y++)
        for (int x = 0; x < from.width; x++) set(dx + x, dy + y, src.get(from.left + x, from.top + y));
}

// The match is exact, alpha included.
void Canvas::recolour(const sf::IntRect& region, sf::Color from, sf::Color to) {
    for (int y = region.top; y < region.top + region.height; y++)
        for (int x = region.left; x < region.left + region.width; x++)
            if (get(x, y) == from) set(x, y, to);
}

// Each character becomes a square of scale pixels, and characters absent from the palette leave
// the canvas as it was. Flipping mirrors each row within its own length.
void Canvas::pattern(int x, int y, const std::vector<std::string>& rows,
                     const std::map<char, sf::Color>& palette, int scale, bool flipX) {
    for (size_t r = 0; r < rows.size(); r++) {
        const std::string& row = rows[r];
        for (size_t c = 0; c < row.size(); c++) {
            const auto found = palette.find(row[c]);
            if (found == palette.end()) continue;
            const int col = flipX ? int(row.size() - 1 - c) : int(c);
            fillRect(x + col * scale, y + int(r) * scale, scale, scale, found->second);
        }
    }
}

// Turns clockwise, one quarter at a time; the double modulo maps -1 to 3 turns. The side is taken
// from the region's width alone.
void Canvas::rotateSquare(const sf::IntRect& region, int quarterTurns) {
    const int n = region.width;
    for (int turn = 0; turn < ((quarterTurns % 4) + 4) % 4; turn++) {
        // A snapshot is needed because source and target overlap. With n = 3, the top left pixel
        // moves to the top right.
        std::vector<sf::Color> before(size_t(n * n));
        for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++) before[size_t(y * n + x)] = get(region.left + x, region.top + y);
        for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++)
                set(region.left + (n - 1 - y), region.top + x, before[size_t(y * n + x)]);
    }
}

bool Canvas::save(const std::string& path) const { return image_.saveToFile(path); }

// Factors up to 1 darken by multiplying; above 1 they move towards white, reaching it at 2. Factor
// 1.5 turns 100 into 178. Alpha is kept.
sf::Color shade(sf::Color c, float factor) {
    auto channel = [&](sf::Uint8 v) {
        if (factor <= 1.0f) return sf::Uint8(std::lround(v * factor));
        const float t = std::min(factor - 1.0f, 1.0f);
        return sf::Uint8(std::lround(v + (255 - v) * t));
    };
    return sf::Color(channel(c.r), channel(c.g), channel(c.b), c.a);
}

// Interpolates alpha as well as colour. Nothing clamps t, so it must stay within 0 to 1 for the
// results to fit a byte.
sf::Color mix(sf::Color a, sf::Color b, float t) {
    auto channel = [&](sf::Uint8 x, sf::Uint8 y) { return sf::Uint8(std::lround(x + (float(y) - float(x)) * t)); };
    return sf::Color(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

sf::Color withAlpha(sf::Color c, sf::Uint8 alpha) { return sf::Color(c.r, c.g, c.b, alpha); }

Ramp rampOf(sf::Color base) {
    // Shadows lean towards blue-violet and highlights towards warm white: the usual
    // hand-picked look of the era rather than a plain multiply.
    const sf::Color coolShadow(40, 24, 72);
    const sf::Color warmLight(255, 248, 220);
    Ramp ramp;
    // Both tints are opaque, so mixing also raises the alpha of a translucent base in each tone
    // but tone[2].
    ramp.tone[0] = mix(base, coolShadow, 0.55f);
    ramp.tone[1] = mix(base, coolShadow, 0.25f);
    ramp.tone[2] = base;
    ramp.tone[3] = mix(base, warmLight, 0.45f);
    return ramp;
}

// Creates the parent folders first. The error_code form reports a failure there without throwing,
// so it ends in the same message and false result as a failed save.
bool savePicture(const Canvas& canvas, const std::string& outDir, const std::string& relativePath) {
    const std::filesystem::path path = std::filesystem::path(outDir) / relativePath;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error || !canvas.save(path.string())) {
        std::cerr << "Error: could not write picture " << path.string() << std::endl;
        return false;
    }
    return true;
}

}  // namespace assetgen
