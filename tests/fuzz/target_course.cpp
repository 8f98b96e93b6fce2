// The two text files of a circuit folder. The land grid is read straight from the bytes; the
// object list goes through the whole course loader, together with a small fixed circuit
// folder, so that the objects it creates are painted and registered as in a race.
#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "fuzztargets.h"
#include "map/circuit.h"
#include "map/coin.h"
#include "map/coursefile.h"
#include "map/floorobject.h"
#include "map/map.h"
#include "map/oilslick.h"
#include "map/questionpanel.h"
#include "map/ramphorizontal.h"
#include "map/rampvertical.h"
#include "map/zipper.h"
#include "race/raceworld.h"

namespace fuzz {

namespace {

constexpr int LAST_LAND = static_cast<int>(MapLand::GRADIENT_LINK);
// Neither land type nor anything a reader should leave behind.
constexpr auto NO_LAND = static_cast<MapLand>(0x7f7f7f7f);

// The fixed circuit folder: small pictures (the course is drawn on whatever size it has), so
// that only objects.txt varies.
constexpr unsigned COURSE_PICTURE_SIZE = 128;
constexpr unsigned SKY_WIDTH = 64, SKY_HEIGHT = 16;
constexpr unsigned EDGE_SIZE = 8;
// The floor objects' picture strips, cut as the game cuts its own.
constexpr unsigned STRIP_WIDTH = 64, STRIP_HEIGHT = 48;

std::string checkLands(const Map::LandGrid& lands) {
    for (int row = 0; row < Map::LAND_GRID_SIZE; row++) {
        for (int column = 0; column < Map::LAND_GRID_SIZE; column++) {
            const int land = static_cast<int>(lands[row][column]);
            if (land < 0 || land > LAST_LAND) {
                return "cell " + std::to_string(row) + "," + std::to_string(column) +
                       " holds land " + std::to_string(land);
            }
        }
    }
    return "";
}

// Rounding may carry a right or bottom edge cut to the course's edge a hair beyond it.
constexpr float EDGE_TOLERANCE = 1e-6f;

bool insideCourse(const sf::FloatRect& rect) {
    return rect.left >= 0.0f && rect.top >= 0.0f && rect.width >= 0.0f && rect.height >= 0.0f &&
           rect.left + rect.width <= 1.0f + EDGE_TOLERANCE &&
           rect.top + rect.height <= 1.0f + EDGE_TOLERANCE;
}

void savePicture(const std::string& path, unsigned width, unsigned height) {
    sf::Image picture;
    picture.create(width, height);
    for (unsigned y = 0; y < height; y++) {
        for (unsigned x = 0; x < width; x++) {
            picture.setPixel(x, y, sf::Color(x * 7 % 256, y * 5 % 256, 128, (x + y) % 3 ? 255 : 0));
        }
    }
    picture.saveToFile(path);
}

const std::string& circuitFolder() {
    static const std::string folder = [] {
        const std::string path = scratchFolder() + "/circuit";
        std::filesystem::create_directories(path);
        savePicture(path + "/base.png", COURSE_PICTURE_SIZE, COURSE_PICTURE_SIZE);
        savePicture(path + "/sky_back.png", SKY_WIDTH, SKY_HEIGHT);
        savePicture(path + "/sky_front.png", SKY_WIDTH, SKY_HEIGHT);
        savePicture(path + "/edge.png", EDGE_SIZE, EDGE_SIZE);
        // A whole grid (a circuit whose grid ends early is not loaded at all): road, with
        // everything else outside the course.
        std::string lands(Map::LAND_GRID_SIZE * Map::LAND_GRID_SIZE, '3');
        lands[0] = '0';
        writeFile(path + "/base.txt", lands);
        const std::string strip = scratchFolder() + "/floor.png";
        savePicture(strip, STRIP_WIDTH, STRIP_HEIGHT);
        Zipper::loadAssets(strip, sf::IntRect(0, 0, 16, 16));
        QuestionPanel::loadAssets(strip, sf::IntRect(0, 0, 16, 16), sf::IntRect(0, 16, 16, 16));
        OilSlick::loadAssets(strip, sf::IntRect(0, 16, 16, 16));
        Coin::loadAssets(strip, sf::IntRect(0, 32, 8, 8));
        RampHorizontal::loadAssets(strip, sf::IntRect(0, 40, 8, 8));
        RampVertical::loadAssets(strip, sf::IntRect(32, 40, 8, 8));
        return path;
    }();
    return folder;
}

}  // namespace

std::string courseLands(const std::uint8_t* data, std::size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    Map::LandGrid lands;
    for (auto& row : lands) row.fill(NO_LAND);
    CourseFile::readLandGrid(input, "base.txt", lands);
    return checkLands(lands);
}

std::string courseObjects(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = circuitFolder();
    writeFile(folder + "/objects.txt", data, size);
    // Whether or not it loads, the map must be left whole: this circuit or the one before.
    const std::shared_ptr<Circuit> circuitBefore = Map::sharedCircuit();
    const std::string courseBefore = Map::getCourse();
    const bool loaded = Map::loadCourse(folder);
    if (!loaded) {
        if (Map::getCourse() != courseBefore || Map::sharedCircuit() != circuitBefore) {
            return "a refused circuit changed the loaded one";
        }
        if (Map::getLoadProblem().empty()) return "a refused circuit without a reason";
    }

    const Circuit& circuit = Map::getCircuit();
    const std::string lands = checkLands(circuit.getLands());
    if (!lands.empty()) return "after painting the objects: " + lands;
    if (!insideCourse(circuit.getGoal())) return "the finish line reaches off the course";
    if (!insideCourse(circuit.getStartArea())) return "the start area reaches off the course";
    if (std::abs(circuit.getAIFarVision()) > Map::MAX_AI_FAR_VISION) return "far vision out of range";
    // A race on it takes every object the course describes: as many floor objects as the
    // circuit keeps, each where it was described, its land what the circuit holds.
    RaceRankingArray ranking{};
    const RaceWorld race(Map::sharedCircuit(), RaceWorld::DriverArray{}, ranking, {},
                         CCOption::CC_50);
    if (race.getFloorObjects().size() != circuit.getFloorObjectCount()) {
        return "a race does not take every floor object of the circuit";
    }
    if (race.getWallObjects().size() != circuit.getWallObjectCount()) {
        return "a race does not take every wall object of the circuit";
    }
    if (race.getLands() != circuit.getLands()) return "a race starts on other land";
    return "";
}

}  // namespace fuzz
