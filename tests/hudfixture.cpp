/*
 * Paints each HUD picture as blocks of flat colour and saves it in a temporary folder laid out
 * like the game's assets. The constructor makes the folder and moves the process into it, and the
 * destructor moves back and deletes it. Between the two, the write methods each build an image in
 * memory and pass it to save(), in no required order. Each block's position decides which picture
 * cell it stands for and its colour records that cell's number, so the two must change together.
 */
#include "hudfixture.h"

#include <SFML/Graphics/Image.hpp>

#include <random>

#include "gui/textutils.h"

namespace hudfixture {

namespace fs = std::filesystem;

// The old working directory is remembered before the move, and the subfolders are made even when
// writeAll is false, because saving an image does not create missing folders.
HudPictures::HudPictures(bool writeAll) : previous(fs::current_path()) {
    std::random_device seed;
    root = fs::temp_directory_path() / ("rallora-hud-" + std::to_string(seed()));
    fs::create_directories(root / "assets" / "gui");
    fs::create_directories(root / "assets" / "misc");
    fs::create_directories(root / "assets" / "speed" / "pixel");
    fs::current_path(root);
    if (writeAll) {
        writeDigits();
        writeItems();
        writeRanks();
        writeLetters();
        writeSpeed();
        writeOfficial();
        writeRanking();
    }
}

// Leaves the folder before deleting it, and takes an error code so that a failed removal cannot
// throw out of the destructor.
HudPictures::~HudPictures() {
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void HudPictures::save(const sf::Image& image, const std::string& name) const {
    image.saveToFile((root / name).string());
}

void HudPictures::writeDigits() {
    sf::Image image;
    image.create(108, 14, sf::Color::Transparent);
    // Ten digits, then the minute mark (cell 10) and the second mark (cell 11), on a pitch of 9.
    for (int cell = 0; cell < 12; cell++) {
        fill(image, {9 * cell, 0, 8, 14}, cellColor(DIGITS, cell));
    }
    save(image, "assets/gui/digits.png");
}

// Cells are 26 wide on a pitch of 27, so a transparent column separates neighbours: cell 3 starts
// at x = 81 with green 35.
void HudPictures::writeItems() {
    sf::Image image;
    image.create(8 * 27, 18, sf::Color::Transparent);
    for (int cell = 0; cell < 8; cell++) {
        fill(image, {27 * cell, 0, 26, 18}, cellColor(ITEMS, cell));
    }
    save(image, "assets/gui/items.png");
}

void HudPictures::writeRanks() {
    sf::Image image;
    image.create(8 * 17, 20, sf::Color::Transparent);
    for (int rank = 1; rank <= 8; rank++) {
        // Ranks count from 1 in the colour but from 0 in the position: rank 1 sits at x = 0 with
        // green 25.
        fill(image, {17 * (rank - 1), 0, 16, 20}, cellColor(RANKS, rank));
    }
    save(image, "assets/gui/ranks.png");
}

void HudPictures::writeLetters() {
    sf::Image base, mask;
    base.create(248, 80, sf::Color::Transparent);
    mask.create(248, 80, sf::Color::Transparent);
    const sf::Vector2i origins[2] = {{1, 1}, {1, 32}};
    for (int set = 0; set < 2; set++) {
        for (int cell = 0; cell < TextUtils::NUM_GLYPHS; cell++) {
            const int row = cell < 13 ? 0 : (cell < 26 ? 1 : 2);
            // The third row takes every cell from 26 on. Cell 27 is row 2, column 1, so its corner
            // is (10, 19) in the first set and (10, 50) in the second.
            const int column = cell - (row == 0 ? 0 : (row == 1 ? 13 : 26));
            const sf::Vector2i corner = origins[set] + sf::Vector2i(9 * column, 9 * row);
            fill(base, {corner.x, corner.y, 4, 8}, cellColor(set == 0 ? FONT_A : FONT_B, cell));
            fill(mask, {corner.x + 4, corner.y, 4, 8}, maskGrey(cell, set == 0));
        }
    }
    // Lies below the second set, whose last row ends at y = 57, so no glyph is painted over.
    fill(base, {90, 62, 10, 14}, cellColor(COIN, 0));
    save(base, "assets/gui/letters.png");
    save(mask, "assets/gui/letters_alpha.png");
}

void HudPictures::writeSpeed() {
    for (int n = 0; n < 5; n++) {
        sf::Image image;
        image.create(16, 8, cellColor(SPEED, n));
        save(image, "assets/speed/pixel/speed" + std::to_string(n) + ".png");
    }
}

void HudPictures::writeOfficial() {
    sf::Image image;
    image.create(210, 101, sf::Color::Transparent);
    // Counts up with every fill, so the order of the fills fixes the colours; one inserted midway
    // would renumber all later blocks.
    int block = 0;
    for (int k = 0; k < 5; k++) fill(image, {1 + 41 * k, 1, 40, 32}, officialColor(block++));  // 0-4
    fill(image, {3, 68, 40, 32}, officialColor(block++));                                     // 5 lap
    fill(image, {89, 34, 40, 32}, officialColor(block++));                                    // 6 pick-up
    for (int k = 0; k < 4; k++) fill(image, {43 + 31 * k, 76, 30, 16}, officialColor(block++));  // 7-10
    fill(image, {1, 34, 40, 32}, officialColor(block++));                                     // 11 start
    fill(image, {43, 34, 40, 32}, officialColor(block++));                                    // 12 go
    for (int k = 0; k < 4; k++) fill(image, {168 + 9 * k, 69, 8, 24}, officialColor(block++));  // 13-16
    save(image, "assets/misc/cloudmarshal.png");

    sf::Image shadow;
    shadow.create(16, 4, cellColor(SHADOW, 0));
    save(shadow, "assets/misc/shadow.png");
}

void HudPictures::writeRanking() {
    sf::Image image;
    image.create(130, 140, sf::Color::Transparent);
    // Faces of character k, 17 pixels down per character: happy (cell k), sad (8 + k),
    // normal (16 + k). Numbers of place i, 9 pixels right per place: black (i), yellow (8 + i),
    // red (16 + i).
    for (int k = 0; k < 8; k++) {
        fill(image, {1, 1 + 17 * k, 14, 16}, cellColor(FACES, k));
        fill(image, {18, 1 + 17 * k, 14, 16}, cellColor(FACES, 8 + k));
        fill(image, {35, 1 + 17 * k, 14, 16}, cellColor(FACES, 16 + k));
        fill(image, {52 + 9 * k, 1, 8, 16}, cellColor(NUMBERS, k));
        fill(image, {52 + 9 * k, 18, 8, 16}, cellColor(NUMBERS, 8 + k));
        fill(image, {52 + 9 * k, 35, 8, 16}, cellColor(NUMBERS, 16 + k));
    }
    save(image, "assets/gui/ranking.png");
}

}  // namespace hudfixture
