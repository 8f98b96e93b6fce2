/*
 * Shows the finishers from one shared static state: the cut textures, a borrowed ranking and a
 * count of updates. loadAssets has to fill the textures and spacings before anything useful can be
 * drawn; reset then hands over the ranking and update advances the count that picks the number
 * colours and the faces. draw and layout walk the same lines and build the same sprites through
 * lineSprites, so the reported areas match what is drawn.
 */
#include "gui/endranks.h"

#include <SFML/Graphics/Sprite.hpp>

#include "gui/picturefile.h"
#include "shared/definitions.h"

std::array<sf::Texture, EndRanks::NUM_LINES> EndRanks::assetsHappy;
std::array<sf::Texture, EndRanks::NUM_LINES> EndRanks::assetsNormal;
std::array<sf::Texture, EndRanks::NUM_LINES> EndRanks::assetsSad;
std::array<sf::Texture, EndRanks::NUM_LINES> EndRanks::numbersRed;
std::array<sf::Texture, EndRanks::NUM_LINES> EndRanks::numbersYellow;
std::array<sf::Texture, EndRanks::NUM_LINES> EndRanks::numbersBlack;
unsigned int EndRanks::framesSinceOrigin = 0;
const sf::Vector2f EndRanks::ABS_POSITION(4.0f / 256.0f, 44.5f / 224.0f);
const float EndRanks::COLUMN_DX = 26.0f / 256.0f;
// NUMBER_DX and FACE_DY stay zero until loadAssets derives them from the picture sheet; before
// that the rows of a column fall on one another.
float EndRanks::NUMBER_DX = 0.0f;
float EndRanks::FACE_DY = 0.0f;
const EndRanks::Ranking* EndRanks::ranks = nullptr;

namespace {
constexpr unsigned int NUM_NUMBER_COLOURS = 3;

// area is a copy that walks over the sheet, one texture per step, so the caller's rectangle stays
// as it was.
void cutRow(std::array<sf::Texture, EndRanks::NUM_LINES>& textures, const sf::Image& image,
            sf::IntRect area, int stepX, int stepY) {
    for (sf::Texture& texture : textures) {
        PictureFile::cutTexture(texture, image, area);
        area.left += stepX;
        area.top += stepY;
    }
}
}  // namespace

void EndRanks::loadAssets(const std::string& file, const sf::IntRect& happy,
                          const sf::IntRect& sad, const sf::IntRect& normal, unsigned int faceDY,
                          const sf::IntRect& black, const sf::IntRect& yellow,
                          const sf::IntRect& red, unsigned int numberDX) {
    sf::Image image;
    PictureFile::loadImage(image, file);
    const int faceStep = static_cast<int>(faceDY);
    const int numberStep = static_cast<int>(numberDX);
    cutRow(assetsHappy, image, happy, 0, faceStep);
    cutRow(assetsSad, image, sad, 0, faceStep);
    cutRow(assetsNormal, image, normal, 0, faceStep);
    cutRow(numbersBlack, image, black, numberStep, 0);
    cutRow(numbersYellow, image, yellow, numberStep, 0);
    cutRow(numbersRed, image, red, numberStep, 0);
    // The sheet's spacing doubles as the screen's: the step between faces becomes the row height,
    // and the step between numbers the distance from a number to its face, both as fractions of
    // the native canvas.
    FACE_DY = static_cast<float>(faceDY) / NATIVE_HEIGHT;
    NUMBER_DX = static_cast<float>(numberDX) / NATIVE_WIDTH;
}

void EndRanks::reset(const Ranking* newRanks) {
    framesSinceOrigin = 0;
    ranks = newRanks;
}

// Counts calls and ignores the elapsed time, so the flashing speed follows the update rate.
// Without a ranking the count stands still.
void EndRanks::update(const sf::Time&) {
    if (ranks != nullptr) {
        framesSinceOrigin++;
    }
}

// A driver with exactly RACE_LAPS laps is still racing. The count stops at the first such place,
// even if a later one has finished, and the bound is tested first so that the ranking is not read
// past its end.
int EndRanks::shownLines(const Ranking& ranking) {
    int lines = 0;
    while (lines < NUM_LINES && ranking[lines].laps > RACE_LAPS) {
        lines++;
    }
    return lines;
}

const sf::Texture& EndRanks::numberTexture(int line) {
    if (line >= NUM_FLASHING_LINES) {
        return numbersBlack[line];
    }
    // With 4 updates per colour, updates 0 to 3 are black, 4 to 7 yellow, 8 to 11 red, and 12 is
    // black again.
    switch ((framesSinceOrigin / UPDATES_PER_COLOUR) % NUM_NUMBER_COLOURS) {
        case 0: return numbersBlack[line];
        case 1: return numbersYellow[line];
        default: return numbersRed[line];
    }
}

const sf::Texture& EndRanks::faceTexture(int line, int character) {
    if (line >= NUM_FLASHING_LINES) {
        return assetsSad[character];
    }
    // Updates 0 to 14 show the normal face, 15 to 29 the happy one, then normal again.
    const bool happy = (framesSinceOrigin / UPDATES_PER_EXPRESSION) % 2 == 1;
    return happy ? assetsHappy[character] : assetsNormal[character];
}

sf::Vector2f EndRanks::linePlace(int line, const sf::Vector2f& size) {
    const auto column = static_cast<float>(line / LINES_PER_COLUMN);
    const auto row = static_cast<float>(line % LINES_PER_COLUMN);
    return {(ABS_POSITION.x + column * COLUMN_DX) * size.x,
            (ABS_POSITION.y + row * FACE_DY) * size.y};
}

namespace {
// The number and the face of a line, placed.
std::array<sf::Sprite, 2> lineSprites(int line, int character, const sf::Vector2f& size) {
    // The width alone sets the scale for both axes, so the pictures keep their proportions
    // whatever the target's shape.
    const float s = size.x / NATIVE_WIDTH;
    const sf::Vector2f place = EndRanks::linePlace(line, size);
    std::array<sf::Sprite, 2> sprites = {sf::Sprite(EndRanks::numberTexture(line)),
                                         sf::Sprite(EndRanks::faceTexture(line, character))};
    sprites[0].setPosition(place);
    sprites[1].setPosition(place.x + EndRanks::NUMBER_DX * size.x, place.y);
    for (sf::Sprite& sprite : sprites) sprite.setScale(s, s);
    return sprites;
}

// Guards the face arrays, which are indexed by character. A line that fails is skipped but its
// place stays empty, because positions come from the line number.
bool isCharacter(int character) { return character >= 0 && character < EndRanks::NUM_LINES; }
}  // namespace

void EndRanks::draw(sf::RenderTarget& target) {
    if (ranks == nullptr) {
        return;
    }
    const sf::Vector2f size(target.getSize());
    const int lines = shownLines(*ranks);
    for (int line = 0; line < lines; line++) {
        const int character = (*ranks)[line].character;
        if (!isCharacter(character)) continue;
        for (const sf::Sprite& sprite : lineSprites(line, character, size)) target.draw(sprite);
    }
}

void EndRanks::layout(ScreenLayout& shown, const sf::Vector2f& size) {
    if (ranks == nullptr) return;
    const int lines = shownLines(*ranks);
    for (int line = 0; line < lines; line++) {
        const int character = (*ranks)[line].character;
        if (!isCharacter(character)) continue;
        const std::array<sf::Sprite, 2> sprites = lineSprites(line, character, size);
        const sf::FloatRect area =
            ScreenLayout::together(sprites[0].getGlobalBounds(), sprites[1].getGlobalBounds());
        shown.add("finisher " + std::to_string(line + 1), area);
    }
}
