#include <cmath>

#include "map/mode7.h"

// Where the pictures are taken from and where they go: the race camera behind the kart and the
// minimap's camera, the sizes of the race view, the sky band and the minimap in a window, the
// strips of sky shown for a heading, and where a point of the course lands on the screen.

Mode7::Camera Mode7::raceCamera(const sf::Vector2f& position, float heading) {
    Camera camera;
    const sf::Vector2f ahead(std::cos(heading), std::sin(heading));
    camera.position = position - CAMERA_BACK_DISTANCE * ahead;
    camera.angle = heading;
    camera.fovHalf = RACE_FOV_HALF;
    camera.nearDistance = RACE_NEAR_DISTANCE;
    camera.farDistance = RACE_FAR_DISTANCE;
    camera.perspective = true;
    return camera;
}

sf::Vector2u Mode7::raceViewSize(const sf::Vector2u& window) {
    return {window.x, static_cast<unsigned>(static_cast<float>(window.y) * RACE_VIEW_HEIGHT)};
}

Mode7::Camera Mode7::minimapCamera() {
    Camera camera;
    camera.position = {MINIMAP_CAMERA_X, MINIMAP_CAMERA_Y};
    camera.angle = MINIMAP_ANGLE;
    camera.fovHalf = MINIMAP_FOV_HALF;
    camera.nearDistance = MINIMAP_NEAR_DISTANCE;
    camera.farDistance = MINIMAP_FAR_DISTANCE;
    camera.perspective = false;
    return camera;
}

sf::Vector2u Mode7::minimapSize(const sf::Vector2u& window) {
    return {window.x, static_cast<unsigned>(static_cast<float>(window.y) * MINIMAP_HEIGHT)};
}

namespace {
// Truncation that gives 0 for values without an integer (an empty image's NaN scale).
int truncated(float v) {
    const float INT_LIMIT = 2147483648.0f;
    return (v > -INT_LIMIT && v < INT_LIMIT) ? static_cast<int>(v) : 0;
}
}  // namespace

unsigned Mode7::skyBandHeight(const sf::Vector2u& window) {
    return static_cast<unsigned>(static_cast<float>(window.y) * SKY_HEIGHT);
}

Mode7::SkyCut Mode7::skyCut(const sf::Vector2u& window, const sf::Vector2u& backSize,
                            const sf::Vector2u& frontSize, float heading) {
    const float band = static_cast<float>(window.y) * SKY_HEIGHT * 0.5f;
    const float backHeight = static_cast<float>(backSize.y);
    const float scale = band / (SKY_ROWS_SHOWN * backHeight);
    const float rowsShown = band / scale;
    const float stripWidth = (static_cast<float>(window.x) * 0.5f) / scale;
    const int backTop = truncated(backHeight - rowsShown);
    const int frontTop = truncated(static_cast<float>(frontSize.y) - rowsShown);

    float turn = std::fmod(heading, TWO_PI);
    if (turn < 0.0f) turn += TWO_PI;
    // A tiny negative heading rounds up to a whole turn, which would start the strip at the
    // middle of the image; the start of the image shows the same sky.
    if (turn >= TWO_PI) turn = 0.0f;
    const float halfTurn = std::fmod(turn, PI);

    SkyCut cut;
    cut.back = {truncated(static_cast<float>(backSize.x / 2) * turn / TWO_PI), backTop,
                truncated(stripWidth), static_cast<int>(backSize.y) - backTop};
    cut.front = {truncated(static_cast<float>(frontSize.x / 2) * halfTurn / PI), frontTop,
                 truncated(stripWidth), static_cast<int>(frontSize.y) - frontTop};
    return cut;
}

sf::Vector2f Mode7::minimapCoordinates(const sf::Vector2f& position) {
    const float margin = MINIMAP_MARGIN_TOP - MINIMAP_MARGIN_SLOPE * position.y;
    return {margin + (1.0f - 2.0f * margin) * position.x, MINIMAP_TOP + MINIMAP_SPAN * position.y};
}

bool Mode7::projectToScreen(const sf::Vector2f& kartPosition, float heading,
                            const sf::Vector2f& position, sf::Vector2f& screen, float& z) {
    const Camera camera = raceCamera(kartPosition, heading);
    const float cosHeading = std::cos(heading), sinHeading = std::sin(heading);
    const sf::Vector2f d = position - camera.position;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    const float forward = d.x * cosHeading + d.y * sinHeading;
    z = forward;
    const float side = (d.y * cosHeading - d.x * sinHeading) / distance;
    screen.x = (side + SCREEN_SIDE_OFFSET) / SCREEN_SIDE_SPAN;
    screen.y = SCREEN_DEPTH_FACTOR / forward;
    return SCREEN_X_MIN <= screen.x && screen.x < SCREEN_X_MAX && 0.0f <= screen.y &&
           screen.y <= SCREEN_Y_MAX;
}
