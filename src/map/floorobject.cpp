/*
 * Ties a flat object's state to the land grid and the course picture. setState() stores a state
 * and queues the object; Changes::applyTo() later has each queued object write the land of the
 * state it is in by then. The hitbox, in fractions of the map, tells where an object starts, but
 * its current picture tells how many cells it covers, so an object with an empty picture writes no
 * land. The rest serves the derived kinds: cutting frames and building a ramp's picture from its
 * pieces.
 */
#include "map/floorobject.h"

#include <algorithm>

#include "map/imageutils.h"

#if __has_include("entities/driver.h")
#include "entities/driver.h"
#define RALLORA_HAS_DRIVER 1
#endif

FloorObject::FloorObject(const sf::Vector2f& position, const sf::Vector2f& size, int mapWidth,
                         int mapHeight, FloorObjectOrientation orientation)
    : position(position),
      hitbox(position.x / mapWidth, position.y / mapHeight, size.x / mapWidth, size.y / mapHeight),
      orientation(orientation) {}

FloorObject::~FloorObject() = default;

// An object changed twice before the queue is applied stands in it twice and writes its latest
// land both times.
void FloorObject::setState(FloorObjectState newState) {
    state = newState == FloorObjectState::INITIAL ? getInitialState() : newState;
    if (changes) changes->push(this);
}

bool FloorObject::collidesWith(const std::shared_ptr<Driver>& driver) const {
#ifdef RALLORA_HAS_DRIVER
    return driver && contains(driver->position);
#else
    // No kart type exists in this build, so no kart can stand on anything.
    (void)driver;
    return false;
#endif
}

// The minimum and maximum let a negative width or height work as well. Right and bottom edges are
// left out, so neighbours do not share their border.
bool FloorObject::contains(const sf::Vector2f& point) const {
    const float right = hitbox.left + hitbox.width;
    const float bottom = hitbox.top + hitbox.height;
    return std::min(hitbox.left, right) <= point.x && point.x < std::max(hitbox.left, right) &&
           std::min(hitbox.top, bottom) <= point.y && point.y < std::max(hitbox.top, bottom);
}

bool FloorObject::sampleColor(const sf::Vector2f& point, sf::Color& color) const {
    const float u = (point.x - hitbox.left) / hitbox.width;
    const float v = (point.y - hitbox.top) / hitbox.height;
    const sf::Image& image = getCurrentImage();
    // The test is negated so that NaN, from a hitbox without width or height, also ends here. An
    // empty picture must stop here too, or width - 1 below would wrap around.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) || ImageUtils::isEmpty(image)) {
        return false;
    }
    const unsigned int width = image.getSize().x, height = image.getSize().y;
    // u may be exactly 1: in a picture 16 wide that gives 16, which is brought back to 15.
    const unsigned int px = std::min(static_cast<unsigned int>(u * width), width - 1);
    const unsigned int py = std::min(static_cast<unsigned int>(v * height), height - 1);
    color = image.getPixel(px, py);
    return true;
}

bool FloorObject::Changes::applyTo(Map::LandGrid& lands) {
    if (queue.empty()) return false;
    // Where queued objects overlap, the one queued last decides the cell's land.
    for (const FloorObject* object : queue) object->writeLand(lands);
    queue.clear();
    return true;
}

template <typename Visit>
void FloorObject::forEachCoveredCell(Visit visit) const {
    const sf::Image& image = getCurrentImage();
    const float cellsHigh = image.getSize().y * CELLS_PER_PIXEL;
    const float cellsWide = image.getSize().x * CELLS_PER_PIXEL;
    const float firstRow = hitbox.top * Map::LAND_GRID_SIZE;
    const float firstColumn = hitbox.left * Map::LAND_GRID_SIZE;
    // A cell covered in part counts: a picture 20 pixels high is 2.5 cells, so i takes 0, 1 and 2.
    for (int i = 0; i < cellsHigh; i++) {
        const int row = Map::landCellIndex(firstRow + i);
        if (row < 0) continue;
        for (int j = 0; j < cellsWide; j++) {
            const int column = Map::landCellIndex(firstColumn + j);
            if (column < 0) continue;
            visit(row, column);
        }
    }
}

void FloorObject::writeLand(Map::LandGrid& lands) const {
    const MapLand land = getCurrentLand();
    forEachCoveredCell([&lands, land](int row, int column) { lands[row][column] = land; });
}

void FloorObject::addCoveredCells(std::vector<int>& cells) const {
    forEachCoveredCell(
        [&cells](int row, int column) { cells.push_back(row * Map::LAND_GRID_SIZE + column); });
}

void FloorObject::paint(sf::Image& course, const sf::Image& base) const {
    Map::paintOver(course, base, getCurrentImage(), position);
}

const sf::Image& FloorObject::frameOf(const Frames& frames, FloorObjectOrientation orientation) {
    // Static, since the function returns a reference, which has to outlive the call.
    static const sf::Image NO_FRAME;
    const int index = static_cast<int>(orientation);
    if (index < 0 || index >= NUM_ORIENTATIONS) {
        return NO_FRAME;
    }
    return frames[static_cast<std::size_t>(index)];
}

sf::Vector2f FloorObject::sizeOf(const sf::Image& image) {
    return sf::Vector2f(static_cast<float>(image.getSize().x),
                        static_cast<float>(image.getSize().y));
}

std::vector<sf::Image> FloorObject::cutFramesFromFile(const std::string& file,
                                                      const sf::IntRect& firstFrame, int count) {
    sf::Image sheet;
    ImageUtils::loadQuietly(sheet, file);
    return ImageUtils::cutFrames(sheet, firstFrame, count);
}

sf::Vector2f FloorObject::clampRampSize(const sf::Vector2f& size) {
    const auto clampLength = [](float length) {
        // Written so that NaN becomes 0 as well.
        if (!(length > 0.0f)) return 0.0f;
        return std::min(length, MAX_RAMP_SIZE);
    };
    return sf::Vector2f(clampLength(size.x), clampLength(size.y));
}

sf::Image FloorObject::buildRampImage(const sf::Vector2f& size, const RampPieces& pieces,
                                      bool horizontal) {
    static const sf::Color UNCOVERED(0, 0, 0, 255);
    const sf::Vector2f clamped = clampRampSize(size);
    sf::Image image;
    const auto width = static_cast<unsigned int>(clamped.x);
    const auto height = static_cast<unsigned int>(clamped.y);
    // A side below one pixel is cut to 0 and gives the empty picture, which covers no cell.
    if (width == 0 || height == 0) {
        return image;
    }
    image.create(width, height, UNCOVERED);
    const float length = horizontal ? clamped.x : clamped.y;
    const auto place = [&](const sf::Image& piece, int offset) {
        const sf::IntRect whole(0, 0, static_cast<int>(piece.getSize().x),
                                static_cast<int>(piece.getSize().y));
        ImageUtils::copyClipped(image, horizontal ? offset : 0, horizontal ? 0 : offset, piece,
                                whole, false);
    };
    place(pieces[0], 0);
    // The middle piece repeats every 8 pixels until the end piece's place. A length of 24 puts
    // pieces at 0, 8 and 16; a length of 20 puts them at 0, 8 and 12, the end piece drawn last so
    // that it wins where they overlap.
    for (int offset = RAMP_PIECE_STEP; length - RAMP_PIECE_STEP > offset;
         offset += RAMP_PIECE_STEP) {
        place(pieces[1], offset);
    }
    place(pieces[2], static_cast<int>(length - RAMP_PIECE_STEP));
    return image;
}
