// Solid things standing on the course (pipes and stompblocks) and the three thrown items, which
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
    itemart::render(misc, itemart::banana(), sf::IntRect(2, 129, 16, 16), 1.0f, {8, 13.5f}, 160, 20);
    itemart::render(misc, itemart::shell(palette::GREEN), sf::IntRect(83, 129, 16, 16), 1.0f, {8, 13}, 0, 30);
    itemart::render(misc, itemart::shell(palette::RED), sf::IntRect(172, 129, 16, 16), 1.0f, {8, 13}, 0, 30);
    return savePicture(misc, outDir, "assets/objects/wall/misc.png");
}

}  // namespace assetgen
