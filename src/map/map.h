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
class FloorObject;
class WallObject;
class Item;
class Driver;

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

// The one loaded circuit: its pictures, its land grid, its objects and its parameters.
// Every operation is static and works on Map::instance.
class Map {
   public:
    static constexpr int LAND_GRID_SIZE = 128;
    static constexpr int COURSE_SIZE = 1024;  // course pixels across the course picture
    static constexpr float PIXELS_TO_NORMALISED = 1.0f / 1024.0f;
    using LandGrid = std::array<std::array<MapLand, LAND_GRID_SIZE>, LAND_GRID_SIZE>;

    std::string course;
    // What the game's screens draw into (its size is the size of the course pictures).
    const sf::RenderTarget* gameWindow = nullptr;
    sf::Image assetCourseBase;  // as loaded, never painted on
    sf::Image assetSkyBack;
    sf::Image assetSkyFront;
    sf::Image assetEdges;
    sf::Image assetCourse;  // the course with every floor object painted on it
    sf::Image assetMinimap;
    std::vector<std::shared_ptr<FloorObject>> floorObjects;
    std::vector<std::shared_ptr<FloorObject>> specialFloorObjects;
    std::vector<std::shared_ptr<WallObject>> wallObjects;
    std::vector<std::shared_ptr<Item>> itemObjects;
    LandGrid mapLands{};
    std::array<int, 3> landMaterials{};
    sf::FloatRect goal;
    sf::FloatRect startArea;
    int aiFarVision = 0;
    CourseView courseView;  // the race view's and the sky's buffers, kept from frame to frame
    Mode7::Pixels minimapPixels;  // kept between renders: no fresh buffer for every course load

    static Map instance;

    // Loads the circuit of the folder in full, or not at all: when a file is missing or broken
    // the loaded circuit stays (its folder included) and false is returned, with one line on the
    // error stream and getLoadProblem() saying what is wrong.
    static bool loadCourse(const std::string& folder);
    // Why the last loadCourse failed, for the screen: "base.txt is missing".
    static const std::string& getLoadProblem() { return instance.loadProblem; }
    static std::string getCourse();
    static void setGameWindow(const Game& game);
    static void loadAI();
    static int getCurrentMapAIFarVision();
    static sf::Vector2f getPlayerInitialPosition(int gridPosition);

    static void registerWallObjects();
    static void registerItemObjects();

    static void updateAssetCourse(const sf::Image& objectImage, const sf::Vector2f& topLeftPixel);
    static sf::Color sampleMap(const sf::Vector2f& position);
    static sf::Color sampleMapColor(const sf::Vector2f& position);

    static void reactivateQuestionPanels();
    // Every question panel used up, as in a race without items from the panels.
    static void deactivateQuestionPanels();

    // Moving objects: wall objects and items advance; finished items leave the course.
    static void updateObjects(const sf::Time& deltaTime);
    static void addItem(const std::shared_ptr<Item>& item);
    // Factories of the short-lived effects on the course.
    static void addEffectBreak(Item* item);
    static void addEffectCoin(const Driver* driver, int count, bool gained);
    static void addEffectSparkles(const sf::Vector2f& position);
    static void addEffectDrown(const sf::Vector2f& position);
    // What a kart falls into when it leaves the road.
    enum class FallMaterial { VOID, WATER, LAVA };
    static FallMaterial getFallMaterial();
    // Coins and panels under the kart react to it.
    static void collideWithSpecialFloorObject(const std::shared_ptr<Driver>& driver);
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

    // The land of the cell holding a normalised position (row int(y * 128), column
    // int(x * 128)); a cell off the grid reads OUTER.
    static MapLand getLand(const sf::Vector2f& position);

    // The land under a normalised position, and void everywhere beyond the course square (a
    // position just left of or above it too, where getLand would read the edge cell).
    static MapLand getLandOrVoid(const sf::Vector2f& position);

    // Row or column of the land grid holding the grid coordinate (normalised * 128), truncated
    // as int() does, or -1 when that cell lies off the grid.
    static int landCellIndex(float gridCoordinate);

    // The sprites standing on the course, seen from the camera kart, with their depth keys
    // (appended to `drawables`; scale is the target's width / 512).
    using Drawables = std::vector<std::pair<float, sf::Sprite*>>;
    static void getWallDrawables(const sf::RenderTarget& target,
                                 const std::shared_ptr<Driver>& camera, float scale,
                                 Drawables& drawables);
    static void getItemDrawables(const sf::RenderTarget& target,
                                 const std::shared_ptr<Driver>& camera, float scale,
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

    std::string loadProblem;
};
