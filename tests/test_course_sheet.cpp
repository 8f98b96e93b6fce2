// The asset generator's sheet of the twenty course pictures: a row per cup in the order raced,
// each course reduced into its cell; a course that cannot be read gets a stand-in, a line on
// the error stream and a failing status, and the sheet of the others is still written.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Vector3.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "shared/definitions.h"

namespace {

namespace fs = std::filesystem;

// The sheet's cells: 320 pixels square, 12 apart, a row of 388 pixels per cup under its name.
constexpr int CELL = 320;
constexpr int FIRST_LEFT = 12, CELL_STEP = 332;
constexpr int FIRST_TOP = 34, ROW_STEP = 388;

sf::Vector3f meanColour(const sf::Image& image, int left, int top, int width, int height) {
    double r = 0, g = 0, b = 0;
    for (int y = top; y < top + height; y++) {
        for (int x = left; x < left + width; x++) {
            const sf::Color c = image.getPixel(unsigned(x), unsigned(y));
            r += c.r;
            g += c.g;
            b += c.b;
        }
    }
    const double n = double(width) * height;
    return {float(r / n), float(g / n), float(b / n)};
}

TEST(CourseSheet, EachCupsCoursesInARowAndAStandInForOneThatCannotBeRead) {
    const fs::path root = fs::temp_directory_path() /
                          ("rallora-course-sheet-" + std::to_string(static_cast<long>(::getpid())));
    fs::remove_all(root);
    // The built circuits, but for the first of the last cup, whose picture is broken.
    const RaceCircuit broken = CUP_CIRCUITS[COMET_CUP][0];
    for (int c = 0; c < NUM_CIRCUITS; c++) {
        const fs::path folder = root / CIRCUIT_ASSET_NAMES[c];
        fs::create_directories(folder);
        if (c == broken) {
            std::ofstream(folder / "base.png") << "not a picture";
        } else {
            fs::create_symlink(fs::absolute(CIRCUIT_ASSET_NAMES[c] + "/base.png"),
                               folder / "base.png");
        }
    }
    const fs::path sheetFile = root / "sheet.png", errors = root / "errors.txt";
    const int status = std::system(("./rallora-assetgen '" + root.string() +
                                    "' --only sheets --course-sheet '" + sheetFile.string() +
                                    "' 2> '" + errors.string() + "'")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Our line, and the picture library's reason; both about that picture alone.
    EXPECT_NE(said.find("Error: the course picture"), std::string::npos) << said;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        EXPECT_NE(line.find(CIRCUIT_ASSET_NAMES[broken] + "/base.png"), std::string::npos) << line;
    }

    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile(sheetFile.string()));
    for (int cup = 0; cup < NUM_CUPS; cup++) {
        for (int race = 0; race < GRAND_PRIX_RACES; race++) {
            const RaceCircuit circuit = CUP_CIRCUITS[cup][race];
            SCOPED_TRACE(CIRCUIT_DISPLAY_NAMES[circuit]);
            const int left = FIRST_LEFT + race * CELL_STEP, top = FIRST_TOP + cup * ROW_STEP;
            const sf::Vector3f cell = meanColour(sheet, left, top, CELL, CELL);
            if (circuit == broken) {
                EXPECT_EQ(cell, sf::Vector3f(255, 0, 255)) << "the stand-in";
                continue;
            }
            // Reduced, the course keeps its colours on the whole (the course pictures are
            // opaque): each cell shows its own circuit.
            sf::Image course;
            ASSERT_TRUE(course.loadFromFile(CIRCUIT_ASSET_NAMES[circuit] + "/base.png"));
            const sf::Vector3f whole = meanColour(course, 0, 0, int(course.getSize().x),
                                                  int(course.getSize().y));
            EXPECT_NEAR(cell.x, whole.x, 1.5f);
            EXPECT_NEAR(cell.y, whole.y, 1.5f);
            EXPECT_NEAR(cell.z, whole.z, 1.5f);
        }
    }
    fs::remove_all(root);
}

}  // namespace
