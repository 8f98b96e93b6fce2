// Solid things standing on the course (pipes, the themes' scenery and stompblocks) and the three
// thrown items, which
// are rendered from small models like the karts so they share their light and contour.
#include "pictures/canvas.h"
#include "pictures/itemart.h"
#include "pictures/generators.h"
#include "pictures/palette.h"

namespace assetgen {

namespace {

// Colour of column x of a cylinder `width` wide lit from the left: highlight a third of the way
// in, shadow on the right.
sf::Color cylinderTone(const Ramp& ramp, int x, int width) {
    const float t = (x + 0.5f) / float(width);
    if (t < 0.12f) return ramp.tone[1];
    if (t < 0.22f) return ramp.tone[2];
    if (t < 0.42f) return ramp.tone[3];
    if (t < 0.7f) return ramp.tone[2];
    if (t < 0.86f) return ramp.tone[1];
    return ramp.tone[0];
}

// A pipe standing on the road: a shaded tube, a wider rim and the dark opening seen from above.
void pipe(Canvas& c, const sf::IntRect& cell, sf::Color colour) {
    const Ramp ramp = rampOf(colour);
    const int bodyLeft = cell.left + 4, bodyWidth = 16, rimLeft = cell.left + 2, rimWidth = 20;
    const int rimTop = cell.top + 6, bodyTop = rimTop + 8, bottom = cell.top + cell.height - 2;
    for (int x = 0; x < bodyWidth; x++)
        for (int y = bodyTop; y <= bottom; y++) c.set(bodyLeft + x, y, cylinderTone(ramp, x, bodyWidth));
    c.fillEllipse(cell.left + 12.0f, float(bottom), 8.0f, 1.5f, ramp.tone[0]);
    for (int x = 0; x < rimWidth; x++)
        for (int y = rimTop; y < bodyTop; y++) c.set(rimLeft + x, y, cylinderTone(ramp, x, rimWidth));
    c.fillRect(rimLeft, bodyTop - 1, rimWidth, 1, ramp.tone[0]);
    c.fillEllipse(cell.left + 12.0f, float(rimTop), 10.0f, 3.5f, ramp.tone[3]);
    c.fillEllipse(cell.left + 12.0f, rimTop + 0.5f, 7.5f, 2.5f, palette::INK_SOFT);
    c.fillEllipse(cell.left + 12.0f, rimTop + 1.0f, 6.0f, 1.8f, palette::INK);
    c.outline(cell, palette::INK);
}

// A saguaro: a ribbed trunk with two raised arms, pale spines along the ribs.
void cactus(Canvas& c, const sf::IntRect& cell) {
    const Ramp ramp = rampOf(sf::Color(70, 150, 70));
    const int cx = cell.left + 12, bottom = cell.top + cell.height - 2;
    const auto column = [&](int left, int top, int width, int base) {
        for (int x = 0; x < width; x++)
            for (int y = top; y <= base; y++) c.set(left + x, y, cylinderTone(ramp, x, width));
        c.fillEllipse(left + width / 2.0f - 0.5f, float(top), width / 2.0f, 1.5f, ramp.tone[3]);
    };
    column(cx - 4, cell.top + 4, 8, bottom);
    // Left arm out at mid height and up; right arm higher and shorter.
    c.fillRect(cx - 9, cell.top + 17, 6, 3, ramp.tone[2]);
    column(cx - 10, cell.top + 10, 4, cell.top + 19);
    c.fillRect(cx + 3, cell.top + 13, 5, 3, ramp.tone[1]);
    column(cx + 6, cell.top + 7, 4, cell.top + 15);
    for (int y = cell.top + 7; y < bottom - 2; y += 4) {
        c.set(cx - 2, y, palette::PALE_YELLOW);
        c.set(cx + 1, y + 2, palette::PALE_YELLOW);
    }
    c.fillEllipse(float(cx), float(bottom), 7.0f, 1.5f, ramp.tone[0]);
    c.outline(cell, palette::INK);
}

// A snowman of three balls, coal eyes, a carrot nose, a red scarf and stick arms.
void snowman(Canvas& c, const sf::IntRect& cell) {
    const float cx = cell.left + 12.0f;
    const float bottom = float(cell.top + cell.height - 2);
    const auto ball = [&](float cy, float r) {
        c.fillEllipse(cx, cy, r, r, palette::CLOUD_SHADE);
        c.fillEllipse(cx - 1.0f, cy - 1.0f, r - 1.0f, r - 1.0f, palette::CLOUD);
    };
    c.line(int(cx) - 10, cell.top + 11, int(cx) - 4, cell.top + 15, palette::BROWN);
    c.line(int(cx) + 10, cell.top + 10, int(cx) + 4, cell.top + 15, palette::BROWN);
    ball(bottom - 7.0f, 7.5f);
    ball(bottom - 17.5f, 5.5f);
    ball(bottom - 25.0f, 4.0f);
    c.fillRect(int(cx) - 4, int(bottom) - 22, 9, 2, palette::RED);
    c.fillRect(int(cx) + 2, int(bottom) - 21, 2, 4, palette::RED_DARK);
    c.set(int(cx) - 2, int(bottom) - 26, palette::INK);
    c.set(int(cx) + 1, int(bottom) - 26, palette::INK);
    c.fillRect(int(cx), int(bottom) - 25, 3, 1, palette::ORANGE);
    for (int k = 0; k < 3; k++) c.set(int(cx), int(bottom) - 17 + 3 * k, palette::INK);
    c.outline(cell, palette::INK);
}

// A carved totem pole: stacked painted faces and a pair of wings at the top.
void totem(Canvas& c, const sf::IntRect& cell) {
    const Ramp wood = rampOf(sf::Color(170, 110, 60));
    const int left = cell.left + 6, width = 12, top = cell.top + 6, bottom = cell.top + cell.height - 2;
    for (int x = 0; x < width; x++)
        for (int y = top; y <= bottom; y++) c.set(left + x, y, cylinderTone(wood, x, width));
    c.fillRect(cell.left + 1, top, 22, 3, palette::GOLD_DARK);
    c.fillRect(cell.left + 2, top, 20, 1, palette::GOLD);
    const sf::Color paints[3] = {palette::RED, palette::GREEN, palette::BLUE};
    for (int k = 0; k < 3; k++) {
        const int y = top + 4 + k * 8;
        c.fillRect(left + 1, y, width - 2, 1, paints[k]);
        c.fillRect(left + 2, y + 2, 3, 2, palette::WHITE);
        c.fillRect(left + 7, y + 2, 3, 2, palette::WHITE);
        c.set(left + 3, y + 3, palette::INK);
        c.set(left + 8, y + 3, palette::INK);
        c.fillRect(left + 3, y + 5, 6, 1, palette::INK);
    }
    c.fillEllipse(cell.left + 12.0f, float(bottom), 7.0f, 1.5f, wood.tone[0]);
    c.outline(cell, palette::INK);
}

// A stompblock: a heavy carved stone with bevelled edges, an angry face and, for the super
// one, spikes all round.
void stompblock(Canvas& c, const sf::IntRect& cell, sf::Color stone, bool spikes, sf::Color eyes) {
    const Ramp ramp = rampOf(stone);
    const int left = cell.left + 3, top = cell.top + 4, w = 18, h = 26;
    c.fillRect(left, top, w, h, ramp.tone[2]);
    c.fillRect(left, top, w, 2, ramp.tone[3]);
    c.fillRect(left, top, 2, h, ramp.tone[3]);
    c.fillRect(left + w - 2, top, 2, h, ramp.tone[1]);
    c.fillRect(left, top + h - 2, w, 2, ramp.tone[0]);
    // Cracks and stone grain.
    c.line(left + 4, top + 20, left + 7, top + 23, ramp.tone[1]);
    c.line(left + 15, top + 4, left + 13, top + 7, ramp.tone[1]);
    c.set(left + 5, top + 5, ramp.tone[1]);
    c.set(left + 14, top + 21, ramp.tone[1]);
    const std::vector<std::string> face = {
        "kk..........kk",
        ".kkk......kkk.",
        "..kkkk..kkkk..",
        "..kwwk..kwwk..",
        "..kwek..kewk..",
        "..kkkk..kkkk..",
        "..............",
        ".kkkkkkkkkkkk.",
        ".kwkwkwkwkwkk.",
        ".kkwkwkwkwkwk.",
        ".kkkkkkkkkkkk.",
    };
    c.pattern(left + 2, top + 6, face, {{'k', palette::INK}, {'w', palette::WHITE}, {'e', eyes}});
    if (spikes) {
        const std::vector<std::string> up = {"..#..", ".###.", "#####"};
        for (int x : {0, 7, 13}) c.pattern(left + x, top - 3, up, {{'#', palette::SILVER}});
        for (int y : {6, 17}) {
            c.pattern(left - 2, top + y, {".#", "##", "##", ".#"}, {{'#', palette::SILVER}});
            c.pattern(left + w, top + y, {"#.", "##", "##", "#."}, {{'#', palette::SILVER}});
        }
    }
    c.outline(cell, palette::INK);
}

}  // namespace

bool generateWallObjects(const std::string& outDir) {
    Canvas misc(192, 148);
    stompblock(misc, sf::IntRect(2, 20, 24, 32), sf::Color(150, 150, 170), false, palette::RED);
    stompblock(misc, sf::IntRect(158, 20, 24, 32), sf::Color(130, 100, 200), true, palette::GOLD);
    pipe(misc, sf::IntRect(2, 53, 24, 32), palette::GREEN);
    pipe(misc, sf::IntRect(158, 53, 24, 32), palette::ORANGE);
    cactus(misc, sf::IntRect(30, 53, 24, 32));
    snowman(misc, sf::IntRect(56, 53, 24, 32));
    totem(misc, sf::IntRect(82, 53, 24, 32));
    itemart::render(misc, itemart::banana(), sf::IntRect(2, 129, 16, 16), 1.0f, {8, 13.5f}, 160, 20);
    itemart::render(misc, itemart::shell(palette::GREEN), sf::IntRect(83, 129, 16, 16), 1.0f, {8, 13}, 0, 30);
    itemart::render(misc, itemart::shell(palette::RED), sf::IntRect(172, 129, 16, 16), 1.0f, {8, 13}, 0, 30);
    return savePicture(misc, outDir, "assets/objects/wall/misc.png");
}

}  // namespace assetgen
