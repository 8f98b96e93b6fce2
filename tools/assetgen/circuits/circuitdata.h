#pragma once

#include <string>
#include <vector>

#include "map/map.h"

// A circuit as a person writes it in tools/assetgen/data/circuits/NAME.txt: a closed centre
// line in race direction whose first point is the finish line, the look around it, and the
// objects placed along the lap. See that folder's README for the format.
namespace assetgen {

// What a spot of the course is made of; decides both its colour and its land type.
enum class Material {
    ROAD,     // the driving surface of the theme (asphalt, planks, flagstones, glow)
    KERB,     // striped edge of the road
    GRASS,
    SAND,
    RUBBLE,   // loose stone beside a castle road
    WATER,
    LAVA,
    VOID,     // nothing below: a plain fall
    WALL,
    SNOW,     // deep snow beside a frozen road
    MUD       // thick mud, beside a jungle road or across it
};

struct ControlPoint {
    float x, y;   // course pixels
    float width;  // road width there, course pixels
};

// An ellipse of another material: under the road (pools, patches) or over it (hazards).
// Hazards are placed along the lap (lap fraction and side offset) and get their (x, y) from it.
struct Patch {
    Material material;
    float x, y, radiusX, radiusY;
    bool overRoad;
    float lap = 0.0f, offset = 0.0f;
};

// A floor or wall object, or a row of them, placed by lap fraction and side offset.
struct Placement {
    std::string kind;
    float lap;      // 0 at the finish line, growing in race direction, below 1
    float offset;   // course pixels to the right of the driving direction
    int count = 1;
    float spacing = 0.0f;  // course pixels along the lap between repeated objects
    float length = 0.0f;   // ramps: length across the road
};

struct CircuitData {
    std::string folder;  // under assets/circuit/ (the description's file name)
    std::string theme;
    unsigned int seed = 1;
    int materials[3] = {0, 0, 0};
    int farVision = 10;
    Material ground = Material::GRASS;
    Material shoulder = Material::GRASS;
    float shoulderWidth = 0.0f;
    float kerbWidth = 0.0f;
    float wallGap = 0.0f;        // course pixels beyond the road edge where walls begin
    float wallThickness = 0.0f;  // 0: no walls
    std::vector<Patch> patches;
    std::vector<ControlPoint> centre;
    std::vector<Placement> floors;
    std::vector<Placement> walls;
};

// Reads one description; false (and a line on the error stream) when it is malformed.
bool readCircuitData(const std::string& path, CircuitData& data);

// The land type karts feel on a material.
MapLand landOfMaterial(Material material);

}  // namespace assetgen
