#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <array>
#include <istream>
#include <string>
#include <vector>

#include "map/map.h"

// One object line of "objects.txt", as read (positions and sizes in course pixels).
struct FloorObjectRecord {
    int type = 0;
    sf::Vector2f position;
    int orientation = 0;
    sf::Vector2f size;
};

struct WallObjectRecord {
    int type = 0;
    sf::Vector2f position;
};

// Everything "objects.txt" holds. Rectangles are already normalised.
struct CourseObjects {
    std::array<int, 3> landMaterials{};
    sf::FloatRect goal;
    sf::FloatRect startArea;
    int aiFarVision = 0;
    std::vector<FloorObjectRecord> floorRecords;
    std::vector<WallObjectRecord> wallRecords;
    // False when the file ended, or held something that is no number, before all of the above
    // was read (or gave a count no course can have): the circuit cannot be raced.
    bool complete = false;
};

// Readers of the two text files of a circuit folder. They never trust the file: whatever
// is missing, malformed or absurd is reported with one line on the error stream and
// replaced by a safe value, and reading never runs past what the file holds. A file that ends
// early or is malformed is incomplete, and a circuit with an incomplete file is not raced; a
// single odd value (a character that is no land, an object of no known type, a finish line
// reaching off the course) is mended where it stands.
class CourseFile {
   public:
    // More objects than this in one list are not read (one per land cell is already absurd).
    static constexpr int MAX_OBJECTS_PER_LIST = Map::LAND_GRID_SIZE * Map::LAND_GRID_SIZE;
    // Land given to cells the file does not describe, and to characters that are no land.
    static constexpr MapLand MISSING_LAND = MapLand::OUTER;
    static constexpr MapLand INVALID_LAND = MapLand::BLOCK;

    // "base.txt": 128 x 128 land characters, whitespace anywhere ignored. False when the file
    // holds fewer cells (the rest are then outside the course).
    static bool readLandGrid(std::istream& input, const std::string& fileName,
                             Map::LandGrid& lands);
    static CourseObjects readObjects(std::istream& input, const std::string& fileName);

   private:
    static bool readHeader(std::istream& input, const std::string& fileName,
                           CourseObjects& objects);
    // Reads a count and that many records. False when reading must stop here (the file is then
    // incomplete).
    template <typename Record>
    static bool readList(std::istream& input, const std::string& fileName, const char* what,
                         std::vector<Record>& records);
    static bool readRecord(std::istream& input, FloorObjectRecord& record);
    static bool readRecord(std::istream& input, WallObjectRecord& record);
};
