#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "map/courseview.h"

namespace sf {
class RenderTarget;
class Sprite;
class Texture;
}
class Game;
class Circuit;
class FloorObject;
class WallObject;
class Item;
class Driver;
class RaceWorld;

// Land type of one cell of the course's land grid.
enum class MapLand : std::int32_t {
    TRACK = 0,
    BLOCK = 1,
    SLOW = 2,
    OUTER = 3,
    RAMP = 4,  // deprecated
    OIL_SLICK = 5,
    RAMP_HORIZONTAL = 6,
    RAMP_VERTICAL = 7,
    ZIPPER = 8,
    SPECIAL = 9,
    GRADIENT_LINK = 10
};

// The circuit the screens show: the one loaded Circuit (its race data, shared read-only with the
// races run on it) and the pictures drawn of it: the course as loaded, the course with its floor
// objects painted as the race shown last has them, the sky, the edges, the minimap and the
// renderer's buffers. None of it is race state: what changes in a race is the race's own (its
// RaceWorld), and the pictures are derived from it (showFloorOf). Every operation is static and
// works on Map::instance.
class Map {
   public:
    static constexpr int LAND_GRID_SIZE = 128;
    static constexpr int COURSE_SIZE = 1024;  // course pixels across the course picture
    static constexpr float PIXELS_TO_NORMALISED = 1.0f / 1024.0f;
    using LandGrid = std::array<std::array<MapLand, LAND_GRID_SIZE>, LAND_GRID_SIZE>;

    // What the game's screens draw into (its size is the size of the course pictures).
    const sf::RenderTarget* gameWindow = nullptr;
    sf::Image assetCourseBase;  // as loaded, never painted on
    sf::Image assetSkyBack;
    sf::Image assetSkyFront;
    sf::Image assetEdges;
    sf::Image assetCourse;  // the course with every floor object painted on it
    sf::Image assetMinimap;
    CourseView courseView;  // the race view's and the sky's buffers, kept from frame to frame
    Mode7::Pixels minimapPixels;  // kept between renders: no fresh buffer for every course load

    static Map instance;

    Map();

    // Loads the circuit of the folder in full, or not at all: when a file is missing or broken
    // the loaded circuit stays (its folder included) and false is returned, with one line on the
    // error stream and getLoadProblem() saying what is wrong.
    static bool loadCourse(const std::string& folder);
    // Why the last loadCourse failed, for the screen: "base.txt is missing".
    static const std::string& getLoadProblem() { return instance.loadProblem; }
    // The folder of the loaded circuit (empty before any).
    static std::string getCourse();
    // The loaded circuit (one with no course at all before any).
    static const Circuit& getCircuit() { return *instance.circuit; }
    static const std::shared_ptr<Circuit>& sharedCircuit() { return instance.circuit; }
    static void setGameWindow(const Game& game);
    // Builds or reads the loaded circuit's guidance field (see Circuit::loadGuidance).
    static void loadAI();
    static sf::Vector2f getPlayerInitialPosition(int gridPosition);

    // Paints an object's picture onto a course picture at topLeftPixel (course pixels), over
    // the course as loaded (`base`) under it.
    static void paintOver(sf::Image& course, const sf::Image& base, const sf::Image& objectImage,
                          const sf::Vector2f& topLeftPixel);
    static sf::Color sampleMap(const sf::Vector2f& position);
    static sf::Color sampleMapColor(const sf::Vector2f& position);

    // The course picture shows the floor objects as the race has them: those whose state is
    // not the one painted are painted again. True when anything was (the minimap must then be
    // redrawn). A race on another circuit than the loaded one shows nothing.
    static bool showFloorOf(const RaceWorld& world);
    // The floor objects as the course describes them, as the course shows before any race.
    static void showFloorAsLoaded();

    // What a kart falls into when it leaves the road.
    enum class FallMaterial { VOID, WATER, LAVA };
    // The live course in perspective from `position` looking along `angle` (see Mode7): a new
    // picture of `size`.
    static sf::Image mode7(const sf::Vector2f& position, float angle, float fovHalf,
                           float nearDistance, float farDistance, const sf::Vector2u& size,
                           bool perspective);
    // The race view behind a kart at `kartPosition` heading `heading`, into `texture`. A size
    // with a zero component stands for the window's size.
    static void circuitTexture(const sf::Vector2f& kartPosition, float heading,
                               sf::Texture& texture, sf::Vector2u size);
    static void circuitTexture(const std::shared_ptr<Driver>& driver, sf::Texture& texture,
                               sf::Vector2u size);
    // The race views behind two karts at the window's size, rendered together, into their
    // textures (the split screen's).
    static void circuitTextures(const std::array<const Driver*, 2>& drivers,
                                const std::array<sf::Texture*, 2>& textures);
    // The two sky layers for a heading, cut for the window's size.
    static void skyTextures(float heading, sf::Texture& back, sf::Texture& front);
    static void skyTextures(const std::shared_ptr<Driver>& driver, sf::Texture& back,
                            sf::Texture& front);
    // Renders the minimap of the live course into assetMinimap, at the window's size.
    static void updateMinimap();
    // Loads the last minimap rendering into `texture`.
    static void mapTexture(sf::Texture& texture);
    // Where a course position lies on the minimap, as fractions of the window size.
    static sf::Vector2f mapCoordinates(sf::Vector2f& position);
    // Projects a course position into the race view of a kart at `kartPosition` heading
    // `heading` (screen in fractions of the view, z its depth); whether it is drawable.
    static bool mapToScreen(const sf::Vector2f& kartPosition, float heading,
                            const sf::Vector2f& position, sf::Vector2f& screen, float& z);
    static bool mapToScreen(const std::shared_ptr<Driver>& driver, const sf::Vector2f& position,
                            sf::Vector2f& screen, float& z);

    // The land of the grid's cell holding a normalised position (row int(y * 128), column
    // int(x * 128)); a cell off the grid reads OUTER.
    static MapLand landOf(const LandGrid& lands, const sf::Vector2f& position) {
        const int row = landCellIndex(position.y * LAND_GRID_SIZE);
        const int column = landCellIndex(position.x * LAND_GRID_SIZE);
        if (row < 0 || column < 0) return MapLand::OUTER;
        return lands[row][column];
    }

    // The land under a normalised position, and void everywhere beyond the course square (a
    // position just left of or above it too, where landOf would read the edge cell).
    static MapLand landOrVoidOf(const LandGrid& lands, const sf::Vector2f& position) {
        if (position.x < 0.0f || position.y < 0.0f) return MapLand::OUTER;
        const int column = static_cast<int>(position.x * LAND_GRID_SIZE);
        const int row = static_cast<int>(position.y * LAND_GRID_SIZE);
        if (column >= LAND_GRID_SIZE || row >= LAND_GRID_SIZE) return MapLand::OUTER;
        return landOf(lands, position);
    }

    // Row or column of the land grid holding the grid coordinate (normalised * 128), truncated
    // as int() does, or -1 when that cell lies off the grid.
    static int landCellIndex(float gridCoordinate) {
        if (gridCoordinate > -1.0f && gridCoordinate < static_cast<float>(LAND_GRID_SIZE)) {
            return static_cast<int>(gridCoordinate);
        }
        return -1;
    }

    // The sprites standing on the course, seen from the camera kart, with their depth keys
    // (appended to `drawables`; scale is the target's width / 512).
    using Drawables = std::vector<std::pair<float, sf::Sprite*>>;
    static void getWallDrawables(const sf::RenderTarget& target,
                                 const std::shared_ptr<Driver>& camera, float scale,
                                 const std::vector<std::shared_ptr<WallObject>>& wallObjects,
                                 Drawables& drawables);
    static void getItemDrawables(const sf::RenderTarget& target,
                                 const std::shared_ptr<Driver>& camera, float scale,
                                 const std::vector<std::shared_ptr<Item>>& items,
                                 Drawables& drawables);
    static void getDriverDrawables(const sf::RenderTarget& target,
                                   const std::shared_ptr<Driver>& camera,
                                   const std::array<std::shared_ptr<Driver>, 8>& drivers,
                                   float scale, Drawables& drawables);

    // Where an object standing on the course shows in the race view of a camera kart.
    struct SpritePlacement {
        sf::Vector2f ground;    // window position of its foot, before the lift by its height
        sf::Vector2f position;  // the same, lifted by its height
        float depth = 0.0f;     // forward distance from the camera
        float distanceFactor = 0.0f;
    };
    static bool placeSprite(const Driver& camera, const sf::Vector2f& position,
                            float visualRadius, float height, const sf::Vector2f& targetSize,
                            float scale, SpritePlacement& placement);
    // Alpha of the shadow under an object at this height: fainter the higher it is.
    static int shadowAlpha(float height);
    // Depth keys of shadows are pushed this far back, so every shadow is drawn first.
    static constexpr float SHADOW_DEPTH_OFFSET = 10000.0f;

    // Colour returned when a picture that should be sampled is empty.
    static const sf::Color NEUTRAL_COLOR;
    // Largest look-ahead a course file may ask the computer drivers for.
    static constexpr int MAX_AI_FAR_VISION = 128;

   private:
    // After a failed load: any picture still empty (nothing was ever loaded) gets a plain
    // neutral stand-in, so the renderer always has something to sample.
    void ensureDrawable();
    void paintFloorObject(const FloorObject& object, std::size_t index);

    std::string loadProblem;
    std::shared_ptr<Circuit> circuit;
    // The floor objects of the course picture as it shows them: the loaded circuit's own in
    // their first state, and the state each one was last painted in.
    std::vector<std::shared_ptr<FloorObject>> floorObjects;
    std::vector<int> paintedStates;
};
