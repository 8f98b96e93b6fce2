// The course as the race shows it: the view behind a kart, the sky above it, the minimap, and
// where course positions land in them. The pictures are computed by Mode7 and turned into
// textures by one CourseView that keeps its buffers from frame to frame.
#include <SFML/Graphics/RenderWindow.hpp>

#include "entities/driver.h"
#include "map/courseview.h"
#include "map/map.h"
#include "map/mode7.h"

namespace {
// Without a game window (tests, tools) the course is laid out for the native canvas.
const sf::Vector2u NATIVE_WINDOW(256, 224);

CourseView& raceCourseView() {
    static CourseView view;
    return view;
}
}  // namespace

sf::Vector2u Map::windowSize() {
    return instance.gameWindow ? instance.gameWindow->getSize() : NATIVE_WINDOW;
}

sf::Image Map::mode7(const sf::Vector2f& position, float angle, float fovHalf, float nearDistance,
                     float farDistance, const sf::Vector2u& size, bool perspective) {
    Mode7::Camera camera;
    camera.position = position;
    camera.angle = angle;
    camera.fovHalf = fovHalf;
    camera.nearDistance = nearDistance;
    camera.farDistance = farDistance;
    camera.perspective = perspective;
    return Mode7::render(instance.assetCourse, instance.assetEdges, camera, size);
}

void Map::circuitTexture(const std::shared_ptr<Driver>& driver, sf::Texture& texture,
                         sf::Vector2u size) {
    if (size.x == 0 || size.y == 0) size = windowSize();
    raceCourseView().raceView(instance.assetCourse, instance.assetEdges, driver->position,
                              driver->posAngle, size, texture);
}

void Map::skyTextures(const std::shared_ptr<Driver>& driver, sf::Texture& back,
                      sf::Texture& front) {
    raceCourseView().sky(instance.assetSkyBack, instance.assetSkyFront, driver->posAngle,
                         windowSize(), back, front);
}

void Map::updateMinimap() {
    const sf::Vector2u window = windowSize();
    instance.assetMinimap = Mode7::render(instance.assetCourse, instance.assetEdges,
                                          Mode7::minimapCamera(), Mode7::minimapSize(window));
}

void Map::mapTexture(sf::Texture& texture) { CourseView::upload(instance.assetMinimap, texture); }

sf::Vector2f Map::mapCoordinates(const sf::Vector2f& position) {
    return Mode7::minimapCoordinates(position);
}

bool Map::mapToScreen(const std::shared_ptr<Driver>& driver, const sf::Vector2f& position,
                      sf::Vector2f& screen, float& z) {
    return Mode7::projectToScreen(driver->position, driver->posAngle, position, screen, z);
}
