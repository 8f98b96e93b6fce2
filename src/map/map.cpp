/*
 * Keeps one set of course pictures in Map::instance and renders the race, sky and minimap views
 * from it. Loading fills a local CircuitData and moves it in only when the read succeeds, then
 * paints the floor objects on a copy of the course picture and renders the minimap. While a race
 * is shown, showFloorOf repaints just the objects whose state has changed, and the race and
 * minimap views sample that painted copy. The functions share the instance without taking a lock,
 * and views at the window's size need setGameWindow first.
 */
#include "map/map.h"

#include <cmath>
#include <iostream>

#include "app/game.h"
#include "entities/driver.h"
#include "map/circuit.h"
#include "map/circuitfolder.h"
#include "map/floorobject.h"
#include "map/imageutils.h"
#include "map/mode7.h"
#include "race/raceworld.h"

// Initialised before NEUTRAL_COLOR, in order of definition, so the constructor must not read that
// colour.
Map Map::instance;
const sf::Color Map::NEUTRAL_COLOR(128, 128, 128, 255);

namespace {
// Plain pictures used when no circuit could be loaded yet, so that nothing ever samples an
// empty picture.
constexpr unsigned int FALLBACK_SKY_WIDTH = 1024;
constexpr unsigned int FALLBACK_SKY_HEIGHT = 64;
constexpr unsigned int FALLBACK_EDGE_SIZE = 8;

// Pixel index for a normalised coordinate: truncated, and clamped to the last pixel when
// it falls outside (below 0 included, as an unsigned comparison would).
unsigned int samplePixelIndex(unsigned int size, float normalised) {
    // For size 1024, 0.5 gives pixel 512 and -0.0005 truncates to 0, but -0.01 (-10.24 scaled) and
    // 1.0 both give 1023, as does NaN, which fails both comparisons. Size must not be 0, or size -
    // 1 wraps round.
    const float scaled = static_cast<float>(size) * normalised;
    if (scaled > -1.0f && scaled < static_cast<float>(size)) {
        return static_cast<unsigned int>(static_cast<int>(scaled));
    }
    return size - 1;
}

sf::Color samplePicture(const sf::Image& image, const sf::Vector2f& position) {
    // Has to come before the index is computed, since an empty picture has no last pixel to clamp
    // to.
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
    // Written as a negated "less than" so that NaN is refused too. The bound lies below the
    // largest int, about 2.147e9, so the cast below cannot overflow. It truncates towards zero:
    // -3.7 becomes -3.
    if (!(std::fabs(coordinate) < MAX_PAINT_COORDINATE)) {
        return false;
    }
    truncated = static_cast<long long>(static_cast<int>(coordinate));
    return true;
}
}  // namespace

// Starts with an empty Circuit rather than a null pointer, so getCourse and getCircuit can
// dereference it before any load.
Map::Map() : circuit(std::make_shared<Circuit>()) {}

bool Map::loadCourse(const std::string& folder) {
    CircuitData data;
    if (!CircuitFolder::read(folder, data, instance.loadProblem)) {
        instance.ensureDrawable();
        return false;
    }
    instance.loadProblem.clear();
    // A new Circuit replaces the pointer instead of changing the old object, so a race that shares
    // the old one keeps its data. The circuit and the base picture must both be in place before
    // showFloorAsLoaded, which reads them.
    instance.circuit = std::make_shared<Circuit>(folder, data.lands, data.objects);
    instance.assetCourseBase = std::move(data.base);
    instance.assetSkyBack = std::move(data.skyBack);
    instance.assetSkyFront = std::move(data.skyFront);
    instance.assetEdges = std::move(data.edges);
    showFloorAsLoaded();
    return true;
}

void Map::showFloorAsLoaded() {
    // Starting again from the base wipes whatever the previous race or course had painted.
    instance.assetCourse = instance.assetCourseBase;
    instance.floorObjects = instance.circuit->makeFloorObjects();
    // Sized before the loop because paintFloorObject writes its entry by index; after the loop
    // each -1 has been replaced by a real state.
    instance.paintedStates.assign(instance.floorObjects.size(), -1);
    for (std::size_t k = 0; k < instance.floorObjects.size(); k++) {
        instance.paintFloorObject(*instance.floorObjects[k], k);
    }
    updateMinimap();
}

void Map::paintFloorObject(const FloorObject& object, std::size_t index) {
    object.paint(assetCourse, assetCourseBase);
    paintedStates[index] = static_cast<int>(object.getState());
}

bool Map::showFloorOf(const RaceWorld& world) {
    // Compares addresses, not folders: loading the same folder again makes another Circuit, and a
    // race still running on the earlier one no longer matches.
    if (&world.getCircuit() != instance.circuit.get()) return false;
    const std::vector<std::shared_ptr<FloorObject>>& objects = world.getFloorObjects();
    bool painted = false;
    // Object k of the race is matched with painted state k, and the double bound keeps a
    // difference in length from reading past either list.
    for (std::size_t k = 0; k < objects.size() && k < instance.paintedStates.size(); k++) {
        // If one object out of twenty has changed, one is painted and the result is true; a second
        // call with no further change paints nothing and returns false.
        if (static_cast<int>(objects[k]->getState()) == instance.paintedStates[k]) continue;
        instance.paintFloorObject(*objects[k], k);
        painted = true;
    }
    return painted;
}

// Each picture is checked by itself, so after an earlier successful load its pictures stay. The
// minimap comes last because it is rendered from the course and edge pictures filled above it.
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

std::string Map::getCourse() { return instance.circuit->getFolder(); }

// Keeps a pointer to the canvas, which must stay alive while views are rendered. Its size is read
// at each call, so a resize is picked up.
void Map::setGameWindow(const Game& game) { instance.gameWindow = &game.getCanvas(); }

void Map::loadAI() { instance.circuit->loadGuidance(); }

sf::Vector2f Map::getPlayerInitialPosition(int gridPosition) {
    return instance.circuit->getGridPosition(gridPosition);
}

void Map::paintOver(sf::Image& course, const sf::Image& base, const sf::Image& objectImage,
                    const sf::Vector2f& topLeftPixel) {
    long long x, y;
    // A coordinate that is NaN or out of range leaves the course untouched. Otherwise both are
    // truncated: (100.7, 40.2) paints at pixel (100, 40).
    if (!truncateCoordinate(topLeftPixel.x, x) || !truncateCoordinate(topLeftPixel.y, y)) {
        return;
    }
    const int width = static_cast<int>(objectImage.getSize().x);
    const int height = static_cast<int>(objectImage.getSize().y);
    // Restore the pristine course under the object, then blend its current picture over it.
    const sf::IntRect area(static_cast<int>(x), static_cast<int>(y), width, height);
    // Copied without blending, so that see-through pixels of the new picture show the course and
    // not the object's previous picture. The same x and y serve both pictures, so base and course
    // must line up pixel for pixel.
    ImageUtils::copyClipped(course, x, y, base, area, false);
    ImageUtils::copyClipped(course, x, y, objectImage, sf::IntRect(0, 0, width, height), true);
}

sf::Color Map::sampleMap(const sf::Vector2f& position) {
    return samplePicture(instance.assetCourse, position);
}

// Reads the unpainted course, so a floor object at the position does not change the colour,
// whereas sampleMap sees it.
sf::Color Map::sampleMapColor(const sf::Vector2f& position) {
    return samplePicture(instance.assetCourseBase, position);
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
    // One zero component is enough to replace both: (800, 0) becomes the full window size, not 800
    // by the window's height.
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
    // Driver 0's view goes into texture 0 and driver 1's into texture 1; neither driver may be
    // null.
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
    // Samples the painted course, so floor objects must be painted before this runs. It fills only
    // the image in memory; a texture shows the result after the next mapTexture call.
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
