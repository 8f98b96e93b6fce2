/*
 * Drives a camera round an ellipse and draws what it sees. The constructor fills the shared Map
 * instance, either from the circuit's files or with images painted here. From then on the only
 * moving state is the lap fraction: fixedUpdate() advances it, and draw() turns it into a position
 * and heading for Map to fill the textures from. The painted road and the camera path use the same
 * radii and the same angle, so on the made course the kart stays on the middle of the road.
 */
#include "states/preview.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <cmath>
#include <fstream>
#include <string>

#include "definitions.h"
#include "game.h"
#include "map/map.h"
#include "map/mode7.h"

namespace {

constexpr float LAP_SECONDS = 24.0f;
// The lap: an ellipse round the middle of the course, in course pixels.
constexpr float COURSE_PIXELS = 1024.0f;
// Used by makeCourse() for the road and by kartPosition() and kartHeading() for the path, so a
// change moves both together.
constexpr float LAP_RADIUS_X = 360.0f;
constexpr float LAP_RADIUS_Y = 300.0f;
constexpr float ROAD_HALF_WIDTH = 46.0f;
constexpr float KERB_WIDTH = 8.0f;
constexpr float KERB_STRIPE = 0.04f;  // radians of the lap per kerb stripe
constexpr float START_LINE_HALF_LENGTH = 6.0f;
constexpr unsigned CHECK_SIZE = 6;
constexpr unsigned COURSE_SIZE = 1024;
constexpr unsigned GRASS_BLOCK = 32;
constexpr unsigned TILE_SIZE = 16;
constexpr unsigned SKY_WIDTH = 1024;
constexpr unsigned SKY_BACK_HEIGHT = 64;
constexpr unsigned SKY_FRONT_HEIGHT = 48;
constexpr float SKY_PERIOD = 512.0f;  // the right half of a sky repeats its left half
constexpr float KART_MARKER_WIDTH = 10.0f;  // native pixels
constexpr float KART_MARKER_HEIGHT = 6.0f;
constexpr float MINIMAP_MARKER_RADIUS = 3.0f;
constexpr float NATIVE_WIDTH = 256.0f;

const sf::Color ROAD(112, 112, 120);
const sf::Color ROAD_DARK(100, 100, 108);
const sf::Color KERB_RED(208, 40, 40);
const sf::Color KERB_WHITE(240, 240, 240);
const sf::Color GRASS(72, 160, 64);
const sf::Color GRASS_DARK(60, 140, 54);
const sf::Color WATER(40, 90, 200);
const sf::Color WATER_LIGHT(96, 150, 232);
const sf::Color SKY_TOP(60, 110, 210);
const sf::Color SKY_HORIZON(176, 212, 248);
const sf::Color MOUNTAIN(112, 128, 168);
const sf::Color HILL(44, 112, 52);
const sf::Color KART(224, 32, 32);

// Cycles must be a whole number, or the two halves of a sky would not match. With 2 cycles, x =
// 512 adds 4 pi to the angle and gives the same value as x = 0.
float wave(float x, float cycles, float phase) {
    return std::sin(2.0f * Mode7::PI * x / SKY_PERIOD * cycles + phase);
}

sf::Color mix(const sf::Color& a, const sf::Color& b, float t) {
    auto channel = [t](sf::Uint8 from, sf::Uint8 to) {
        // The difference is taken as an int, so a channel may fall as well as rise. With t from 0
        // to 1 the result stays within a byte: 60 to 176 at 0.5 gives 118.
        return static_cast<sf::Uint8>(from + (to - from) * t);
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

// An oval road with kerbs and a chequered start line, on grass.
sf::Image makeCourse() {
    sf::Image image;
    image.create(COURSE_SIZE, COURSE_SIZE);
    const float centre = COURSE_PIXELS * 0.5f;
    const float meanRadius = (LAP_RADIUS_X + LAP_RADIUS_Y) * 0.5f;
    for (unsigned y = 0; y < COURSE_SIZE; y++) {
        for (unsigned x = 0; x < COURSE_SIZE; x++) {
            const float dx = (x - centre) / LAP_RADIUS_X, dy = (y - centre) / LAP_RADIUS_Y;
            // Distance from the ellipse, scaled by the mean radius of 330 to roughly pixels. The
            // road is therefore a little wider at the sides (46 * 360 / 330, about 50 each way)
            // than at the top and bottom (about 42).
            const float offset = (std::sqrt(dx * dx + dy * dy) - 1.0f) * meanRadius;
            // Since dx and dy are already divided by the radii, this is the same angle that
            // kartPosition() uses; -pi/2 is the top, where a lap starts.
            const float angle = std::atan2(dy, dx);
            sf::Color color = ((x / GRASS_BLOCK + y / GRASS_BLOCK) % 2) ? GRASS : GRASS_DARK;
            if (std::fabs(offset) < ROAD_HALF_WIDTH) {
                // Adding the half width makes the value run from 0 to 92 across the road, giving
                // lengthwise bands 8 wide. The middle, 46 / 8 = 5, is odd and gets the lighter
                // colour.
                color = (static_cast<int>(offset + ROAD_HALF_WIDTH) / 8 % 2) ? ROAD : ROAD_DARK;
                // Start line across the road at the top of the oval.
                const float along = (angle + Mode7::PI * 0.5f) * meanRadius;
                if (std::fabs(along) < START_LINE_HALF_LENGTH) {
                    // The 100 keeps both sums positive before the cast. Truncation would otherwise
                    // make the check around zero double width, and dividing a negative int by the
                    // unsigned size would wrap.
                    const bool white = (static_cast<int>(along + 100.0f) / CHECK_SIZE +
                                        static_cast<int>(offset + 100.0f) / CHECK_SIZE) % 2;
                    color = white ? KERB_WHITE : sf::Color::Black;
                }
            } else if (std::fabs(offset) < ROAD_HALF_WIDTH + KERB_WIDTH) {
                // Floor, not a plain cast, so that the stripe at angle 0 is no wider than the
                // others. The angle is negative over half the lap, and comparing the remainder
                // with 0 still works there.
                const int stripe = static_cast<int>(std::floor(angle / KERB_STRIPE));
                color = (stripe % 2 == 0) ? KERB_RED : KERB_WHITE;
            }
            image.setPixel(x, y, color);
        }
    }
    return image;
}

// Water with a few ripples; repeated once per land cell round the course.
sf::Image makeEdgeTile() {
    sf::Image image;
    image.create(TILE_SIZE, TILE_SIZE, WATER);
    for (unsigned x = 0; x < TILE_SIZE; x++) {
        // Each ripple drops one row every four pixels: this one covers rows 3 to 6, the second
        // rows 11 to 14, shifted half a tile across.
        image.setPixel(x, (x / 4 + 3) % TILE_SIZE, WATER_LIGHT);
        image.setPixel((x + 8) % TILE_SIZE, (x / 4 + 11) % TILE_SIZE, WATER_LIGHT);
    }
    return image;
}

// Far layer: sky fading to the horizon behind a range of mountains.
sf::Image makeSkyBack() {
    sf::Image image;
    image.create(SKY_WIDTH, SKY_BACK_HEIGHT);
    for (unsigned x = 0; x < SKY_WIDTH; x++) {
        const float fx = static_cast<float>(x);
        // The mountains are 14 pixels high, give or take at most 11, so the ridge lies between
        // rows 39 and 61.
        const float ridge = SKY_BACK_HEIGHT - (14.0f + 7.0f * wave(fx, 2, 0.0f) + 4.0f * wave(fx, 7, 1.0f));
        for (unsigned y = 0; y < SKY_BACK_HEIGHT; y++) {
            const float t = static_cast<float>(y) / SKY_BACK_HEIGHT;
            image.setPixel(x, y, y >= ridge ? MOUNTAIN : mix(SKY_TOP, SKY_HORIZON, t));
        }
    }
    return image;
}

// Near layer: green hills, transparent above them.
sf::Image makeSkyFront() {
    sf::Image image;
    image.create(SKY_WIDTH, SKY_FRONT_HEIGHT, sf::Color::Transparent);
    for (unsigned x = 0; x < SKY_WIDTH; x++) {
        const float fx = static_cast<float>(x);
        const float ridge = SKY_FRONT_HEIGHT - (6.0f + 4.0f * wave(fx, 3, 2.0f) + 2.0f * wave(fx, 11, 0.5f));
        // A negative float must not be cast to unsigned, hence the max. With these waves the hills
        // are 0 to 12 pixels high, so the ridge stays at row 36 or below.
        for (unsigned y = static_cast<unsigned>(std::max(0.0f, ridge)); y < SKY_FRONT_HEIGHT; y++) {
            image.setPixel(x, y, HILL);
        }
    }
    return image;
}

// A file that exists but cannot be opened for reading counts as absent.
bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

}  // namespace

StatePreview::StatePreview(Game& game) : State(game) { loadCircuit(); }

// It is all or nothing: one missing file out of the six selects the painted course, so loaded and
// painted pictures are not mixed.
void StatePreview::loadCircuit() {
    const std::string folder = CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1];
    bool present = true;
    for (const char* file : {"/base.png", "/sky_back.png", "/sky_front.png", "/edge.png", "/objects.txt", "/base.txt"}) {
        present = present && fileExists(folder + file);
    }
    if (present) {
        Map::loadCourse(folder);
        return;
    }
    Map::instance.assetCourseBase = makeCourse();
    Map::instance.assetCourse = Map::instance.assetCourseBase;
    Map::instance.assetEdges = makeEdgeTile();
    Map::instance.assetSkyBack = makeSkyBack();
    Map::instance.assetSkyFront = makeSkyFront();
    // Comes last, once the new course images are in place.
    Map::updateMinimap();
}

// The result is a fraction of the course, with y downwards. Lap 0 gives (0.5, 0.207), the top; lap
// 0.25 gives about (0.852, 0.5), the right side, so the lap runs clockwise on the picture.
sf::Vector2f StatePreview::kartPosition(float lap) {
    const float angle = Mode7::TWO_PI * lap - Mode7::PI * 0.5f;
    return {0.5f + LAP_RADIUS_X / COURSE_PIXELS * std::cos(angle),
            0.5f + LAP_RADIUS_Y / COURSE_PIXELS * std::sin(angle)};
}

float StatePreview::kartHeading(float lap) {
    const float angle = Mode7::TWO_PI * lap - Mode7::PI * 0.5f;
    // The direction of the derivative of kartPosition(), in radians. Lap 0 gives 0 (towards +x)
    // and lap 0.25 gives pi/2 (towards +y).
    return std::atan2(LAP_RADIUS_Y * std::cos(angle), -LAP_RADIUS_X * std::sin(angle));
}

void StatePreview::handleEvent(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape) {
        game.popState();
    }
}

bool StatePreview::fixedUpdate(const sf::Time& deltaTime) {
    // The remainder keeps the fraction below 1 lap after lap; 6 seconds add 0.25.
    lap = std::fmod(lap + deltaTime.asSeconds() / LAP_SECONDS, 1.0f);
    return true;
}

void StatePreview::draw(sf::RenderTarget& window) {
    const sf::Vector2f windowSize(window.getSize());
    const sf::Vector2f position = kartPosition(lap);
    const float heading = kartHeading(lap);
    // The textures must be filled before the sprites below are made, as those read their sizes.
    Map::skyTextures(heading, skyBackTexture, skyFrontTexture);
    Map::circuitTexture(position, heading, viewTexture, {0, 0});
    Map::mapTexture(minimapTexture);

    window.clear(sf::Color::Black);
    // Back layer first, so that it shows through the transparent part of the front one.
    for (const sf::Texture* layer : {&skyBackTexture, &skyFrontTexture}) {
        sf::Sprite sky(*layer);
        const float scale = windowSize.x / static_cast<float>(layer->getSize().x);
        sky.setScale(scale, scale);
        window.draw(sky);
    }
    const float viewTop = windowSize.y * Mode7::SKY_HEIGHT;
    sf::Sprite course(viewTexture);
    course.setPosition(0.0f, viewTop);
    window.draw(course);

    // The kart where the sprite projection puts it.
    const float pixel = windowSize.x / NATIVE_WIDTH;
    sf::Vector2f screen;
    float depth = 0.0f;
    if (Map::mapToScreen(position, heading, position, screen, depth)) {
        sf::RectangleShape kart({KART_MARKER_WIDTH * pixel, KART_MARKER_HEIGHT * pixel});
        // Origin at the middle of the bottom edge, so the marker stands on the projected point.
        kart.setOrigin(kart.getSize().x * 0.5f, kart.getSize().y);
        // The projected y is a fraction of the course view, not of the window, so it is scaled by
        // the view's height and moved below the sky.
        kart.setPosition(screen.x * windowSize.x, viewTop + screen.y * viewTexture.getSize().y);
        kart.setFillColor(KART);
        window.draw(kart);
    }

    sf::Sprite map(minimapTexture);
    map.setPosition(0.0f, windowSize.y * Mode7::RACE_VIEW_HEIGHT + windowSize.y * Mode7::SKY_HEIGHT);
    window.draw(map);
    sf::Vector2f onMap = position;
    const sf::Vector2f icon = Map::mapCoordinates(onMap);
    sf::CircleShape marker(MINIMAP_MARKER_RADIUS * pixel);
    marker.setOrigin(marker.getRadius(), marker.getRadius());
    marker.setPosition(icon.x * windowSize.x, icon.y * windowSize.y);
    marker.setFillColor(KART);
    marker.setOutlineColor(sf::Color::White);
    marker.setOutlineThickness(pixel);
    window.draw(marker);
}
