/*
 * Turns the checked data of a course into one object that races share, and makes each race its own
 * floor and wall objects from the records it keeps. The constructor filters those records first,
 * so the factories can leave the last kind to their default case, and an index means the same
 * object in the records and in the vector made from them. Only then does it write the floor
 * objects' land into the grid, from which the guidance field is built. The field counts as ready
 * only after loadGuidance() or buildGuidance() has run.
 */
#include "map/circuit.h"

#include <cmath>
#include <iostream>

#include "entities/obstacle.h"
#include "entities/pipe.h"
#include "entities/stompblock.h"
#include "map/circuitfolder.h"
#include "map/coin.h"
#include "map/floorobject.h"
#include "map/oilslick.h"
#include "map/questionpanel.h"
#include "map/ramphorizontal.h"
#include "map/rampvertical.h"
#include "map/zipper.h"
#include "saved/playerfolders.h"

namespace {

// These are the type numbers a course record carries, so their order must match the course files.
// The count has to stay last: isValid() takes it as the first number that is no type.
enum FloorObjectType {
    ZIPPER = 0,
    QUESTION_PANEL,
    OIL_SLICK,
    COIN,
    RAMP_HORIZONTAL,
    RAMP_VERTICAL,
    NUM_FLOOR_OBJECT_TYPES
};
enum WallObjectType {
    STOMPBLOCK = 0,
    SUPER_STOMPBLOCK,
    GREEN_PIPE,
    ORANGE_PIPE,
    CACTUS,
    SNOWMAN,
    TOTEM,
    NUM_WALL_OBJECT_TYPES
};

constexpr int MATERIAL_WATER = 4;
constexpr int MATERIAL_LAVA = 5;
// The index into the three land materials, unlike the two values above, which are what can stand
// at that index.
constexpr int FALL_MATERIAL = 2;

bool isValid(const FloorObjectRecord& record) {
    if (record.orientation < 0 || record.orientation >= FloorObject::NUM_ORIENTATIONS) {
        std::cerr << "ERROR: Invalid floor object orientation (" << record.orientation << ")"
                  << std::endl;
        return false;
    }
    if (record.type < 0 || record.type >= NUM_FLOOR_OBJECT_TYPES) {
        std::cerr << "ERROR: Invalid floor object type (" << record.type << ")" << std::endl;
        return false;
    }
    return true;
}

bool isValid(const WallObjectRecord& record) {
    if (record.type < 0 || record.type >= NUM_WALL_OBJECT_TYPES) {
        std::cerr << "ERROR: Invalid wall object type (" << record.type << ")" << std::endl;
        return false;
    }
    return true;
}

// Expects a record that isValid() has passed: the orientation is cast unchecked, and a type not
// named here would become a vertical ramp. Only the ramps take their size from the record.
std::shared_ptr<FloorObject> createFloorObject(const FloorObjectRecord& record) {
    const auto orientation = static_cast<FloorObjectOrientation>(record.orientation);
    switch (record.type) {
        case ZIPPER:
            return std::make_shared<Zipper>(record.position, orientation);
        case QUESTION_PANEL:
            return std::make_shared<QuestionPanel>(record.position, orientation);
        case OIL_SLICK:
            return std::make_shared<OilSlick>(record.position, orientation);
        case COIN:
            return std::make_shared<Coin>(record.position, orientation);
        case RAMP_HORIZONTAL:
            return std::make_shared<RampHorizontal>(record.position, orientation, record.size);
        default:
            return std::make_shared<RampVertical>(record.position, orientation, record.size);
    }
}

std::shared_ptr<WallObject> createWallObject(const WallObjectRecord& record) {
    switch (record.type) {
        case STOMPBLOCK:
            return std::make_shared<Stompblock>(record.position, false);
        case SUPER_STOMPBLOCK:
            return std::make_shared<Stompblock>(record.position, true);
        case GREEN_PIPE:
            return std::make_shared<Pipe>(record.position, true);
        case ORANGE_PIPE:
            return std::make_shared<Pipe>(record.position, false);
        case CACTUS:
            return std::make_shared<Obstacle>(record.position, Obstacle::Look::CACTUS);
        case SNOWMAN:
            return std::make_shared<Obstacle>(record.position, Obstacle::Look::SNOWMAN);
        default:
            return std::make_shared<Obstacle>(record.position, Obstacle::Look::TOTEM);
    }
}

// Keeps the sign of a request beyond the limit. The limit is negated and not the request, so even
// the lowest int is compared without overflow.
int clampedAIFarVision(int requested) {
    if (requested > Map::MAX_AI_FAR_VISION || requested < -Map::MAX_AI_FAR_VISION) {
        std::cerr << "ERROR: AI far vision " << requested << " is out of range; using "
                  << (requested > 0 ? Map::MAX_AI_FAR_VISION : -Map::MAX_AI_FAR_VISION)
                  << std::endl;
        return requested > 0 ? Map::MAX_AI_FAR_VISION : -Map::MAX_AI_FAR_VISION;
    }
    return requested;
}

}  // namespace

// The pictures are decoded as part of the check and dropped here with `data`; only the grid and
// the objects go on. `problem` is left untouched on success.
std::shared_ptr<Circuit> Circuit::load(const std::string& folder, std::string* problem) {
    CircuitData data;
    std::string why;
    if (!CircuitFolder::read(folder, data, why)) {
        if (problem) *problem = why;
        return nullptr;
    }
    return std::make_shared<Circuit>(folder, data.lands, data.objects);
}

Circuit::Circuit() : guidance(std::make_unique<AIGradientDescent>()) {}

// Both lists are refilled from the argument, not from the copy being emptied, and the kept records
// stay in their given order. The grid parameter hides the member of the same name, hence
// `this->lands` for the one written to.
Circuit::Circuit(std::string folder, const Map::LandGrid& lands,
                 const CourseObjects& courseObjects)
    : folder(std::move(folder)),
      lands(lands),
      objects(courseObjects),
      guidance(std::make_unique<AIGradientDescent>()) {
    objects.aiFarVision = clampedAIFarVision(courseObjects.aiFarVision);
    objects.floorRecords.clear();
    for (const FloorObjectRecord& record : courseObjects.floorRecords) {
        if (isValid(record)) objects.floorRecords.push_back(record);
    }
    objects.wallRecords.clear();
    for (const WallObjectRecord& record : courseObjects.wallRecords) {
        if (isValid(record)) objects.wallRecords.push_back(record);
    }
    // The floor objects write their first state's land into the grid, in the course's order.
    for (const auto& object : makeFloorObjects()) object->writeLand(this->lands);
}

Map::FallMaterial Circuit::getFallMaterial() const {
    switch (objects.landMaterials[FALL_MATERIAL]) {
        case MATERIAL_WATER:
            return Map::FallMaterial::WATER;
        case MATERIAL_LAVA:
            return Map::FallMaterial::LAVA;
        default:
            return Map::FallMaterial::VOID;
    }
}

sf::Vector2f Circuit::getGridPosition(int gridPosition) const {
    constexpr float COURSE_PIXELS = static_cast<float>(Map::COURSE_SIZE);
    constexpr float HALF_COURSE = COURSE_PIXELS * 0.5f;
    constexpr int HALF_COLUMN_GAP = 16;
    constexpr float PIXELS_PER_CELL = 8.0f;
    constexpr float CELLS_PER_PIXEL = 0.125f;
    constexpr float FIRST_ROW_BELOW_START = 28.0f;
    constexpr int ROW_GAP = 24;

    const sf::FloatRect& area = objects.startArea;
    const float cx = (area.left + area.width * 0.5f) * COURSE_PIXELS;
    const float yb = (area.top + area.height) * COURSE_PIXELS;
    const int m = gridPosition % 2;
    // Odd positions stand on the side towards the middle of the course.
    const int side = cx < HALF_COURSE ? (2 * m - 1) : (1 - 2 * m);
    // Steps 16 pixels to one side and rounds down to a land cell of 8 pixels. With cx at 930,
    // right of the middle, place 1 has side -1 and 914 becomes 912; place 2 has side 1 and 946
    // becomes 944.
    const float x =
        std::floor((cx + static_cast<float>(side * HALF_COLUMN_GAP)) * CELLS_PER_PIXEL) *
        PIXELS_PER_CELL;
    // Each place is 24 pixels further down than the one before: place 1 is 28 below the start
    // area, place 3 is 28 + 48 = 76 below it.
    const float y = yb + FIRST_ROW_BELOW_START + static_cast<float>(ROW_GAP * (gridPosition - 1));
    return sf::Vector2f(x, y);
}

std::vector<std::shared_ptr<FloorObject>> Circuit::makeFloorObjects() const {
    std::vector<std::shared_ptr<FloorObject>> floorObjects;
    floorObjects.reserve(objects.floorRecords.size());
    for (const FloorObjectRecord& record : objects.floorRecords) {
        floorObjects.push_back(createFloorObject(record));
        // INITIAL is only a request, which setState() swaps for the kind's own first state. That
        // takes a virtual call the base constructor cannot make, so it waits until the object is
        // complete.
        floorObjects.back()->setState(FloorObjectState::INITIAL);
    }
    return floorObjects;
}

std::vector<std::shared_ptr<WallObject>> Circuit::makeWallObjects() const {
    std::vector<std::shared_ptr<WallObject>> wallObjects;
    wallObjects.reserve(objects.wallRecords.size());
    for (const WallObjectRecord& record : objects.wallRecords) {
        wallObjects.push_back(createWallObject(record));
    }
    return wallObjects;
}

// The index is not checked and must be below getFloorObjectCount(); it counts the kept records,
// not the lines of the course file.
bool Circuit::isSpecialFloorObject(std::size_t index) const {
    const int type = objects.floorRecords[index].type;
    return type == QUESTION_PANEL || type == COIN;
}

void Circuit::loadGuidance() {
    guidance->updateGradient(lands, objects.goal, PlayerFolders::guidanceCacheFolder(folder));
    guidanceReady = true;
}

void Circuit::buildGuidance() { buildGuidance(lands); }

void Circuit::buildGuidance(const Map::LandGrid& fromLands) {
    guidance->buildGradient(fromLands, objects.goal);
    guidanceReady = true;
}
