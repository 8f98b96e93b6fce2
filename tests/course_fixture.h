#pragma once

// Small circuits and pictures written by the tests themselves into a private temporary folder.

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "map/circuit.h"
#include "map/coin.h"
#include "map/map.h"
#include "map/oilslick.h"
#include "map/questionpanel.h"
#include "map/ramphorizontal.h"
#include "map/rampvertical.h"
#include "map/zipper.h"

namespace fixture {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
   public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "rallora-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder";
        }
        path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }

    fs::path path;
};

// Collects what is written to std::cerr while it lives.
class CerrCapture {
   public:
    CerrCapture() : previous(std::cerr.rdbuf(captured.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(previous); }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;

    std::string text() const { return captured.str(); }

   private:
    std::ostringstream captured;
    std::streambuf* previous;
};

inline void writeText(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// A picture whose every pixel tells where it is: (x, y, blue, 255).
inline sf::Image coordinatePicture(unsigned int width, unsigned int height, sf::Uint8 blue) {
    sf::Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; y++) {
        for (unsigned int x = 0; x < width; x++) {
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y), blue));
        }
    }
    return image;
}

// 128 rows of 128 copies of one land character, one row per line.
inline std::string uniformLands(char land) {
    std::string text;
    for (int row = 0; row < Map::LAND_GRID_SIZE; row++) {
        text += std::string(Map::LAND_GRID_SIZE, land) + "\n";
    }
    return text;
}

constexpr unsigned int COURSE_PICTURE_SIZE = 64;
// Blue channel of each course picture, so a test can tell which one is loaded.
constexpr sf::Uint8 BASE_BLUE = 10;
constexpr sf::Uint8 SKY_BACK_BLUE = 20;
constexpr sf::Uint8 SKY_FRONT_BLUE = 30;
constexpr sf::Uint8 EDGE_BLUE = 40;

// Materials 1 2 4, goal (100, 200, 64, 16), start area (96, 216, 64, 16), far vision 5,
// no objects.
const std::string PLAIN_OBJECTS = "1 2 4\n100 200 64 16\n96 216 64 16\n5\n0\n0\n";

// Writes the six files of a circuit into folder (created if needed). The course picture is a
// 64 x 64 coordinate picture with blue BASE_BLUE.
inline void writeCourse(const fs::path& folder, const std::string& objects,
                        const std::string& lands, sf::Uint8 baseBlue = BASE_BLUE) {
    fs::create_directories(folder);
    coordinatePicture(COURSE_PICTURE_SIZE, COURSE_PICTURE_SIZE, baseBlue)
        .saveToFile((folder / "base.png").string());
    coordinatePicture(32, 16, SKY_BACK_BLUE).saveToFile((folder / "sky_back.png").string());
    coordinatePicture(32, 16, SKY_FRONT_BLUE).saveToFile((folder / "sky_front.png").string());
    coordinatePicture(4, 4, EDGE_BLUE).saveToFile((folder / "edge.png").string());
    writeText((folder / "objects.txt").string(), objects);
    writeText((folder / "base.txt").string(), lands);
}

// The floor object sheets of the game's layout, as coordinate pictures (blue 200), so every
// cut frame shows where on the sheet it came from.
constexpr sf::Uint8 SHEET_BLUE = 200;
inline std::string writeFloorSheet(const TempDir& dir) {
    const std::string file = dir.file("floor_sheet.png");
    coordinatePicture(64, 64, SHEET_BLUE).saveToFile(file);
    return file;
}

// Loads every floor kind from the sheet with the rectangles the game uses.
inline void loadFloorAssets(const std::string& sheet) {
    Zipper::loadAssets(sheet, sf::IntRect(0, 0, 16, 16));
    QuestionPanel::loadAssets(sheet, sf::IntRect(0, 0, 16, 16), sf::IntRect(0, 16, 16, 16));
    OilSlick::loadAssets(sheet, sf::IntRect(0, 16, 16, 16));
    Coin::loadAssets(sheet, sf::IntRect(0, 32, 8, 8));
    RampHorizontal::loadAssets(sheet, sf::IntRect(0, 40, 8, 8));
    RampVertical::loadAssets(sheet, sf::IntRect(32, 40, 8, 8));
}

// The colour the sheet has at (x, y).
inline sf::Color sheetPixel(unsigned int x, unsigned int y) {
    return sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y), SHEET_BLUE);
}

// Cells of that land in a grid, or on the loaded circuit.
inline int countCells(const Map::LandGrid& lands, MapLand land) {
    int count = 0;
    for (const auto& row : lands) {
        for (MapLand cell : row) count += cell == land ? 1 : 0;
    }
    return count;
}
inline int countCells(MapLand land) { return countCells(Map::getCircuit().getLands(), land); }

inline int countLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

}  // namespace fixture
