// Builds every circuit folder from its readable description in data/circuits: the course
// picture and its land grid (cell for cell the same), the objects file with the finish line,
// start area and objects, the two sky layers and the edge tile.
#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "assetgen.h"
#include "circuits/circuitdata.h"
#include "circuits/circuitpainter.h"
#include "circuits/trackshape.h"
#include "map/map.h"
#include "shared/definitions.h"

namespace assetgen {

namespace {

namespace fs = std::filesystem;

// Turns each circuit description into a folder of pictures and text files that agree cell for
// cell. A description becomes a track shape and a distance field, from which pixel materials, the
// land grid and walls are built into a Course. The checks then fill in the finish line, start
// slots and objects in that order, since each step reads what the one before it stored. Files are
// written after the last check has passed, so a rejected description leaves the existing folder as
// it was. Failures are reported on the error stream and passed up as false.
constexpr int COURSE_SIZE = RoadDistance::SIZE;
constexpr int CELL = 8;
// The picture and the grid must cover the same area, so CELLS times CELL has to equal COURSE_SIZE:
// buildLands indexes pixels by cell, and paintCourse indexes cells by pixel.
constexpr int CELLS = Map::LAND_GRID_SIZE;
// How far beyond the road edge the distance field is computed.
constexpr float MAX_REACH = 160.0f;
// Road cells must keep this many cells from the grid border (which the guidance field walls).
constexpr int BORDER_MARGIN = 3;
// Start grid: the area under the line and the ten slots the game places karts on.
constexpr float START_AREA_WIDTH = 80.0f;
constexpr int GRID_SLOTS = 10;
// The finish line must head up the course within this tolerance.
constexpr float FINISH_HEADING_TOLERANCE = 0.995f;
// Cells of void or water the finish line reaches beyond the road on each side.
constexpr int LINE_OVERHANG = 3;

struct FloorKind {
    int type;
    int size;  // square image size; ramps are sized by their record
};

// The first number goes into the objects file as the record's type. For ramps it is replaced
// during placement by 4 or 5, depending on how the ramp lies.
const std::map<std::string, FloorKind> FLOOR_KINDS = {
    {"zipper", {0, 16}}, {"panel", {1, 16}}, {"oil", {2, 16}}, {"coin", {3, 8}}, {"ramp", {4, 8}}};

const std::map<std::string, int> WALL_KINDS = {
    {"stompblock", 0}, {"superblock", 1}, {"pipe_green", 2}, {"pipe_orange", 3},
    {"cactus", 4},     {"snowman", 5},    {"totem", 6}};

// x and y are the top left corner in course pixels, snapped to whole cells, unlike a WallRecord,
// which holds the object's own point.
struct FloorRecord {
    int type;
    int x, y;
    int orientation;
    int width, height;
};

struct WallRecord {
    int type;
    float x, y;
};

using CellGrid = std::array<std::array<int, CELLS>, CELLS>;

// Everything generated for one circuit before it is written.
struct Course {
    // Stored row by row, so pixel (x, y) is at y * COURSE_SIZE + x. Wall cells keep the material
    // beneath them here; walls and lands say what is really there.
    std::vector<Material> materials;  // per pixel
    Map::LandGrid lands{};
    CellGrid walls{};  // 1 where the cell is a wall
    // Row, first column and width of the line, all in cells; objectsText turns them into pixels.
    int goalRow = 0, goalLeft = 0, goalWidth = 0;
    sf::Vector2f finish;
    std::vector<FloorRecord> floors;
    std::vector<WallRecord> wallObjects;
    // Filled by checkGrid, then read by placeObjects to keep the slots clear and by paintCourse to
    // mark them.
    std::vector<sf::Vector2i> gridSlots;
};

// Returns false so that a check can report and give up in one statement.
bool fail(const CircuitData& data, const std::string& message) {
    std::cerr << "circuits: " << data.folder << ": " << message << std::endl;
    return false;
}

bool insideEllipse(const Patch& patch, int x, int y) {
    const float dx = (static_cast<float>(x) + 0.5f - patch.x) / patch.radiusX;
    const float dy = (static_cast<float>(y) + 0.5f - patch.y) / patch.radiusY;
    return dx * dx + dy * dy <= 1.0f;
}

// Layers the materials from the bottom up: ground, shoulder, patches beside the road, the road
// with its kerb, and last the patches over the road. Among patches of the same kind the later one
// in the description wins.
Material materialAt(const CircuitData& data, const RoadDistance& road, int x, int y) {
    const float edge = road.edge(x, y);
    Material material = data.ground;
    if (edge > 0.0f && edge <= data.shoulderWidth) material = data.shoulder;
    for (const Patch& patch : data.patches) {
        if (!patch.overRoad && insideEllipse(patch, x, y)) material = patch.material;
    }
    // The kerb is the outer strip of the road itself. With a kerb 3 wide, an edge value of -2 is
    // kerb and -3 is already road.
    if (edge <= 0.0f) material = edge > -data.kerbWidth ? Material::KERB : Material::ROAD;
    for (const Patch& patch : data.patches) {
        if (patch.overRoad && insideEllipse(patch, x, y)) material = patch.material;
    }
    return material;
}

bool isWallCandidate(const CircuitData& data, Material centre, float edge) {
    if (data.wallThickness <= 0.0f) return false;
    // Patches and road are left out, so a patch of another material opens a gap in the wall.
    if (centre != data.ground && centre != data.shoulder) return false;
    // The band includes its inner limit but not its outer one: a gap of 8 and a thickness of 8
    // take edge values from 8 up to just below 16.
    return edge >= data.wallGap && edge < data.wallGap + data.wallThickness;
}

// A wall that only touches itself diagonally would let karts slip between two cells.
void closeDiagonalGaps(Course& course, const RoadDistance& road) {
    for (int r = 0; r + 1 < CELLS; r++) {
        for (int c = 0; c + 1 < CELLS; c++) {
            auto& w = course.walls;
            // Looks at blocks of two by two cells in which two walls meet at a corner while the
            // other two cells are open.
            const bool main = w[r][c] && w[r + 1][c + 1] && !w[r][c + 1] && !w[r + 1][c];
            const bool anti = w[r][c + 1] && w[r + 1][c] && !w[r][c] && !w[r + 1][c + 1];
            if (!main && !anti) continue;
            // Fill whichever open corner lies farther from the road, if it is not road.
            const int c1 = main ? c + 1 : c, r1 = r;
            const int c2 = main ? c : c + 1, r2 = r + 1;
            // The added 4 moves from the cell's corner to its centre, the same point buildLands
            // samples. On a tie the upper cell is filled.
            const float e1 = road.edge(c1 * CELL + 4, r1 * CELL + 4);
            const float e2 = road.edge(c2 * CELL + 4, r2 * CELL + 4);
            const bool first = e1 >= e2;
            const int rr = first ? r1 : r2, cc = first ? c1 : c2;
            if (course.lands[rr][cc] != MapLand::TRACK) {
                w[rr][cc] = 1;
                course.lands[rr][cc] = MapLand::BLOCK;
            }
        }
    }
}

void buildLands(const CircuitData& data, const RoadDistance& road, Course& course) {
    course.materials.resize(static_cast<std::size_t>(COURSE_SIZE) * COURSE_SIZE);
    for (int y = 0; y < COURSE_SIZE; y++) {
        for (int x = 0; x < COURSE_SIZE; x++) {
            course.materials[static_cast<std::size_t>(y) * COURSE_SIZE + x] = materialAt(data, road, x, y);
        }
    }
    for (int r = 0; r < CELLS; r++) {
        for (int c = 0; c < CELLS; c++) {
            // The pixel at the cell's centre decides for the whole cell: column 3 samples x = 28.
            // A wall then overrides that land with BLOCK.
            const int x = c * CELL + CELL / 2, y = r * CELL + CELL / 2;
            const Material centre = course.materials[static_cast<std::size_t>(y) * COURSE_SIZE + x];
            course.lands[r][c] = landOfMaterial(centre);
            if (isWallCandidate(data, centre, road.edge(x, y))) {
                course.walls[r][c] = 1;
                course.lands[r][c] = MapLand::BLOCK;
            }
        }
    }
    // Has to wait until the grid is complete, since it compares neighbouring walls and may change
    // lands already set.
    closeDiagonalGaps(course, road);
}

bool checkBorder(const CircuitData& data, const Course& course) {
    for (int r = 0; r < CELLS; r++) {
        for (int c = 0; c < CELLS; c++) {
            const bool nearBorder = r < BORDER_MARGIN || c < BORDER_MARGIN ||
                                    r >= CELLS - BORDER_MARGIN || c >= CELLS - BORDER_MARGIN;
            // Track is the one land refused here; ground, walls and void may reach the border.
            if (nearBorder && course.lands[r][c] == MapLand::TRACK) {
                return fail(data, "road too close to the edge at cell (" + std::to_string(c) + ", " +
                                      std::to_string(r) + ")");
            }
        }
    }
    return true;
}

// The line runs across the row of the first control point, over the road and any slow
// ground beside it up to walls or void, so that the field cannot slip round its ends cheaply.
bool placeFinishLine(const CircuitData& data, const TrackShape& shape, Course& course) {
    const sf::Vector2f direction = shape.directionAt(0.0f);
    // Rows grow downwards, so a heading up the course has a negative y. For a direction of length
    // 1 the tolerance allows about 5.7 degrees either side of straight up.
    if (-direction.y < FINISH_HEADING_TOLERANCE) {
        return fail(data, "the first point must sit on a straight heading up the course");
    }
    course.finish = shape.pointAt(0.0f);
    const int row = static_cast<int>(course.finish.y) / CELL;
    const int column = static_cast<int>(course.finish.x) / CELL;
    // Columns 0 and CELLS - 1 count as closed, so the searches below stop before their look at the
    // next cell could leave the row.
    const auto open = [&](int c) {
        const MapLand land = course.lands[row][c];
        return c > 0 && c < CELLS - 1 && (land == MapLand::TRACK || land == MapLand::SLOW);
    };
    if (!open(column)) return fail(data, "the finish line is not on the road");
    int left = column, right = column;
    while (open(left - 1)) left--;
    while (open(right + 1)) right++;
    // Over void or water the line reaches a few cells further, so that slipping round its end
    // costs more than any stretch of void the lap itself crosses.
    const auto outer = [&](int c) { return c > 0 && c < CELLS - 1 && course.lands[row][c] == MapLand::OUTER; };
    // Walls stop the line at once, but void or water adds up to three cells a side. Road on
    // columns 40 to 47 with void on both sides gives columns 37 to 50, a width of 14 cells.
    for (int k = 0; k < LINE_OVERHANG && outer(left - 1); k++) left--;
    for (int k = 0; k < LINE_OVERHANG && outer(right + 1); k++) right++;
    course.goalRow = row;
    course.goalLeft = left;
    course.goalWidth = right - left + 1;
    return true;
}

// The slots of the game's start grid: two columns 32 pixels apart, snapped to cells.
std::vector<sf::Vector2i> gridSlots(const sf::FloatRect& startArea) {
    std::vector<sf::Vector2i> slots;
    const float cx = startArea.left + startArea.width * 0.5f;
    const float bottom = startArea.top + startArea.height;
    for (int n = 1; n <= GRID_SLOTS; n++) {
        const float m = static_cast<float>(n % 2);
        // Odd and even slots go to opposite sides. On the left half of the course the odd ones
        // stand to the right, on the right half to the left.
        const float shift = cx < 512.0f ? (2.0f * m - 1.0f) * 16.0f : (1.0f - 2.0f * m) * 16.0f;
        // Rounds down to a multiple of 8: a centre of 300 gives columns at 312 and 280.
        const float x = std::floor((cx + shift) * 0.125f) * 8.0f;
        // The first slot is 28 pixels below the start area and the others follow 24 apart, which
        // puts the tenth 244 below it. As the area ends on a cell boundary, y falls in the middle
        // of a cell.
        const float y = bottom + 28.0f + 24.0f * static_cast<float>(n - 1);
        slots.emplace_back(static_cast<int>(x), static_cast<int>(y));
    }
    return slots;
}

// One cell high, directly below the finish line and centred on the road's middle. It reads goalRow
// and finish, so placeFinishLine must have run.
sf::FloatRect startArea(const Course& course) {
    return sf::FloatRect(course.finish.x - START_AREA_WIDTH * 0.5f,
                         static_cast<float>((course.goalRow + 1) * CELL), START_AREA_WIDTH, CELL);
}

bool checkGrid(const CircuitData& data, Course& course) {
    course.gridSlots = gridSlots(startArea(course));
    for (const sf::Vector2i& slot : course.gridSlots) {
        // The eight cells around a slot must be track as well. This also guarantees placeObjects
        // that the columns beside a slot exist when it marks them.
        for (int dr = -1; dr <= 1; dr++) {
            for (int dc = -1; dc <= 1; dc++) {
                const int r = slot.y / CELL + dr, c = slot.x / CELL + dc;
                if (r < 0 || r >= CELLS || c < 0 || c >= CELLS || course.lands[r][c] != MapLand::TRACK) {
                    return fail(data, "start grid slot off the road");
                }
            }
        }
    }
    return true;
}

// With rows growing downwards this is the driver's right: heading up (0, -1) gives (1, 0).
// Positive offsets in a description therefore lie to the right of the centre line.
sf::Vector2f rightOf(const sf::Vector2f& direction) { return sf::Vector2f(-direction.y, direction.x); }

// 0 up, 1 right, 2 down, 3 left: the frame of a zipper pointing along the road.
int headingFrame(const sf::Vector2f& direction) {
    if (std::fabs(direction.y) >= std::fabs(direction.x)) return direction.y < 0.0f ? 0 : 2;
    return direction.x > 0.0f ? 1 : 3;
}

bool cellsFree(const Course& course, const std::vector<std::vector<bool>>& taken, int x, int y,
               int width, int height) {
    // Sizes round up to whole cells, so a width of 12 needs two. The corner is expected on a cell
    // boundary, which the snapping in placeObjects provides.
    const int columns = (width + CELL - 1) / CELL, rows = (height + CELL - 1) / CELL;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < columns; j++) {
            const int r = y / CELL + i, c = x / CELL + j;
            if (r < 0 || r >= CELLS || c < 0 || c >= CELLS) return false;
            // The finish row is refused even where it is road, so no floor object overlaps the
            // line.
            if (course.lands[r][c] != MapLand::TRACK || taken[r][c] || r == course.goalRow) return false;
        }
    }
    return true;
}

// Does no range check of its own; call it with a rectangle that cellsFree has just accepted.
void take(std::vector<std::vector<bool>>& taken, int x, int y, int width, int height) {
    const int columns = (width + CELL - 1) / CELL, rows = (height + CELL - 1) / CELL;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) taken[y / CELL + i][x / CELL + j] = true;
}

bool placeObjects(const CircuitData& data, const TrackShape& shape, Course& course) {
    std::vector<std::vector<bool>> taken(CELLS, std::vector<bool>(CELLS, false));
    // Keep the start grid and the run-up to the line clear.
    for (const sf::Vector2i& slot : course.gridSlots) {
        // Blocks a strip three cells wide from the finish row to two rows behind the slot.
        for (int r = course.goalRow; r <= slot.y / CELL + 2 && r < CELLS; r++)
            for (int dc = -1; dc <= 1; dc++) taken[r][slot.x / CELL + dc] = true;
    }
    // Counts the oil patches over all placements, so their orientation cycles through 0 to 3 along
    // the whole list instead of restarting with each entry.
    int variety = 0;
    for (const Placement& placement : data.floors) {
        const auto kind = FLOOR_KINDS.find(placement.kind);
        if (kind == FLOOR_KINDS.end()) return fail(data, "unknown floor object '" + placement.kind + "'");
        for (int k = 0; k < placement.count; k++) {
            // The description gives the first position as a fraction of the lap and the spacing in
            // pixels. On a lap of 2000 pixels, 0.25 with a spacing of 40 gives 500, 540 and 580.
            const float lap = placement.lap * shape.length() + static_cast<float>(k) * placement.spacing;
            const sf::Vector2f direction = shape.directionAt(lap);
            const sf::Vector2f centre = shape.pointAt(lap) + rightOf(direction) * placement.offset;
            FloorRecord record{kind->second.type, 0, 0, 0, kind->second.size, kind->second.size};
            if (placement.kind == "ramp") {
                const int length = static_cast<int>(std::lround(placement.length / CELL)) * CELL;
                // A ramp lies across the road. Where the road runs mainly up or down, a length of
                // 48 becomes 48 by 8 with type 4; elsewhere it becomes 8 by 48 with type 5.
                const bool acrossVertical = std::fabs(direction.y) >= std::fabs(direction.x);
                record.type = acrossVertical ? 4 : 5;
                record.width = acrossVertical ? length : CELL;
                record.height = acrossVertical ? CELL : length;
            } else if (placement.kind == "zipper") {
                record.orientation = headingFrame(direction);
            } else if (placement.kind == "oil") {
                record.orientation = variety++ % 4;
            }
            // Moves from centre to corner and snaps to the nearest cell: a centre at 100 and a
            // width of 16 give 92, which becomes 96. The free-cell test must use this snapped
            // place, since it is the one written out.
            record.x = static_cast<int>(std::lround((centre.x - record.width * 0.5f) / CELL)) * CELL;
            record.y = static_cast<int>(std::lround((centre.y - record.height * 0.5f) / CELL)) * CELL;
            if (!cellsFree(course, taken, record.x, record.y, record.width, record.height)) {
                std::ostringstream where;
                where << placement.kind << " at lap " << placement.lap << " #" << k << " (" << record.x
                      << ", " << record.y << ") is not on free road";
                return fail(data, where.str());
            }
            take(taken, record.x, record.y, record.width, record.height);
            course.floors.push_back(record);
        }
    }
    for (const Placement& placement : data.walls) {
        const auto kind = WALL_KINDS.find(placement.kind);
        if (kind == WALL_KINDS.end()) return fail(data, "unknown wall object '" + placement.kind + "'");
        for (int k = 0; k < placement.count; k++) {
            const float lap = placement.lap * shape.length() + static_cast<float>(k) * placement.spacing;
            const sf::Vector2f point = shape.pointAt(lap) + rightOf(shape.directionAt(lap)) * placement.offset;
            const int r = static_cast<int>(point.y) / CELL, c = static_cast<int>(point.x) / CELL;
            // A wall object needs free track just in the cell under its point. The floor objects
            // are already placed, so it cannot stand on one.
            if (r < 0 || r >= CELLS || c < 0 || c >= CELLS || course.lands[r][c] != MapLand::TRACK || taken[r][c]) {
                return fail(data, placement.kind + " is not on free road");
            }
            // Rounded to whole pixels and not to cells, so the object keeps its offset from the
            // centre line.
            course.wallObjects.push_back({kind->second, std::round(point.x), std::round(point.y)});
        }
    }
    return true;
}

bool wallFace(const Course& course, int r, int c) {
    for (int dr = -1; dr <= 1; dr++)
        for (int dc = -1; dc <= 1; dc++) {
            const int rr = r + dr, cc = c + dc;
            // Neighbours beyond the grid are skipped, so the border of the course does not by
            // itself turn a wall into a face. Diagonal neighbours count.
            if (rr >= 0 && rr < CELLS && cc >= 0 && cc < CELLS && !course.walls[rr][cc]) return true;
        }
    return false;
}

bool onGridMark(const Course& course, int x, int y) {
    for (const sf::Vector2i& slot : course.gridSlots) {
        // A bracket in front of each slot: a bar with two short legs.
        const int dx = x - slot.x, dy = y - (slot.y - 9);
        if (dx >= -7 && dx <= 6 && dy >= 0 && dy <= 1) return true;
        if ((dx == -7 || dx == 6) && dy >= 0 && dy <= 4) return true;
    }
    return false;
}

sf::Image paintCourse(const CircuitPainter& painter, const RoadDistance& road,
                      const TrackShape& shape, const Course& course) {
    sf::Image image;
    image.create(COURSE_SIZE, COURSE_SIZE);
    for (int y = 0; y < COURSE_SIZE; y++) {
        for (int x = 0; x < COURSE_SIZE; x++) {
            const int r = y / CELL, c = x / CELL;
            sf::Color colour;
            // Walls are decided by cell and before any material, so the picture shows a wall
            // exactly where the land grid was set to BLOCK for one.
            if (course.walls[r][c]) {
                colour = painter.wall(c, r, x % CELL, y % CELL, wallFace(course, r, c));
            } else {
                const Material material = course.materials[static_cast<std::size_t>(y) * COURSE_SIZE + x];
                const float lap = road.lap(x, y);
                const RoadPlace place{road.edge(x, y), road.centre(x, y), lap, 0.5f * shape.widthAt(lap)};
                colour = painter.material(material, x, y, place);
                const bool onRoad = material == Material::ROAD || material == Material::KERB;
                const bool onLine = r == course.goalRow && c >= course.goalLeft &&
                                    c < course.goalLeft + course.goalWidth;
                // The line may extend over slow ground or void, but its pattern is painted on road
                // and kerb alone. It takes precedence over the grid marks.
                if (onRoad && onLine) {
                    colour = painter.finishLine(x, y);
                } else if (material == Material::ROAD && onGridMark(course, x, y)) {
                    colour = painter.gridMark();
                }
            }
            image.setPixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y), colour);
        }
    }
    return image;
}

std::string landText(const Course& course) {
    std::string text;
    text.reserve(CELLS * (CELLS + 1));
    for (const auto& row : course.lands) {
        // Writes one digit a cell without separators, which works as long as the numeric land
        // values stay between 0 and 9.
        for (const MapLand land : row) text += static_cast<char>('0' + static_cast<int>(land));
        text += '\n';
    }
    return text;
}

// The order of the lines is the format: materials, finish line, start area, far vision, then the
// floor and wall objects, each list headed by its count. Changing it means changing whatever reads
// the file.
std::string objectsText(const CircuitData& data, const Course& course) {
    std::ostringstream out;
    const sf::FloatRect start = startArea(course);
    out << data.materials[0] << ' ' << data.materials[1] << ' ' << data.materials[2] << '\n';
    out << course.goalLeft * CELL << ' ' << course.goalRow * CELL << ' ' << course.goalWidth * CELL << ' '
        << CELL << '\n';
    out << start.left << ' ' << start.top << ' ' << start.width << ' ' << start.height << '\n';
    out << data.farVision << '\n';
    out << course.floors.size() << '\n';
    for (const FloorRecord& f : course.floors) {
        out << f.type << ' ' << f.x << ' ' << f.y << ' ' << f.orientation << ' ' << f.width << ' ' << f.height
            << '\n';
    }
    out << course.wallObjects.size() << '\n';
    for (const WallRecord& w : course.wallObjects) out << w.type << ' ' << w.x << ' ' << w.y << '\n';
    return out.str();
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A stream that failed to open ignores the text and stays failed, so this single test covers
    // opening as well as writing.
    return static_cast<bool>(out);
}

bool saveImage(const sf::Image& image, const std::string& path) {
    if (image.saveToFile(path)) return true;
    std::cerr << "circuits: cannot write " << path << std::endl;
    return false;
}

// A rough lap time for sizing circuits: a computer kart at 100 cc (top speed 0.2142 course
// widths a second, turning at most 1.96 rad/s) that slows for each bend as much as its turning
// limit demands, accelerates gently out of it and brakes at its motor's rate into the next.
constexpr float PACE_TOP_SPEED = 0.2142f * COURSE_SIZE;
constexpr float PACE_TURN_RATE = 1.96f;
constexpr float PACE_ACCELERATION = 0.08f * COURSE_SIZE;
constexpr float PACE_BRAKING = 0.23f * COURSE_SIZE;
constexpr float PACE_STEP = 4.0f;
constexpr int PACE_BEND_WINDOW = 4;

float estimatedLapSeconds(const TrackShape& shape) {
    // The lap is cut into steps of 4 pixels and indices wrap round it. The bend window looks four
    // steps back, so the lap must be at least 16 pixels long.
    const int count = static_cast<int>(shape.length() / PACE_STEP);
    std::vector<float> heading(count), limit(count);
    for (int i = 0; i < count; i++) {
        const sf::Vector2f d = shape.directionAt(static_cast<float>(i) * PACE_STEP);
        heading[i] = std::atan2(d.y, d.x);
    }
    for (int i = 0; i < count; i++) {
        float turn = heading[(i + PACE_BEND_WINDOW) % count] - heading[(i + count - PACE_BEND_WINDOW) % count];
        // Brings the difference into the range from -pi to pi. Headings of 3.1 and -3.1 are then
        // about 0.08 apart instead of 6.2, which would look like a hairpin.
        turn = std::fabs(std::remainder(turn, 2.0f * 3.14159265f));
        // The two headings are 32 pixels apart. A turn of 0.8 between them is a curvature of
        // 0.025, which limits the speed to 78.4 pixels a second if the top speed is not lower.
        const float curvature = turn / (2.0f * PACE_BEND_WINDOW * PACE_STEP);
        limit[i] = curvature > 0.0f ? std::min(PACE_TOP_SPEED, PACE_TURN_RATE / curvature) : PACE_TOP_SPEED;
    }
    // Two rounds each way settle the speeds across the finish line.
    std::vector<float> speed(limit);
    for (int round = 0; round < 2; round++) {
        for (int i = 1; i <= count; i++) {
            // The speed reachable after one step follows from v² = u² + 2as. This pass runs
            // forwards for acceleration, and the next runs backwards so that braking begins before
            // the bend.
            const float reachable = std::sqrt(speed[(i - 1) % count] * speed[(i - 1) % count] +
                                              2.0f * PACE_ACCELERATION * PACE_STEP);
            speed[i % count] = std::min(speed[i % count], reachable);
        }
        for (int i = count - 1; i >= 0; i--) {
            const float next = speed[(i + 1) % count];
            speed[i] = std::min(speed[i], std::sqrt(next * next + 2.0f * PACE_BRAKING * PACE_STEP));
        }
    }
    float seconds = 0.0f;
    // The speeds cannot be 0: a turn of at most pi over 32 pixels still allows about 20 pixels a
    // second, and the passes above do not go below the lowest limit.
    for (const float v : speed) seconds += PACE_STEP / v;
    return seconds;
}

// How the lap drives: its length and a rough lap time.
void report(const CircuitData& data, const TrackShape& shape, const Course& course) {
    std::cout << "circuit " << data.folder << ": lap " << std::lround(shape.length()) << " px ("
              << shape.length() / COURSE_SIZE << " course widths, about "
              << std::lround(estimatedLapSeconds(shape)) << " s at 100 cc), " << course.floors.size()
              << " floor and " << course.wallObjects.size() << " wall objects" << std::endl;
}

// For editing: where each control point lies along the lap.
void listPoints(const CircuitData& data, const TrackShape& shape) {
    for (std::size_t i = 0; i < data.centre.size(); i++) {
        float best = 1e9f, lap = 0.0f;
        // Takes the nearest sample by squared distance. The lap is printed as a fraction, the same
        // unit in which placements and patches over the road give theirs.
        for (const TrackShape::Sample& sample : shape.samples()) {
            const sf::Vector2f d = sample.point - sf::Vector2f(data.centre[i].x, data.centre[i].y);
            const float distance = d.x * d.x + d.y * d.y;
            if (distance < best) best = distance, lap = sample.lap;
        }
        std::cout << data.folder << " point " << i << " (" << data.centre[i].x << ", " << data.centre[i].y
                  << ") at lap " << lap / shape.length() << std::endl;
    }
}

bool generateCircuit(const std::string& outDir, const std::string& folderName,
                     const std::string& descriptionPath) {
    CircuitData data;
    data.folder = folderName;
    if (!readCircuitData(descriptionPath, data)) return false;
    const CircuitPainter painter(data.theme, data.seed);
    // The painting methods read the palette through a pointer that is null for an unknown theme,
    // so this test must come before any of them.
    if (!painter.knownTheme()) return fail(data, "unknown theme '" + data.theme + "'");
    const TrackShape shape(data.centre);
    for (Patch& patch : data.patches) {
        // Patches over the road are given by lap and offset, so their centres can be worked out
        // only once the shape exists, and must be before buildLands tests pixels against them. The
        // others keep the centre they were read with.
        if (!patch.overRoad) continue;
        const float lap = patch.lap * shape.length();
        const sf::Vector2f centre = shape.pointAt(lap) + rightOf(shape.directionAt(lap)) * patch.offset;
        patch.x = centre.x;
        patch.y = centre.y;
    }
    if (std::getenv("RALLORA_CIRCUIT_POINTS")) listPoints(data, shape);
    // Covers the wider of shoulder and wall band plus one cell, up to the cap. A shoulder of 24
    // with a gap and thickness of 16 each gives 32 + 8 = 40.
    const float reach = std::min(MAX_REACH, std::max(data.shoulderWidth, data.wallGap + data.wallThickness) + CELL);
    const RoadDistance road(shape, reach);
    Course course;
    buildLands(data, road, course);
    // The order matters: the finish line sets the row the start slots are measured from, and the
    // slots must be known before objects can avoid them.
    if (!checkBorder(data, course) || !placeFinishLine(data, shape, course) || !checkGrid(data, course) ||
        !placeObjects(data, shape, course)) {
        return false;
    }
    const std::string folder = outDir + "/assets/circuit/" + data.folder;
    std::error_code error;
    // The error code keeps these calls from throwing. A missing old file is no problem, and a
    // folder that could not be created shows up when the first picture fails to save.
    fs::create_directories(folder, error);
    // A regenerated course makes any cached guidance field stale.
    fs::remove(folder + "/gradient.txt", error);
    fs::remove(folder + "/position.txt", error);
    // Stops at the first file that fails, so the later ones may then be missing or left from an
    // earlier run.
    const bool written = saveImage(paintCourse(painter, road, shape, course), folder + "/base.png") &&
                         saveImage(painter.skyBack(), folder + "/sky_back.png") &&
                         saveImage(painter.skyFront(), folder + "/sky_front.png") &&
                         saveImage(painter.edgeTile(data.ground), folder + "/edge.png") &&
                         writeText(folder + "/base.txt", landText(course)) &&
                         writeText(folder + "/objects.txt", objectsText(data, course));
    if (!written) return fail(data, "could not write the circuit folder " + folder);
    report(data, shape, course);
    return true;
}

}  // namespace

bool generateCircuits(const std::string& outDir, const std::string& dataDir) {
    bool ok = true;
    for (const std::string& name : CIRCUIT_ASSET_NAMES) {
        // Keeps what follows the last slash. Without a slash rfind returns npos, and adding 1
        // wraps it to 0, so the whole name is kept.
        const std::string file = name.substr(name.rfind('/') + 1);
        // The call stands left of the && so that it runs even after an earlier circuit has failed;
        // one run then reports the problems of all circuits.
        ok = generateCircuit(outDir, file, dataDir + "/circuits/" + file + ".txt") && ok;
    }
    return ok;
}

}  // namespace assetgen
