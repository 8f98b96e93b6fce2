/*
 * Parses a circuit's two text files from streams: the land grid, one character per cell, and the
 * objects file, a header followed by a floor list and a wall list. Values are read strictly in
 * file order, so the first bad one ends the reading of the objects. Bad land characters and areas
 * off the course are repaired and reported, while a file that ends early is reported as
 * incomplete. Cells or records read before a failure stay in the result, so callers must check the
 * returned flag.
 */
#include "map/coursefile.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>

namespace {
constexpr int LAND_CELLS = Map::LAND_GRID_SIZE * Map::LAND_GRID_SIZE;
// Tied to the enumerator, so a land type added after it would be refused as invalid until this is
// changed.
constexpr int LAST_LAND_VALUE = static_cast<int>(MapLand::GRADIENT_LINK);

// A failed >> can write zero into its target, so the value goes through a local and the caller's
// default survives. The stream then stays failed, and later reads fail too.
template <typename T>
bool readValue(std::istream& input, T& value) {
    T read{};
    if (!(input >> read)) {
        return false;
    }
    value = read;
    return true;
}

// Assigns the rectangle only once all four numbers are in, so a half-read one never shows.
bool readPixelRect(std::istream& input, sf::FloatRect& rect) {
    float left, top, width, height;
    if (!readValue(input, left) || !readValue(input, top) || !readValue(input, width) ||
        !readValue(input, height)) {
        return false;
    }
    rect = sf::FloatRect(left * Map::PIXELS_TO_NORMALISED, top * Map::PIXELS_TO_NORMALISED,
                         width * Map::PIXELS_TO_NORMALISED, height * Map::PIXELS_TO_NORMALISED);
    return true;
}

bool insideCourse(const sf::FloatRect& rect) {
    // The limits are inclusive: a rectangle covering exactly the whole course passes without a
    // message.
    return rect.left >= 0.0f && rect.top >= 0.0f && rect.width >= 0.0f && rect.height >= 0.0f &&
           rect.left + rect.width <= 1.0f && rect.top + rect.height <= 1.0f;
}

// The part of a normalised rectangle that lies on the course (empty when none does).
sf::FloatRect cutToCourse(const sf::FloatRect& rect) {
    const float left = std::clamp(rect.left, 0.0f, 1.0f);
    const float top = std::clamp(rect.top, 0.0f, 1.0f);
    // The lower limit is the left edge already cut, so the width cannot go negative. A rectangle
    // from 0.75 with width 0.5 ends at 1.25, is cut to 1.0 and keeps width 0.25; one starting at
    // 1.5 shrinks to width 0 at the right edge.
    const float right = std::clamp(rect.left + rect.width, left, 1.0f);
    const float bottom = std::clamp(rect.top + rect.height, top, 1.0f);
    return sf::FloatRect(left, top, right - left, bottom - top);
}

// The finish line becomes land cell indices and the start area kart positions; far off the
// course neither means anything (nor fits the integers they are turned into).
void keepOnCourse(sf::FloatRect& rect, const std::string& fileName, const char* what) {
    if (insideCourse(rect)) return;
    rect = cutToCourse(rect);
    std::cerr << "ERROR: '" << fileName << "' places the " << what
              << " off the course; only its part on the course is kept" << std::endl;
}
}  // namespace

namespace {
// What becomes of a circuit whose file is incomplete.
const char* const NOT_LOADED = "; the circuit is not loaded";
}  // namespace

bool CourseFile::readLandGrid(std::istream& input, const std::string& fileName,
                              Map::LandGrid& lands) {
    int cellsRead = 0;
    bool invalidFound = false;
    // Character by character from the stream's buffer: formatted reads of single characters
    // would cost a stream sentry each.
    std::istreambuf_iterator<char> next(input);
    const std::istreambuf_iterator<char> end;
    // Stops at the last cell, so anything after a full grid is ignored.
    for (; cellsRead < LAND_CELLS && next != end; ++next) {
        const char c = *next;
        // Spaces and line breaks do not count as cells, so the grid's rows need not match the
        // file's lines. The cast keeps negative chars out of isspace, where they are undefined.
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        // Each character is a cell of its own: "12" means land 1 and then land 2.
        const int value = c - '0';
        const bool valid = value >= 0 && value <= LAST_LAND_VALUE;
        invalidFound = invalidFound || !valid;
        // Cells fill row by row: cell LAND_GRID_SIZE + 2 lands in row 1, column 2. A bad character
        // still uses up its cell, so those after it keep their places.
        lands[cellsRead / Map::LAND_GRID_SIZE][cellsRead % Map::LAND_GRID_SIZE] =
            valid ? static_cast<MapLand>(value) : INVALID_LAND;
        cellsRead++;
    }
    if (invalidFound) {
        std::cerr << "ERROR: '" << fileName
                  << "' holds characters that are no land type; they became walls" << std::endl;
    }
    if (cellsRead < LAND_CELLS) {
        std::cerr << "ERROR: '" << fileName << "' holds only " << cellsRead << " of " << LAND_CELLS
                  << " land cells" << NOT_LOADED << std::endl;
        // Fills the rest so that no cell keeps a value from before the call, even though the grid
        // is refused.
        for (int cell = cellsRead; cell < LAND_CELLS; cell++) {
            lands[cell / Map::LAND_GRID_SIZE][cell % Map::LAND_GRID_SIZE] = MISSING_LAND;
        }
        return false;
    }
    return true;
}

CourseObjects CourseFile::readObjects(std::istream& input, const std::string& fileName) {
    CourseObjects objects;
    // Each part starts where the one before it stopped, so the order is fixed and a failure skips
    // the rest.
    objects.complete = readHeader(input, fileName, objects) &&
                       readList(input, fileName, "floor", objects.floorRecords) &&
                       readList(input, fileName, "wall", objects.wallRecords);
    return objects;
}

bool CourseFile::readHeader(std::istream& input, const std::string& fileName,
                            CourseObjects& objects) {
    const bool ok =
        readValue(input, objects.landMaterials[0]) && readValue(input, objects.landMaterials[1]) &&
        readValue(input, objects.landMaterials[2]) && readPixelRect(input, objects.goal) &&
        readPixelRect(input, objects.startArea) && readValue(input, objects.aiFarVision);
    if (!ok) {
        std::cerr << "ERROR: '" << fileName << "' ends or is malformed in its parameters"
                  << NOT_LOADED << std::endl;
    }
    // Done after a failed read as well, so the areas handed back are on the course either way.
    keepOnCourse(objects.goal, fileName, "finish line");
    keepOnCourse(objects.startArea, fileName, "start area");
    return ok;
}

template <typename Record>
bool CourseFile::readList(std::istream& input, const std::string& fileName, const char* what,
                          std::vector<Record>& records) {
    // A count of 0 is valid and gives an empty list.
    int count;
    if (!readValue(input, count)) {
        std::cerr << "ERROR: '" << fileName << "' ends or is malformed before the number of "
                  << what << " objects" << NOT_LOADED << std::endl;
        return false;
    }
    if (count < 0) {
        std::cerr << "ERROR: '" << fileName << "' gives a negative number of " << what
                  << " objects (" << count << ")" << NOT_LOADED << std::endl;
        return false;
    }
    // Never reserve by the count: the file may promise far more than it holds.
    for (int i = 0; i < count; i++) {
        // Tested before reading record number MAX_OBJECTS_PER_LIST + 1, so a list of exactly the
        // maximum is accepted. A longer one is refused only after that many records were read, and
        // a file that ends sooner gets the message below instead.
        if (i == MAX_OBJECTS_PER_LIST) {
            std::cerr << "ERROR: '" << fileName << "' lists " << count << " " << what
                      << " objects, more than any course has" << NOT_LOADED << std::endl;
            return false;
        }
        Record record;
        // The record's type picks the overload, and with it how many values each object takes.
        if (!readRecord(input, record)) {
            std::cerr << "ERROR: '" << fileName << "' ends or is malformed after " << i << " of "
                      << count << " " << what << " objects" << NOT_LOADED << std::endl;
            return false;
        }
        records.push_back(record);
    }
    return true;
}

// Six values in file order. The position is stored as written, without the scaling that the
// header's rectangles get.
bool CourseFile::readRecord(std::istream& input, FloorObjectRecord& record) {
    return readValue(input, record.type) && readValue(input, record.position.x) &&
           readValue(input, record.position.y) && readValue(input, record.orientation) &&
           readValue(input, record.size.x) && readValue(input, record.size.y);
}

// Walls have three values and no orientation or size; reading one more or fewer would shift every
// record after it.
bool CourseFile::readRecord(std::istream& input, WallObjectRecord& record) {
    return readValue(input, record.type) && readValue(input, record.position.x) &&
           readValue(input, record.position.y);
}
