#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/gradientdescent.h"
#include "map/coursefile.h"
#include "map/map.h"

class FloorObject;
class WallObject;

// What a circuit is, and never changes while it is raced: its land grid as loaded (with its
// floor objects' first states written into it), its parameters, its floor and wall objects as
// the course file describes them, its grid places and the computer drivers' guidance field.
// Read once and shared, read-only, by any number of races at once: each race makes its own
// floor and wall objects from it and keeps its own land grid, which its floor objects rewrite
// as they change (see RaceWorld).
//
// No picture is kept here: what the screens draw (the course picture, the sky, the minimap)
// is the Map's.
class Circuit {
   public:
    // Reads the circuit of a folder, checking all of its files as the game's loading does; null
    // when one is missing or broken, with one line on the error stream and `problem` (when
    // given) saying what ("base.txt is missing").
    static std::shared_ptr<Circuit> load(const std::string& folder, std::string* problem = nullptr);

    // A circuit of data read already (or made by a test). Floor and wall objects of unknown
    // kinds are reported once here and left out.
    Circuit(std::string folder, const Map::LandGrid& lands, const CourseObjects& courseObjects);
    // No course at all: every cell road, no objects, no finish line (what the game shows before
    // any circuit has been loaded).
    Circuit();

    const std::string& getFolder() const { return folder; }
    const Map::LandGrid& getLands() const { return lands; }
    const std::array<int, 3>& getLandMaterials() const { return objects.landMaterials; }
    const sf::FloatRect& getGoal() const { return objects.goal; }
    const sf::FloatRect& getStartArea() const { return objects.startArea; }
    int getAIFarVision() const { return objects.aiFarVision; }
    Map::FallMaterial getFallMaterial() const;
    // The place on the start grid (from 1), in course pixels.
    sf::Vector2f getGridPosition(int gridPosition) const;

    // The floor objects as the course describes them, in their first state, and its wall
    // objects: a race's own, fresh. The records they are made from are kept in this order.
    std::vector<std::shared_ptr<FloorObject>> makeFloorObjects() const;
    std::vector<std::shared_ptr<WallObject>> makeWallObjects() const;
    std::size_t getFloorObjectCount() const { return objects.floorRecords.size(); }
    std::size_t getWallObjectCount() const { return objects.wallRecords.size(); }
    // Whether the floor object of that index is one karts interact with (coins and panels).
    bool isSpecialFloorObject(std::size_t index) const;

    // The guidance field: built or read from its cache (in the folder PlayerFolders names for
    // the circuit), once, before any race steps on the circuit. The game does it on a loading
    // thread while nothing reads the field; every race reads it afterwards.
    void loadGuidance();
    // The same in memory only, no cache involved; from another land grid when given (a course
    // a test has redrawn in a race).
    void buildGuidance();
    void buildGuidance(const Map::LandGrid& fromLands);
    bool hasGuidance() const { return guidanceReady; }
    const AIGradientDescent& getGuidance() const { return *guidance; }

   private:
    std::string folder;
    Map::LandGrid lands{};
    // As read, its far vision brought into range and only the objects of known kinds kept.
    CourseObjects objects;
    std::unique_ptr<AIGradientDescent> guidance;
    bool guidanceReady = false;
};
