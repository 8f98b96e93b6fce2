#include "map/map.h"

#include <cmath>
#include <iostream>

#include "ai/gradientdescent.h"
#include "app/game.h"
#include "entities/collisionhashmap.h"
#include "entities/driver.h"
#include "entities/item.h"
#include "entities/obstacle.h"
#include "entities/pipe.h"
#include "entities/stompblock.h"
#include "entities/wallobject.h"
#include "map/circuitfolder.h"
#include "map/coin.h"
#include "map/coursefile.h"
#include "map/floorobject.h"
#include "map/imageutils.h"
#include "map/mode7.h"
#include "map/oilslick.h"
#include "map/questionpanel.h"
#include "map/ramphorizontal.h"
#include "map/rampvertical.h"
#include "map/zipper.h"

// The queue is defined before the map so that it is built before and destroyed after it: the
// floor objects the map releases at exit take themselves out of the queue.
std::vector<std::shared_ptr<FloorObject>> FloorObject::changesQueue;
Map Map::instance;
const sf::Color Map::NEUTRAL_COLOR(128, 128, 128, 255);

namespace {
// Plain pictures used when no circuit could be loaded yet, so that nothing ever samples an
// empty picture.
constexpr unsigned int FALLBACK_SKY_WIDTH = 1024;
constexpr unsigned int FALLBACK_SKY_HEIGHT = 64;
constexpr unsigned int FALLBACK_EDGE_SIZE = 8;

enum FloorObjectType {
    ZIPPER = 0,
    QUESTION_PANEL,
    OIL_SLICK,
    COIN,
    RAMP_HORIZONTAL,
    RAMP_VERTICAL
};
enum WallObjectType { STOMPBLOCK = 0, SUPER_STOMPBLOCK, GREEN_PIPE, ORANGE_PIPE, CACTUS, SNOWMAN, TOTEM };

std::shared_ptr<FloorObject> createFloorObject(const FloorObjectRecord& record) {
    if (record.orientation < 0 || record.orientation >= FloorObject::NUM_ORIENTATIONS) {
        std::cerr << "ERROR: Invalid floor object orientation (" << record.orientation << ")"
                  << std::endl;
        return nullptr;
    }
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
        case RAMP_VERTICAL:
            return std::make_shared<RampVertical>(record.position, orientation, record.size);
        default:
            std::cerr << "ERROR: Invalid floor object type (" << record.type << ")" << std::endl;
            return nullptr;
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
        case TOTEM:
            return std::make_shared<Obstacle>(record.position, Obstacle::Look::TOTEM);
        default:
            std::cerr << "ERROR: Invalid wall object type (" << record.type << ")" << std::endl;
            return nullptr;
    }
}

bool isSpecialFloorObject(int type) { return type == QUESTION_PANEL || type == COIN; }

int clampedAIFarVision(int requested) {
    if (requested > Map::MAX_AI_FAR_VISION || requested < -Map::MAX_AI_FAR_VISION) {
        std::cerr << "ERROR: AI far vision " << requested << " is out of range; using "
                  << (requested > 0 ? Map::MAX_AI_FAR_VISION : -Map::MAX_AI_FAR_VISION)
                  << std::endl;
        return requested > 0 ? Map::MAX_AI_FAR_VISION : -Map::MAX_AI_FAR_VISION;
    }
    return requested;
}

// Pixel index for a normalised coordinate: truncated, and clamped to the last pixel when
// it falls outside (below 0 included, as an unsigned comparison would).
unsigned int samplePixelIndex(unsigned int size, float normalised) {
    const float scaled = static_cast<float>(size) * normalised;
    if (scaled > -1.0f && scaled < static_cast<float>(size)) {
        return static_cast<unsigned int>(static_cast<int>(scaled));
    }
    return size - 1;
}

sf::Color samplePicture(const sf::Image& image, const sf::Vector2f& position) {
    if (ImageUtils::isEmpty(image)) {
        return Map::NEUTRAL_COLOR;
    }
    return image.getPixel(samplePixelIndex(image.getSize().x, position.x),
                          samplePixelIndex(image.getSize().y, position.y));
}

// Course pixel coordinates far off the picture are of no interest to painting; keeping
// them in this range makes the conversion to an integer well defined.
constexpr float MAX_PAINT_COORDINATE = 1.0e9f;

bool truncateCoordinate(float coordinate, long long& truncated) {
    if (!(std::fabs(coordinate) < MAX_PAINT_COORDINATE)) {
        return false;
    }
    truncated = static_cast<long long>(static_cast<int>(coordinate));
    return true;
}
}  // namespace

bool Map::loadCourse(const std::string& folder) {
    CircuitData circuit;
    if (!CircuitFolder::read(folder, circuit, instance.loadProblem)) {
        instance.ensureDrawable();
        return false;
    }
    instance.loadProblem.clear();
    // The guidance field keeps its cache under this name: it names the circuit loaded, never
    // one that failed to load.
    instance.course = folder;

    instance.assetCourseBase = circuit.base;
    instance.assetCourse = std::move(circuit.base);
    instance.assetSkyBack = std::move(circuit.skyBack);
    instance.assetSkyFront = std::move(circuit.skyFront);
    instance.assetEdges = std::move(circuit.edges);
    instance.mapLands = circuit.lands;

    const CourseObjects& objects = circuit.objects;
    instance.landMaterials = objects.landMaterials;
    instance.goal = objects.goal;
    instance.startArea = objects.startArea;
    instance.aiFarVision = clampedAIFarVision(objects.aiFarVision);

    FloorObject::resetChanges();
    instance.floorObjects.clear();
    instance.specialFloorObjects.clear();
    for (const FloorObjectRecord& record : objects.floorRecords) {
        std::shared_ptr<FloorObject> object = createFloorObject(record);
        if (!object) continue;
        instance.floorObjects.push_back(object);
        if (isSpecialFloorObject(record.type)) {
            instance.specialFloorObjects.push_back(object);
        }
    }
    for (const auto& object : instance.floorObjects) {
        object->setState(FloorObjectState::INITIAL);
    }
    FloorObject::applyAllChanges();
    updateMinimap();

    instance.itemObjects.clear();
    instance.wallObjects.clear();
    for (const WallObjectRecord& record : objects.wallRecords) {
        std::shared_ptr<WallObject> object = createWallObject(record);
        if (object) {
            instance.wallObjects.push_back(object);
        }
    }
    CollisionHashMap::reset();
    registerWallObjects();
    return true;
}

void Map::ensureDrawable() {
    ImageUtils::fillIfEmpty(assetCourseBase, COURSE_SIZE, COURSE_SIZE, NEUTRAL_COLOR);
    ImageUtils::fillIfEmpty(assetCourse, COURSE_SIZE, COURSE_SIZE, NEUTRAL_COLOR);
    ImageUtils::fillIfEmpty(assetSkyBack, FALLBACK_SKY_WIDTH, FALLBACK_SKY_HEIGHT, NEUTRAL_COLOR);
    ImageUtils::fillIfEmpty(assetSkyFront, FALLBACK_SKY_WIDTH, FALLBACK_SKY_HEIGHT, NEUTRAL_COLOR);
    ImageUtils::fillIfEmpty(assetEdges, FALLBACK_EDGE_SIZE, FALLBACK_EDGE_SIZE, NEUTRAL_COLOR);
    // The minimap of the plain stand-in course, unless a circuit's is already there.
    if (ImageUtils::isEmpty(assetMinimap)) {
        updateMinimap();
    }
}

std::string Map::getCourse() { return instance.course; }

void Map::setGameWindow(const Game& game) { instance.gameWindow = &game.getCanvas(); }

void Map::loadAI() { AIGradientDescent::updateGradient(instance.mapLands, instance.goal); }

int Map::getCurrentMapAIFarVision() { return instance.aiFarVision; }

sf::Vector2f Map::getPlayerInitialPosition(int gridPosition) {
    constexpr float COURSE_PIXELS = static_cast<float>(COURSE_SIZE);
    constexpr float HALF_COURSE = COURSE_PIXELS * 0.5f;
    constexpr int HALF_COLUMN_GAP = 16;
    constexpr float PIXELS_PER_CELL = 8.0f;
    constexpr float CELLS_PER_PIXEL = 0.125f;
    constexpr float FIRST_ROW_BELOW_START = 28.0f;
    constexpr int ROW_GAP = 24;

    const sf::FloatRect& area = instance.startArea;
    const float cx = (area.left + area.width * 0.5f) * COURSE_PIXELS;
    const float yb = (area.top + area.height) * COURSE_PIXELS;
    const int m = gridPosition % 2;
    // Odd positions stand on the side towards the middle of the course.
    const int side = cx < HALF_COURSE ? (2 * m - 1) : (1 - 2 * m);
    const float x =
        std::floor((cx + static_cast<float>(side * HALF_COLUMN_GAP)) * CELLS_PER_PIXEL) *
        PIXELS_PER_CELL;
    const float y = yb + FIRST_ROW_BELOW_START + static_cast<float>(ROW_GAP * (gridPosition - 1));
    return sf::Vector2f(x, y);
}

void Map::registerWallObjects() {
    for (const auto& object : instance.wallObjects) {
        CollisionHashMap::registerStatic(object.get());
    }
}

void Map::registerItemObjects() {
    for (const auto& item : instance.itemObjects) {
        if (item) {
            CollisionHashMap::registerDynamic(item.get());
        }
    }
}

void Map::updateAssetCourse(const sf::Image& objectImage, const sf::Vector2f& topLeftPixel) {
    long long x, y;
    if (!truncateCoordinate(topLeftPixel.x, x) || !truncateCoordinate(topLeftPixel.y, y)) {
        return;
    }
    const int width = static_cast<int>(objectImage.getSize().x);
    const int height = static_cast<int>(objectImage.getSize().y);
    // Restore the pristine course under the object, then blend its current picture over it.
    const sf::IntRect area(static_cast<int>(x), static_cast<int>(y), width, height);
    ImageUtils::copyClipped(instance.assetCourse, x, y, instance.assetCourseBase, area, false);
    ImageUtils::copyClipped(instance.assetCourse, x, y, objectImage,
                            sf::IntRect(0, 0, width, height), true);
}

sf::Color Map::sampleMap(const sf::Vector2f& position) {
    return samplePicture(instance.assetCourse, position);
}

sf::Color Map::sampleMapColor(const sf::Vector2f& position) {
    return samplePicture(instance.assetCourseBase, position);
}

void Map::reactivateQuestionPanels() {
    for (const auto& object : instance.specialFloorObjects) {
        if (dynamic_cast<QuestionPanel*>(object.get())) {
            object->setState(FloorObjectState::ACTIVE);
        }
    }
}

void Map::deactivateQuestionPanels() {
    for (const auto& object : instance.specialFloorObjects) {
        if (dynamic_cast<QuestionPanel*>(object.get())) {
            object->setState(FloorObjectState::INACTIVE);
        }
    }
}

namespace {
// The size the game draws at, or nothing while the map has no game (the pictures are then empty).
sf::Vector2u windowSize() {
    return Map::instance.gameWindow ? Map::instance.gameWindow->getSize() : sf::Vector2u(0, 0);
}
}  // namespace

sf::Image Map::mode7(const sf::Vector2f& position, float angle, float fovHalf, float nearDistance,
                     float farDistance, const sf::Vector2u& size, bool perspective) {
    Mode7::Camera camera;
    camera.position = position;
    camera.angle = angle;
    camera.fovHalf = fovHalf;
    camera.nearDistance = nearDistance;
    camera.farDistance = farDistance;
    camera.perspective = perspective;
    return Mode7::render(instance.assetCourse, instance.assetEdges, camera, size);
}

void Map::circuitTexture(const sf::Vector2f& kartPosition, float heading, sf::Texture& texture,
                         sf::Vector2u size) {
    if (size.x == 0 || size.y == 0) {
        size = windowSize();
    }
    instance.courseView.raceView(instance.assetCourse, instance.assetEdges, kartPosition, heading,
                                 size, texture);
}

void Map::circuitTexture(const std::shared_ptr<Driver>& driver, sf::Texture& texture,
                         sf::Vector2u size) {
    circuitTexture(driver->position, driver->posAngle, texture, size);
}

void Map::circuitTextures(const std::array<const Driver*, 2>& drivers,
                          const std::array<sf::Texture*, 2>& textures) {
    const std::array<Mode7::Camera, 2> cameras = {
        Mode7::raceCamera(drivers[0]->position, drivers[0]->posAngle),
        Mode7::raceCamera(drivers[1]->position, drivers[1]->posAngle)};
    instance.courseView.raceViews(instance.assetCourse, instance.assetEdges, cameras, windowSize(),
                                  textures);
}

void Map::skyTextures(const std::shared_ptr<Driver>& driver, sf::Texture& back, sf::Texture& front) {
    skyTextures(driver->posAngle, back, front);
}

void Map::skyTextures(float heading, sf::Texture& back, sf::Texture& front) {
    instance.courseView.sky(instance.assetSkyBack, instance.assetSkyFront, heading, windowSize(),
                            back, front);
}

void Map::updateMinimap() {
    Mode7::render(instance.assetCourse, instance.assetEdges, Mode7::minimapCamera(),
                  Mode7::minimapSize(windowSize()), instance.minimapPixels, instance.assetMinimap);
}

void Map::mapTexture(sf::Texture& texture) { CourseView::upload(instance.assetMinimap, texture); }

sf::Vector2f Map::mapCoordinates(sf::Vector2f& position) {
    return Mode7::minimapCoordinates(position);
}

bool Map::mapToScreen(const sf::Vector2f& kartPosition, float heading, const sf::Vector2f& position,
                      sf::Vector2f& screen, float& z) {
    return Mode7::projectToScreen(kartPosition, heading, position, screen, z);
}

bool Map::mapToScreen(const std::shared_ptr<Driver>& driver, const sf::Vector2f& position,
                      sf::Vector2f& screen, float& z) {
    return mapToScreen(driver->position, driver->posAngle, position, screen, z);
}

MapLand Map::getLand(const sf::Vector2f& position) {
    const int row = landCellIndex(position.y * LAND_GRID_SIZE);
    const int column = landCellIndex(position.x * LAND_GRID_SIZE);
    if (row < 0 || column < 0) {
        return MapLand::OUTER;
    }
    return instance.mapLands[row][column];
}

MapLand Map::getLandOrVoid(const sf::Vector2f& position) {
    if (position.x < 0.0f || position.y < 0.0f) return MapLand::OUTER;
    const int column = static_cast<int>(position.x * LAND_GRID_SIZE);
    const int row = static_cast<int>(position.y * LAND_GRID_SIZE);
    if (column >= LAND_GRID_SIZE || row >= LAND_GRID_SIZE) return MapLand::OUTER;
    return getLand(position);
}

int Map::landCellIndex(float gridCoordinate) {
    if (gridCoordinate > -1.0f && gridCoordinate < static_cast<float>(LAND_GRID_SIZE)) {
        return static_cast<int>(gridCoordinate);
    }
    return -1;
}
