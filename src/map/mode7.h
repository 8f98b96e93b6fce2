#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/definitions.h"

// The flat course seen in perspective ("mode 7"), the sky cut-outs above it and the geometry of
// the minimap (mode7.cpp draws the pictures, mode7views.cpp places the cameras and the views).
// Everything here works on images, pixel buffers and plain numbers, never on a window or a
// texture, so it can be checked on images alone.
//
// Two renderers produce the same pixels: renderReference() follows the projection one pixel at a
// time exactly as it is defined (and is kept for checking and comparison), render() is the one the
// game uses every frame: per-row work hoisted out of the pixel loop, no division or remainder per
// pixel, eight pixels at a time where the processor has AVX2, and the rows shared between cores.
class Mode7 {
   public:
    // Where the camera stands and what it sees. Positions are normalised course coordinates,
    // angles radians (0 along +x, growing clockwise on screen).
    struct Camera {
        sf::Vector2f position;
        float angle = 0.0f;
        float fovHalf = 0.0f;
        float nearDistance = 0.0f;
        float farDistance = 0.0f;
        bool perspective = true;
    };

    // The part of each sky image shown for a heading.
    struct SkyCut {
        sf::IntRect back;
        sf::IntRect front;
    };

    // Which inner loop render() uses. AUTOMATIC picks VECTOR when the processor supports it.
    enum class Core { AUTOMATIC, SCALAR, VECTOR };

    // Pixels are 32-bit words holding the four bytes R, G, B, A in memory order, as in sf::Image.
    using Pixels = std::vector<std::uint32_t>;

    // Colour of every pixel whose source image is empty (an image that failed to load).
    static const sf::Color NEUTRAL_COLOR;
    // One land cell: the edge tile repeats once per cell.
    static constexpr float EDGE_TILE_PERIOD = 0.0078125f;
    static constexpr float EDGE_TILES_PER_UNIT = 128.0f;

    // Race view: the camera stands behind the kart and looks along its heading.
    static constexpr float CAMERA_BACK_DISTANCE = 0.044921875f;
    static constexpr float RACE_FOV_HALF = 0.5f;
    static constexpr float RACE_NEAR_DISTANCE = 0.0005f;
    static constexpr float RACE_FAR_DISTANCE = 0.045f;
    static constexpr float RACE_VIEW_HEIGHT = 0.4107143f;  // of the window height
    static constexpr float SKY_HEIGHT = 0.08928572f;       // of the window height
    static constexpr float MINIMAP_HEIGHT = 0.5f;          // of the window height
    static constexpr float SKY_ROWS_SHOWN = 0.625f;        // of the back sky image height

    // Minimap: a camera far below the course looking straight up with a narrow angle.
    static constexpr float MINIMAP_CAMERA_X = 0.5f;
    static constexpr float MINIMAP_CAMERA_Y = 6.5f;
    static constexpr float MINIMAP_ANGLE = 4.712389f;
    static constexpr float MINIMAP_FOV_HALF = 0.09817477f;
    static constexpr float MINIMAP_NEAR_DISTANCE = 5.47637f;
    static constexpr float MINIMAP_FAR_DISTANCE = 6.6821766f;
    // Minimap icon placement, as fractions of the window.
    static constexpr float MINIMAP_MARGIN_TOP = 0.111328125f;
    static constexpr float MINIMAP_MARGIN_SLOPE = 0.072265625f;
    static constexpr float MINIMAP_TOP = 0.5625f;
    static constexpr float MINIMAP_SPAN = 0.4151786f;
    // Sprite projection: sin of the half angle, twice that, and far distance times its cosine.
    static constexpr float SCREEN_SIDE_OFFSET = 0.47942555f;
    static constexpr float SCREEN_SIDE_SPAN = 0.9588511f;
    static constexpr float SCREEN_DEPTH_FACTOR = 0.039491218f;
    static constexpr float SCREEN_X_MIN = -0.1f;
    static constexpr float SCREEN_X_MAX = 1.1f;
    static constexpr float SCREEN_Y_MAX = 2.0f;

    // The projection, one pixel at a time with sf::Image::setPixel, as plainly as possible.
    static sf::Image renderReference(const sf::Image& course, const sf::Image& edges,
                                     const Camera& camera, const sf::Vector2u& size);

    // The same pixels, fast, into `pixels` (resized to size.x * size.y, row by row). threads = 0
    // shares the rows between all cores when the picture is large enough to be worth it, 1 keeps
    // them on the caller's thread, 2 or more always shares them.
    static void render(const sf::Image& course, const sf::Image& edges, const Camera& camera,
                       const sf::Vector2u& size, Pixels& pixels, Core core = Core::AUTOMATIC,
                       unsigned threads = 0);
    // One of several views of the same size rendered together: its camera and its pixels.
    struct View {
        Camera camera;
        Pixels* pixels = nullptr;
    };
    // The same for `count` views at once, each view's pixels exactly as render() gives them: the
    // rows of them all are shared between the cores in one job, so the helpers wake once per
    // frame rather than once per view (the split screen's two course views).
    static void renderViews(const sf::Image& course, const sf::Image& edges, const View* views,
                            std::size_t count, const sf::Vector2u& size,
                            Core core = Core::AUTOMATIC, unsigned threads = 0);
    // The same into a new image.
    static sf::Image render(const sf::Image& course, const sf::Image& edges, const Camera& camera,
                            const sf::Vector2u& size);
    // The same into `image`, through `pixels`: a caller that renders again and again keeps both,
    // so that no large buffer is allocated and cleared for every picture.
    static void render(const sf::Image& course, const sf::Image& edges, const Camera& camera,
                       const sf::Vector2u& size, Pixels& pixels, sf::Image& image);

    // Whether the processor runs the VECTOR core (otherwise render() falls back to SCALAR).
    static bool vectorCoreAvailable();

    // The colour of the course point p as the projection samples it: the course image inside
    // [0, 1] x [0, 1] (bounds included), the repeating edge tile outside.
    static sf::Color samplePoint(const sf::Image& course, const sf::Image& edges,
                                 const sf::Vector2f& p);

    // Race view: camera behind a kart at `position` heading `heading`; the view's size for a
    // window (full width, the course band's height).
    static Camera raceCamera(const sf::Vector2f& position, float heading);
    static sf::Vector2u raceViewSize(const sf::Vector2u& window);
    // Minimap: its fixed camera and its size for a window (full width, half the height).
    static Camera minimapCamera();
    static sf::Vector2u minimapSize(const sf::Vector2u& window);

    // Rectangles of the back and front sky images shown for a heading in a window.
    static SkyCut skyCut(const sf::Vector2u& window, const sf::Vector2u& backSize,
                         const sf::Vector2u& frontSize, float heading);
    // Height in window pixels of the sky band.
    static unsigned skyBandHeight(const sf::Vector2u& window);

    // Where a course position lies on the minimap, as fractions of the window size.
    static sf::Vector2f minimapCoordinates(const sf::Vector2f& position);

    // Projects a course position into the race view of a kart at `kartPosition` heading
    // `heading`: screen in fractions of the view (x across, y = 1 at the bottom row), z the depth
    // along the view axis. Returns whether the point is inside the drawable range.
    static bool projectToScreen(const sf::Vector2f& kartPosition, float heading,
                                const sf::Vector2f& position, sf::Vector2f& screen, float& z);

    // Copies rectangle `area` of `image` (clipped to the image) into `pixels`; returns its size.
    static sf::Vector2u copyArea(const sf::Image& image, const sf::IntRect& area, Pixels& pixels);
    // Fills `pixels` with size.x * size.y pixels of one colour.
    static void fill(Pixels& pixels, const sf::Vector2u& size, const sf::Color& color);
    // The pixel word of a colour.
    static std::uint32_t toPixel(const sf::Color& color);
};
