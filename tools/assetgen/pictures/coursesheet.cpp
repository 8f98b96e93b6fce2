// One PNG with the twenty course pictures side by side, a row per cup in the order they are
// raced, each reduced with its name under it: the circuits compared at a glance (shapes, themes,
// how far apart the stretches run).
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "assetgen.h"
#include "pictures/canvas.h"
#include "pictures/palette.h"
#include "pictures/pixelfont.h"
#include "shared/definitions.h"

namespace assetgen {

namespace {

constexpr int COURSE_SIZE = 1024;    // a course picture is at most this square
constexpr int CELL_SIZE = 320;       // each course reduced to this square
constexpr int MARGIN = 12;
constexpr int TEXT_SCALE = 2;
constexpr int TEXT_HEIGHT = pixelfont::CELL * TEXT_SCALE;
constexpr int ROW_HEIGHT =
    TEXT_HEIGHT + MARGIN / 2 + CELL_SIZE + MARGIN / 2 + TEXT_HEIGHT + 2 * MARGIN;
const sf::Color BACKGROUND(36, 32, 48);
const sf::Color MISSING(255, 0, 255);  // the stand-in for a course picture that cannot be read

// The mean of the source pixels the cell pixel covers (a box filter; transparent parts show
// over a checkerboard, as in the contact sheet of all the art).
sf::Color reducedPixel(const sf::Image& course, int cx, int cy) {
    const sf::Vector2u size = course.getSize();
    const int x0 = cx * int(size.x) / CELL_SIZE;
    const int x1 = std::max(x0 + 1, (cx + 1) * int(size.x) / CELL_SIZE);
    const int y0 = cy * int(size.y) / CELL_SIZE;
    const int y1 = std::max(y0 + 1, (cy + 1) * int(size.y) / CELL_SIZE);
    const bool light = ((cx / 8) + (cy / 8)) % 2 == 0;
    const sf::Color under = light ? sf::Color(92, 92, 104) : sf::Color(70, 70, 82);
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const sf::Color c = course.getPixel(unsigned(x), unsigned(y));
            r += (c.r * c.a + under.r * (255 - c.a)) / 255;
            g += (c.g * c.a + under.g * (255 - c.a)) / 255;
            b += (c.b * c.a + under.b * (255 - c.a)) / 255;
            n++;
        }
    return sf::Color(sf::Uint8(r / n), sf::Uint8(g / n), sf::Uint8(b / n));
}

// Draws the course at (x, y), or the stand-in when its picture cannot be read.
bool drawCourse(Canvas& sheet, const std::string& file, int x, int y) {
    sf::Image course;
    const bool readable = course.loadFromFile(file) && course.getSize().x > 0 &&
                          course.getSize().x <= unsigned(COURSE_SIZE) &&
                          course.getSize().y > 0 && course.getSize().y <= unsigned(COURSE_SIZE);
    if (!readable) {
        std::cerr << "Error: the course picture " << file << " cannot be read for the course sheet"
                  << std::endl;
        sheet.fillRect(x, y, CELL_SIZE, CELL_SIZE, MISSING);
        return false;
    }
    for (int cy = 0; cy < CELL_SIZE; cy++)
        for (int cx = 0; cx < CELL_SIZE; cx++)
            sheet.set(x + cx, y + cy, reducedPixel(course, cx, cy));
    return true;
}

}  // namespace

bool writeCourseSheet(const std::string& outDir, const std::string& sheetPath) {
    const int width = MARGIN + GRAND_PRIX_RACES * (CELL_SIZE + MARGIN);
    Canvas sheet(unsigned(width), unsigned(MARGIN + NUM_CUPS * ROW_HEIGHT), BACKGROUND);
    bool ok = true;
    for (int cup = 0; cup < NUM_CUPS; cup++) {
        const int top = MARGIN + cup * ROW_HEIGHT;
        pixelfont::write(sheet, MARGIN, top, CUP_DISPLAY_NAMES[std::size_t(cup)], palette::WHITE,
                         sf::Color::Black, TEXT_SCALE);
        const int pictureTop = top + TEXT_HEIGHT + MARGIN / 2;
        for (int race = 0; race < GRAND_PRIX_RACES; race++) {
            const RaceCircuit circuit = CUP_CIRCUITS[std::size_t(cup)][std::size_t(race)];
            const int left = MARGIN + race * (CELL_SIZE + MARGIN);
            const std::filesystem::path file =
                std::filesystem::path(outDir) / CIRCUIT_ASSET_NAMES[circuit] / "base.png";
            ok = drawCourse(sheet, file.string(), left, pictureTop) && ok;
            const std::string& name = CIRCUIT_DISPLAY_NAMES[circuit];
            const int nameLeft = left + (CELL_SIZE - pixelfont::textWidth(name, TEXT_SCALE)) / 2;
            pixelfont::write(sheet, nameLeft, pictureTop + CELL_SIZE + MARGIN / 2, name,
                             palette::WHITE, sf::Color::Black, TEXT_SCALE);
        }
    }
    if (!sheet.save(sheetPath)) {
        std::cerr << "Error: could not write the course sheet " << sheetPath << std::endl;
        return false;
    }
    return ok;
}

}  // namespace assetgen
