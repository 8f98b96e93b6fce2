/*
 * Draws a character's head into a small picture cell and paints the mood on top by hand, pixel by
 * pixel. The head model is rendered once on a scratch canvas to measure it, and the measured box
 * gives the scale and anchor for the real rendering. The same view then projects the eye and mouth
 * anchors to pixels, so the painted marks land on the rendered face. The marks must follow the
 * rendering, or the head would cover them.
 */
#include "pictures/portraits.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

const sf::Color MOUTH_DARK(60, 20, 30);
const sf::Color MOUTH_RED(220, 60, 80);
const sf::Color TEAR(120, 200, 255);
const float PORTRAIT_YAW = 180.0f;
const float PORTRAIT_ELEVATION = 8.0f;

// Bounding box of what a view draws, found by rendering it once on a scratch canvas.
sf::IntRect drawnBounds(const Model& model, const View& view, int size) {
    Canvas scratch{unsigned(size), unsigned(size)};
    renderModel(model, view, scratch, sf::IntRect(0, 0, size, size));
    // The box starts inside out so that the first drawn pixel sets all four edges. The model must
    // draw at least one pixel: with none, a size of 64 would give a width of -64.
    int left = size, top = size, right = -1, bottom = -1;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            if (scratch.get(x, y).a > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Both edges are inclusive, hence the + 1: columns 10 to 19 are 10 wide.
    return sf::IntRect(left, top, right - left + 1, bottom - top + 1);
}

// Chooses the scale and anchor that fit the drawn head into the cell, centred, touching the bottom.
View fittedView(const Model& model, const sf::IntRect& cell) {
    const int scratchSize = 64;
    View probe;
    probe.yaw = PORTRAIT_YAW;
    probe.elevation = PORTRAIT_ELEVATION;
    // The probe is drawn large to measure finely, but the head must still fit the 64-pixel scratch
    // canvas, or the box would be cut off at its edge.
    probe.scale = 4.0f;
    probe.anchor = {scratchSize / 2.0f, scratchSize / 2.0f};
    const sf::IntRect b = drawnBounds(model, probe, scratchSize);
    // One pixel is kept free all round for the contour.
    const float fit = std::min(float(cell.width - 2) / float(b.width), float(cell.height - 2) / float(b.height));
    View view = probe;
    view.scale = probe.scale * fit * 0.98f;
    const float k = view.scale / probe.scale;
    const float centreX = b.left + b.width / 2.0f, bottomY = float(b.top + b.height);
    // Distances from the anchor shrink by k, so the box's offset is scaled before it is
    // subtracted. A box centre 2 pixels right of the probe anchor with k = 0.294 puts the anchor
    // at 7 - 0.59 = 6.41 in a 14-wide cell. The head's lower edge lands one row above the cell's,
    // which leaves room for the contour.
    view.anchor = {cell.width / 2.0f - (centreX - probe.anchor.x) * k, cell.height - 1 - (bottomY - probe.anchor.y) * k};
    return view;
}

void put(Canvas& c, sf::Vector2f at, int dx, int dy, sf::Color colour) {
    // floor keeps rounding in one direction below zero too: -0.5 becomes -1, where a plain cast
    // would give 0.
    c.set(int(std::floor(at.x)) + dx, int(std::floor(at.y)) + dy, colour);
}

void drawMouth(Canvas& c, sf::Vector2f m, Expression expression, int size) {
    // The mouth is five pixels wide in cells of 24 or more and three in smaller ones, before the
    // corners are added.
    const int wide = size >= 24 ? 2 : 1;
    switch (expression) {
        case Expression::NORMAL:
            for (int dx = -wide; dx <= wide; dx++) put(c, m, dx, 0, MOUTH_DARK);
            put(c, m, -wide - 1, -1, MOUTH_DARK);
            put(c, m, wide + 1, -1, MOUTH_DARK);
            break;
        case Expression::HAPPY:
            // An open mouth: a wide upper lip, a red row between dark corners, and a shorter lower
            // lip.
            for (int dx = -wide - 1; dx <= wide + 1; dx++) put(c, m, dx, -1, MOUTH_DARK);
            put(c, m, -wide - 1, 0, MOUTH_DARK);
            put(c, m, wide + 1, 0, MOUTH_DARK);
            for (int dx = -wide; dx <= wide; dx++) put(c, m, dx, 0, MOUTH_RED);
            for (int dx = -wide; dx <= wide; dx++) put(c, m, dx, 1, MOUTH_DARK);
            break;
        case Expression::SAD:
            for (int dx = -wide; dx <= wide; dx++) put(c, m, dx, 0, MOUTH_DARK);
            put(c, m, -wide - 1, 1, MOUTH_DARK);
            put(c, m, wide + 1, 1, MOUTH_DARK);
            break;
    }
}

// NORMAL matches neither branch and leaves the eyes as rendered.
void drawEyeMarks(Canvas& c, sf::Vector2f left, sf::Vector2f right, Expression expression) {
    if (expression == Expression::HAPPY) {
        // Sparkles of joy beside the eyes.
        put(c, left, 0, -1, sf::Color(255, 255, 255));
        put(c, right, 0, -1, sf::Color(255, 255, 255));
    } else if (expression == Expression::SAD) {
        // Worried brows and a tear.
        put(c, left, -1, -2, MOUTH_DARK);
        put(c, left, 0, -3, MOUTH_DARK);
        put(c, right, 1, -2, MOUTH_DARK);
        put(c, right, 0, -3, MOUTH_DARK);
        put(c, left, 0, 2, TEAR);
        put(c, left, 0, 3, TEAR);
    }
}

}  // namespace

void drawPortrait(Canvas& canvas, const sf::IntRect& cell, const Character& character, Expression expression) {
    FaceAnchors anchors;
    // headModel supplies the anchors along with the model, so they are read only after this call.
    const Model head = headModel(character, anchors);
    const View view = fittedView(head, cell);
    renderModel(head, view, canvas, cell);
    const sf::Vector2f left = projectPoint(anchors.leftEye, view, cell);
    const sf::Vector2f right = projectPoint(anchors.rightEye, view, cell);
    const sf::Vector2f mouth = projectPoint(anchors.mouth, view, cell);
    drawMouth(canvas, mouth, expression, cell.width);
    drawEyeMarks(canvas, left, right, expression);
}

}  // namespace assetgen
