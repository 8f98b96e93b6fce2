/*
 * Reads a circuit's text description into a CircuitData and maps materials to the land type karts
 * feel. readCircuitData cuts comments off, takes the first word of a line as its keyword and
 * leaves the rest to parseLine, which sets a field or appends to a list. A repeated setting
 * replaces the earlier one, while points, patches and objects keep the order of the text. The
 * first line that does not parse ends the reading, and data then keeps what was read before it.
 */
#include "circuits/circuitdata.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "circuits/trackshape.h"


namespace assetgen {

namespace {

// The spellings a description may use, matched exactly and in lower case. A new material can be
// named in a description only once it has an entry here.
const std::map<std::string, Material> MATERIAL_NAMES = {
    {"road", Material::ROAD},   {"kerb", Material::KERB},   {"grass", Material::GRASS},
    {"sand", Material::SAND},   {"rubble", Material::RUBBLE}, {"water", Material::WATER},
    {"lava", Material::LAVA},   {"void", Material::VOID},   {"wall", Material::WALL},
    {"snow", Material::SNOW},   {"mud", Material::MUD}};

bool parseMaterial(const std::string& name, Material& material) {
    const auto found = MATERIAL_NAMES.find(name);
    if (found == MATERIAL_NAMES.end()) return false;
    material = found->second;
    return true;
}

// The centre line runs on the course with a road of some width: a point far off it would make
// the smoothed line, and every length measured along it, endless.
bool isOnCourse(const ControlPoint& point) {
    // Both ends count as inside, so a point at 0 or at SIZE passes. The width is checked apart
    // because zero must be refused there.
    const auto within = [](float value, float lowest, float highest) {
        return value >= lowest && value <= highest;
    };
    const float size = static_cast<float>(RoadDistance::SIZE);
    return within(point.x, 0.0f, size) && within(point.y, 0.0f, size) && point.width > 0.0f &&
           point.width <= size;
}

// One keyword line of the description. Returns false when the line does not parse.
bool parseLine(const std::string& keyword, std::istringstream& in, CircuitData& data) {
    if (keyword == "theme") return static_cast<bool>(in >> data.theme);
    if (keyword == "seed") return static_cast<bool>(in >> data.seed);
    if (keyword == "materials") {
        return static_cast<bool>(in >> data.materials[0] >> data.materials[1] >> data.materials[2]);
    }
    if (keyword == "farvision") return static_cast<bool>(in >> data.farVision);
    if (keyword == "ground") {
        std::string name;
        return (in >> name) && parseMaterial(name, data.ground);
    }
    if (keyword == "shoulder") {
        std::string name;
        return (in >> name >> data.shoulderWidth) && parseMaterial(name, data.shoulder);
    }
    if (keyword == "kerb") return static_cast<bool>(in >> data.kerbWidth);
    if (keyword == "walls") return static_cast<bool>(in >> data.wallGap >> data.wallThickness);
    if (keyword == "pool" || keyword == "hazard") {
        std::string name;
        Patch patch{};
        patch.overRoad = keyword == "hazard";
        // The two keywords share one layout but mean different things by the first two numbers.
        // "hazard mud 0.25 -10 20 12" sets lap 0.25 and offset -10, while "pool" puts the same two
        // numbers into x and y.
        float& first = patch.overRoad ? patch.lap : patch.x;
        float& second = patch.overRoad ? patch.offset : patch.y;
        // The comma expression appends the patch only after all its values and its material have
        // been accepted, so a bad line adds nothing.
        return (in >> name >> first >> second >> patch.radiusX >> patch.radiusY) &&
               parseMaterial(name, patch.material) && (data.patches.push_back(patch), true);
    }
    if (keyword == "point") {
        ControlPoint point{};
        return (in >> point.x >> point.y >> point.width) && isOnCourse(point) &&
               (data.centre.push_back(point), true);
    }
    if (keyword == "floor" || keyword == "wall") {
        Placement placement;
        if (!(in >> placement.kind >> placement.lap >> placement.offset)) return false;
        // Only a ramp has a length, and it stands before the optional count. "floor ramp 0.5 0 40
        // 3 24" is a ramp 40 long, repeated 3 times at a spacing of 24.
        if (placement.kind == "ramp" && !(in >> placement.length)) return false;
        int count = 0;
        // The row is optional: without a count the placement stays a single object. Once a count
        // is given, a spacing must follow.
        if (in >> count) {
            if (!(in >> placement.spacing) || count < 1) return false;
            placement.count = count;
        }
        (keyword == "floor" ? data.floors : data.walls).push_back(placement);
        return true;
    }
    return false;
}

}  // namespace

bool readCircuitData(const std::string& path, CircuitData& data) {
    std::ifstream file(path);
    if (!file) {
        std::cerr << "circuits: cannot read '" << path << "'" << std::endl;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        // Counted before blank lines are skipped, so the number in an error message matches the
        // line in the text.
        number++;
        const std::string::size_type comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream in(line);
        std::string keyword;
        // Blank lines, and lines that held only a comment, have no keyword left.
        if (!(in >> keyword)) continue;
        if (!parseLine(keyword, in, data)) {
            std::cerr << "circuits: " << path << ":" << number << ": cannot read '" << line << "'"
                      << std::endl;
            return false;
        }
    }
    // Checked after the whole text is read, since points may stand anywhere between the other
    // lines.
    if (data.centre.size() < 4) {
        std::cerr << "circuits: " << path << ": needs at least four points"
                  << std::endl;
        return false;
    }
    return true;
}

// Without a default case, compilers that check enum switches can point out a material added
// without a land type. A value outside the enum ends as OUTER.
MapLand landOfMaterial(Material material) {
    switch (material) {
        case Material::ROAD:
        case Material::KERB:
            return MapLand::TRACK;
        case Material::GRASS:
        case Material::SAND:
        case Material::RUBBLE:
        case Material::SNOW:
        case Material::MUD:
            return MapLand::SLOW;
        case Material::WATER:
        case Material::LAVA:
        case Material::VOID:
            return MapLand::OUTER;
        case Material::WALL:
            return MapLand::BLOCK;
    }
    return MapLand::OUTER;
}

}  // namespace assetgen
