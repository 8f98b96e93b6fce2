/*
 * Draws item pictures and large numerals for other sheets to place. Shells, bananas and mushrooms
 * are built as models from ellipsoids and limbs, which render then projects into a cell through a
 * View. Coins, stars and bolts are painted straight onto the canvas, where later shapes cover
 * earlier ones and the contour comes last so that it follows the finished outline. Numerals are
 * stretched from the pixel font on a canvas of their own and then copied over. No state is kept
 * between calls.
 */
#include "pictures/itemart.h"

#include <cmath>

#include "pictures/palette.h"
#include "pictures/pixelfont.h"

namespace assetgen::itemart {

Model shell(sf::Color colour) {
    Model m;
    const sf::Color plate = mix(colour, palette::WHITE, 0.35f);
    m.ellipsoid({0, 0, 1.6f}, {7.2f, 7.2f, 1.6f}, palette::WHITE, 2);
    m.ellipsoid({0, 0, 2.6f}, {6.4f, 6.4f, 5.2f}, colour, 1);
    for (int i = 0; i < 5; i++) {
        const float a = i * 72.0f * 3.14159265f / 180.0f;
        // The plates sit on the dome's surface: 3.7 out from the axis, the dome is 2.6 + 5.2 *
        // sqrt(1 - (3.7 / 6.4)^2), or about 6.8, high. Changing the dome's radii means moving them
        // too.
        m.ellipsoid({3.7f * std::cos(a), 3.7f * std::sin(a), 6.9f}, {1.7f, 1.7f, 1.0f}, plate, 1);
    }
    m.ellipsoid({0, 0, 7.9f}, {2.0f, 2.0f, 0.6f}, plate, 1);
    return m;
}

Model banana() {
    Model m;
    const Vec3 points[5] = {{-6, 0, 7}, {-4, 0, 3.0f}, {0, 0, 1.8f}, {4, 0, 3.0f}, {6, 0, 7}};
    // Neighbouring limbs share a point and the radius 2.2 there, so the curve has no steps; only
    // the two outer ends taper to 1.2.
    for (int i = 0; i < 4; i++)
        m.limb(points[i], i == 0 ? 1.2f : 2.2f, points[i + 1], i == 3 ? 1.2f : 2.2f, palette::GOLD, 1);
    m.limb({-6, 0, 7}, 0.9f, {-6.5f, 0, 8.8f}, 0.6f, palette::BROWN, 2);
    m.limb({6, 0, 7}, 0.9f, {6.6f, 0, 8.2f}, 0.6f, palette::INK_SOFT, 2);
    return m;
}

Model mushroom() {
    Model m;
    m.ellipsoid({0, 0, 4.5f}, {4.2f, 4.2f, 4.5f}, sf::Color(250, 236, 210), 1);
    m.ellipsoid({0, 0, 10.0f}, {7.0f, 7.0f, 4.2f}, palette::RED, 2);
    m.ellipsoid({0, 6.0f, 11.4f}, {1.9f, 1.4f, 1.8f}, palette::WHITE, 3);
    for (float side : {-1.0f, 1.0f}) {
        m.ellipsoid({side * 5.0f, 3.4f, 11.3f}, {1.4f, 1.4f, 1.5f}, palette::WHITE, 3);
        // The eyes lie 4.1 from the axis on a stem of radius 4.2, so they just break its surface
        // on the +y side.
        m.ellipsoid({side * 1.3f, 3.9f, 4.6f}, {0.5f, 0.4f, 1.0f}, palette::INK, 4).flat = true;
    }
    m.ellipsoid({0, 0, 14.0f}, {2.0f, 2.0f, 0.8f}, palette::WHITE, 3);
    return m;
}

void render(Canvas& canvas, const Model& model, const sf::IntRect& cell, float scale, sf::Vector2f anchor, float yaw,
            float elevation) {
    View view;
    view.yaw = yaw;
    view.elevation = elevation;
    view.scale = scale;
    view.anchor = anchor;
    renderModel(model, view, canvas, cell);
}

void coin(Canvas& c, int left, int top, float halfWidth) {
    const float cx = left + 8.0f, cy = top + 8.0f;
    c.fillEllipse(cx, cy, halfWidth + 0.5f, 6.5f, palette::GOLD_DARK);
    // The floor of 0.6 keeps some gold on a coin seen edge-on: a half width of 1 would otherwise
    // leave 0.5. Height does not depend on halfWidth, so narrowing alone reads as turning.
    c.fillEllipse(cx - 0.5f, cy, std::max(halfWidth - 0.5f, 0.6f), 5.5f, palette::GOLD);
    if (halfWidth > 3) {
        c.fillEllipse(cx, cy, halfWidth * 0.45f, 3.0f, palette::GOLD_DARK);
        c.fillEllipse(cx - 0.5f, cy - 0.5f, halfWidth * 0.3f, 2.2f, palette::GOLD);
    }
    c.fillRect(int(cx - halfWidth * 0.5f), int(cy - 4), 1, 3, palette::PALE_YELLOW);
    c.outline(sf::IntRect(left, top, 16, 16), palette::INK);
}

void star(Canvas& c, const sf::IntRect& cell) {
    const float cx = cell.left + cell.width / 2.0f, cy = cell.top + cell.height / 2.0f + 0.5f;
    const float outer = std::min(cell.width, cell.height) / 2.0f - 1.0f, inner = outer * 0.45f;
    std::vector<sf::Vector2f> points;
    for (int i = 0; i < 10; i++) {
        // Starts straight up, since y grows downwards, and alternates outer and inner corners
        // every 36 degrees. In a 16 x 16 cell the radii are 7 and 3.15.
        const float a = -3.14159265f / 2 + i * 3.14159265f / 5;
        const float r = i % 2 ? inner : outer;
        points.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    c.fillPolygon(points, palette::GOLD);
    std::vector<sf::Vector2f> lit;
    for (const auto& p : points) lit.push_back({cx + (p.x - cx) * 0.6f - 0.5f, cy + (p.y - cy) * 0.6f - 0.5f});
    c.fillPolygon(lit, palette::PALE_YELLOW);
    c.fillRect(int(cx) - 2, int(cy) - 1, 1, 2, palette::INK);
    c.fillRect(int(cx) + 1, int(cy) - 1, 1, 2, palette::INK);
    c.outline(cell, palette::INK);
}

void thunderBolt(Canvas& c, const sf::IntRect& cell) {
    const float x = float(cell.left), y = float(cell.top), w = float(cell.width), h = float(cell.height);
    const std::vector<sf::Vector2f> bolt = {{x + w * 0.58f, y + 1},        {x + w * 0.2f, y + h * 0.55f},
                                            {x + w * 0.48f, y + h * 0.55f}, {x + w * 0.34f, y + h - 1},
                                            {x + w * 0.82f, y + h * 0.4f},  {x + w * 0.54f, y + h * 0.4f},
                                            {x + w * 0.76f, y + 1}};
    c.fillPolygon(bolt, palette::GOLD);
    c.line(int(x + w * 0.56f), int(y + 2), int(x + w * 0.32f), int(y + h * 0.52f), palette::PALE_YELLOW);
    c.outline(cell, palette::INK);
}

void bigGlyph(Canvas& canvas, int x, int y, char ch, const int columnWidths[7], const int rowHeights[7],
              sf::Color top, sf::Color bottom, sf::Color contour) {
    const auto& rows = pixelfont::glyph(ch);
    int totalHeight = 0, totalWidth = 0;
    for (int r = 0; r < 7; r++) totalHeight += rowHeights[r];
    for (int col = 0; col < 7; col++) totalWidth += columnWidths[col];
    // The spare pixel on each side gives the contour room, and the separate canvas keeps it from
    // tracing neighbouring pictures. The final blit shifts by -1 so that the body, not the
    // contour, starts at x, y.
    Canvas glyph(unsigned(totalWidth + 2), unsigned(totalHeight + 2));
    int py = 1;
    for (int r = 0; r < 7; r++) {
        int px = 1;
        for (int col = 0; col < 7; col++) {
            if (rows[size_t(r)][size_t(col)] == '#') {
                for (int j = 0; j < rowHeights[r]; j++) {
                    // Runs from 0 on the body's first row to 1 on its last, so the gradient spans
                    // the whole glyph; the max avoids dividing by zero for a body one pixel high.
                    const float t = float(py + j - 1) / float(std::max(totalHeight - 1, 1));
                    glyph.fillRect(px, py + j, columnWidths[col], 1, mix(top, bottom, t));
                }
            }
            px += columnWidths[col];
        }
        py += rowHeights[r];
    }
    glyph.outline(contour);
    canvas.blit(glyph, x - 1, y - 1);
}

}  // namespace assetgen::itemart
