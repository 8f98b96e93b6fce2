// The trophy ceremony sheet: the shimmering banner, the place digits, trophies in three sizes
// and three metals, the ribbon, the podium and a floating fish in two frames.
#include <algorithm>
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/generators.h"
#include "pictures/itemart.h"
#include "pictures/model.h"
#include "pictures/palette.h"
#include "pictures/pixelfont.h"

namespace assetgen {

namespace {

// The fishes facing right are cut from this sheet mirrored; with this width the mirrored
// rectangles fall on the same fish.
constexpr unsigned SHEET_W = 600, SHEET_H = 248;
constexpr int FRAMES = 8;

// Eight steps of a colour cycle used by the banner and the digits.
sf::Color shimmer(int frame, float position) {
    const sf::Color cycle[4] = {palette::GOLD, palette::PALE_YELLOW, palette::WHITE, palette::PALE_YELLOW};
    const float phase = position * 4.0f - frame * 0.5f;
    const int i = ((int(std::floor(phase)) % 4) + 4) % 4;
    return cycle[i];
}

void banner(Canvas& c, int frame) {
    const int left = 410, top = 2 + 15 * frame;
    const int columns[7] = {1, 1, 1, 1, 1, 1, 1};
    const int rows[7] = {2, 2, 1, 2, 2, 1, 2};
    const std::string text = "congratulations";
    for (size_t i = 0; i < text.size(); i++) {
        const float pos = float(i) / float(text.size());
        const sf::Color light = shimmer(frame, pos), dark = mix(light, palette::ORANGE, 0.6f);
        itemart::bigGlyph(c, left + 4 + int(i) * 9, top + 1, text[i], columns, rows, light, dark, palette::INK);
    }
}

void placeDigits(Canvas& c, int frame) {
    const int top = 2 + 16 * frame;
    const int rows[7] = {2, 2, 2, 2, 2, 2, 1};
    const int narrow[7] = {2, 1, 2, 1, 1, 1, 0};
    const int wide[7] = {2, 2, 2, 1, 2, 1, 0};
    const sf::Color light = shimmer(frame, 0.0f), dark = mix(light, palette::ORANGE, 0.7f);
    itemart::bigGlyph(c, 554, top + 1, '1', narrow, rows, light, dark, palette::INK);
    itemart::bigGlyph(c, 565, top + 1, '2', wide, rows, light, dark, palette::INK);
    itemart::bigGlyph(c, 578, top + 1, '3', wide, rows, light, dark, palette::INK);
}

// A cup on a stand, centred in its 16 x 16 cell so that its two halves split evenly.
void trophy(Canvas& c, int left, int top, sf::Color metal, int size) {
    const Ramp ramp = rampOf(metal);
    const float cx = left + 8.0f;
    const int cupTop = top + (size == 0 ? 4 : 1);
    const float cupHalf = size == 0 ? 4.0f : 5.5f;
    const int cupDepth = size == 0 ? 6 : 8;
    for (int y = 0; y < cupDepth; y++) {
        const float half = cupHalf * (1.0f - 0.55f * float(y * y) / float(cupDepth * cupDepth));
        for (int x = int(std::floor(cx - half)); x < int(std::ceil(cx + half)); x++) {
            const float t = (x + 0.5f - (cx - half)) / (2 * half);
            const int tone = t < 0.2f ? 2 : t < 0.45f ? 3 : t < 0.75f ? 2 : 1;
            c.set(x, cupTop + y, ramp.tone[tone]);
        }
    }
    c.fillRect(int(cx - cupHalf), cupTop, int(2 * cupHalf), 1, ramp.tone[3]);
    if (size > 0)
        for (float side : {-1.0f, 1.0f}) {
            const int hx = int(cx + side * (cupHalf + 1.0f)) - (side < 0 ? 0 : 1);
            c.fillRect(hx, cupTop + 1, 1, 4, ramp.tone[1]);
        }
    const int stemTop = cupTop + cupDepth;
    c.fillRect(int(cx) - 1, stemTop, 2, 2, ramp.tone[2]);
    c.fillRect(int(cx) - 3, stemTop + 2, 6, 1, ramp.tone[3]);
    c.fillRect(int(cx) - 4, stemTop + 3, 8, top + 15 - (stemTop + 3), sf::Color(120, 70, 40));
    if (size == 2) {
        // The champion's cup carries a star.
        c.fillRect(int(cx) - 1, cupTop + 2, 2, 3, palette::WHITE);
        c.fillRect(int(cx) - 2, cupTop + 3, 4, 1, palette::WHITE);
    }
    c.outline(sf::IntRect(left, top, 16, 16), palette::INK);
}

// A rosette with ribbon tails. The ceremony draws the place digit over the rosette and the
// banner over the lower part of the picture, so the rosette sits high, centred under the digit,
// and the tails run out sideways above the banner.
void ribbon(Canvas& c) {
    const float left = 65, top = 2;
    const sf::Color red = palette::RED, dark = palette::RED_DARK, light = mix(red, palette::WHITE, 0.3f);
    // Tails, notched at their outer ends.
    for (float side : {-1.0f, 1.0f}) {
        const float inner = left + 31.0f + side * 6.0f, outer = left + 31.0f + side * 30.0f;
        const float notch = outer - side * 5.0f;
        c.fillPolygon({{inner, top + 4.0f}, {outer, top + 4.0f}, {notch, top + 8.5f}, {outer, top + 13.0f},
                       {inner, top + 13.0f}},
                      dark);
        c.fillPolygon({{inner, top + 5.0f}, {outer - side * 2.0f, top + 5.0f}, {outer - side * 3.0f, top + 6.5f},
                       {inner, top + 6.5f}},
                      red);
    }
    // The rosette: a ring of gold petals around a red button with a light rim.
    const float cx = left + 31.0f, cy = top + 8.5f;
    for (int i = 0; i < 16; i++) {
        const float a = i * 6.2831853f / 16;
        c.fillEllipse(cx + std::cos(a) * 6.4f, cy + std::sin(a) * 6.4f, 2.2f, 2.2f, i % 2 ? palette::GOLD : palette::GOLD_DARK);
    }
    c.fillEllipse(cx, cy, 6.6f, 6.6f, dark);
    c.fillEllipse(cx, cy, 5.8f, 5.8f, red);
    c.fillEllipse(cx - 1.5f, cy - 1.5f, 3.0f, 3.0f, light);
    c.outline(sf::IntRect(int(left), int(top), 62, 22), palette::INK);
}

void podium(Canvas& c) {
    const int left = 417, top = 153, w = 104, h = 30;
    struct Step {
        int x, width, height;
        char digit;
        sf::Color colour;
    };
    const Step steps[3] = {{1, 34, 20, '2', palette::SILVER}, {35, 34, 29, '1', palette::GOLD},
                           {69, 34, 14, '3', palette::BRONZE}};
    for (const Step& s : steps) {
        const Ramp ramp = rampOf(s.colour);
        const int y = top + h - s.height;
        c.fillRect(left + s.x, y, s.width, s.height, ramp.tone[2]);
        c.fillRect(left + s.x, y, s.width, 3, ramp.tone[3]);
        c.fillRect(left + s.x + s.width - 3, y + 3, 3, s.height - 3, ramp.tone[1]);
        if (s.height > 12) pixelfont::write(c, left + s.x + 14, y + 4, std::string(1, s.digit), palette::INK);
    }
    c.outline(sf::IntRect(left, top, w, h), palette::INK);
}

Model fishModel(float tailSwing) {
    Model m;
    const sf::Color body(250, 140, 60), belly(255, 226, 160), fin(240, 80, 80);
    m.ellipsoid({0, 0, 0}, {9.0f, 13.0f, 12.0f}, body, 1);
    m.ellipsoid({0, 1.5f, -4.0f}, {7.6f, 10.0f, 7.0f}, belly, 1);
    m.ellipsoid({0, -14.0f, 0}, {1.5f, 6.0f, 9.0f}, fin, 2, tailSwing);
    m.ellipsoid({0, -2.0f, 11.0f}, {1.2f, 7.0f, 4.0f}, fin, 2, 0, -15);
    m.ellipsoid({0, -1.0f, -11.0f}, {1.2f, 5.0f, 3.0f}, fin, 2, 0, 15);
    m.ellipsoid({-8.0f, 2.0f, -2.0f}, {1.0f, 4.0f, 2.5f}, fin, 3, 20);
    for (float side : {-1.0f, 1.0f}) {
        m.ellipsoid({side * 6.0f, 8.0f, 3.5f}, {2.6f, 2.6f, 3.0f}, palette::WHITE, 4).flat = true;
        m.ellipsoid({side * 7.6f, 9.0f, 3.5f}, {1.4f, 1.6f, 1.8f}, palette::INK, 5).flat = true;
    }
    m.ellipsoid({0, 12.6f, -2.0f}, {2.0f, 1.0f, 1.2f}, palette::RED_DARK, 5).flat = true;
    // Two broad white bands around the body. Each is a stack of thin slices that follow the
    // body's cross-section just outside it, in the body's group: the band lies on the surface
    // with no contour of its own.
    constexpr float BODY_RX = 9.0f, BODY_RY = 13.0f, BODY_RZ = 12.0f;
    constexpr float BAND_HALF_WIDTH = 2.4f, SLICE_STEP = 0.4f, SLICE_HALF = 0.5f, LIFT = 0.3f;
    const sf::Color band(252, 246, 236);
    for (float centre : {-5.0f, 3.5f}) {
        for (float y = centre - BAND_HALF_WIDTH; y <= centre + BAND_HALF_WIDTH; y += SLICE_STEP) {
            const float section = std::sqrt(std::max(0.0f, 1.0f - (y / BODY_RY) * (y / BODY_RY)));
            // Unshaded: the thin slices' own normals would light the band unevenly.
            m.ellipsoid({0, y, 0}, {BODY_RX * section + LIFT, SLICE_HALF, BODY_RZ * section + LIFT},
                        band, 1)
                .flat = true;
        }
    }
    return m;
}

void fish(Canvas& c, const sf::IntRect& cell, float tailSwing) {
    View view;
    view.yaw = 270.0f;  // nose to the left
    view.elevation = 5.0f;
    view.scale = 2.5f;
    view.anchor = {37.0f, cell.height / 2.0f};
    renderModel(fishModel(tailSwing), view, c, cell);
}

}  // namespace

bool generateCeremonyPictures(const std::string& outDir) {
    Canvas c(SHEET_W, SHEET_H);
    for (int f = 0; f < FRAMES; f++) {
        banner(c, f);
        placeDigits(c, f);
    }
    const sf::Color metals[3] = {palette::GOLD, palette::SILVER, palette::BRONZE};
    for (int k = 0; k < 3; k++) {
        trophy(c, 418 + 20 * k, 192, metals[k], 0);
        trophy(c, 418 + 20 * k, 209, metals[k], 1);
        trophy(c, 418 + 20 * k, 227, metals[k], 2);
    }
    ribbon(c);
    podium(c);
    fish(c, sf::IntRect(2, 51, 90, 95), 0.0f);
    fish(c, sf::IntRect(2, 148, 93, 95), 25.0f);
    return savePicture(c, outDir, "assets/misc/congratulations.png");
}

}  // namespace assetgen
