// One big PNG with every picture under outDir/assets, each labelled with its path, small ones
// enlarged and large ones reduced, over a checkerboard so transparency shows.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "assetgen.h"
#include "pictures/canvas.h"
#include "pictures/palette.h"
#include "pictures/pixelfont.h"

namespace assetgen {

namespace {

constexpr int SHEET_WIDTH = 1600;
constexpr int MARGIN = 8;
constexpr int LABEL_HEIGHT = 12;
constexpr int ENLARGE_BELOW = 200;  // pictures narrower and shorter than this are shown at 2x
constexpr int REDUCE_ABOVE = 700;   // pictures larger than this are shown at half size

struct Tile {
    std::string label;
    sf::Image image;
    int zoomIn = 1, zoomOut = 1;
    // Multiplying before dividing keeps the whole-number rounding to one step: 701 pixels at half
    // size become 350.
    int width() const { return int(image.getSize().x) * zoomIn / zoomOut; }
    int height() const { return int(image.getSize().y) * zoomIn / zoomOut; }
};

std::vector<Tile> loadTiles(const std::filesystem::path& assets) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // A missing folder yields an empty list, and an error on the way ends the walk with the files
    // found so far. The extension test is case-sensitive.
    for (auto it = std::filesystem::recursive_directory_iterator(assets, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().extension() == ".png") files.push_back(it->path());
    // Directory order is unspecified; sorting keeps the layout the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<Tile> tiles;
    for (const auto& file : files) {
        Tile tile;
        if (!tile.image.loadFromFile(file.string())) continue;
        tile.label = std::filesystem::relative(file, assets).generic_string();
        const sf::Vector2u size = tile.image.getSize();
        const unsigned largest = std::max(size.x, size.y);
        if (largest < ENLARGE_BELOW) tile.zoomIn = 2;
        // The longer side decides: below 200 doubles, 200 to 700 stays, 701 to 1400 is halved and
        // anything larger is quartered.
        if (largest > REDUCE_ABOVE) tile.zoomOut = largest > 2 * REDUCE_ABOVE ? 4 : 2;
        tiles.push_back(tile);
    }
    return tiles;
}

void drawTile(Canvas& sheet, const Tile& tile, int x, int y) {
    pixelfont::write(sheet, x, y, tile.label, palette::WHITE);
    const int top = y + LABEL_HEIGHT;
    for (int py = 0; py < tile.height(); py++)
        for (int px = 0; px < tile.width(); px++) {
            const bool light = ((px / 8) + (py / 8)) % 2 == 0;
            sheet.set(x + px, top + py, light ? sf::Color(92, 92, 104) : sf::Color(70, 70, 82));
            // Picks the nearest source pixel without averaging: at 2x, columns 0 and 1 both read
            // source column 0; at half size, column 1 reads source column 2.
            const sf::Color c = tile.image.getPixel(unsigned(px * tile.zoomOut / tile.zoomIn),
                                                    unsigned(py * tile.zoomOut / tile.zoomIn));
            sheet.blend(x + px, top + py, c);
        }
}

}  // namespace

bool writeContactSheet(const std::string& outDir, const std::string& sheetPath) {
    const std::vector<Tile> tiles = loadTiles(std::filesystem::path(outDir) / "assets");
    if (tiles.empty()) {
        std::cerr << "Error: no pictures under " << outDir << "/assets for the contact sheet" << std::endl;
        return false;
    }
    // Shelf packing: left to right, a new shelf when the row is full.
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = MARGIN, y = MARGIN, shelfHeight = 0;
    for (const Tile& tile : tiles) {
        // A long label can be wider than its picture, so the wider of the two reserves the space.
        const int w = std::max(tile.width(), pixelfont::textWidth(tile.label));
        const int h = tile.height() + LABEL_HEIGHT;
        // The second condition keeps a tile too wide for any shelf from leaving an empty one
        // behind; it starts at the margin and is clipped at the sheet's edge.
        if (x + w > SHEET_WIDTH - MARGIN && x > MARGIN) {
            x = MARGIN;
            y += shelfHeight + MARGIN;
            shelfHeight = 0;
        }
        places.push_back({x, y});
        x += w + MARGIN;
        shelfHeight = std::max(shelfHeight, h);
    }
    // The height is known only once every tile has its place. The last shelf was never added to y,
    // so its height is added here.
    Canvas sheet(SHEET_WIDTH, unsigned(y + shelfHeight + MARGIN), sf::Color(36, 32, 48));
    for (size_t i = 0; i < tiles.size(); i++) drawTile(sheet, tiles[i], places[i].x, places[i].y);
    if (!sheet.save(sheetPath)) {
        std::cerr << "Error: could not write the contact sheet " << sheetPath << std::endl;
        return false;
    }
    return true;
}

}  // namespace assetgen
