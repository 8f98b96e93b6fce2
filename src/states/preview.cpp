#include "states/preview.h"

#include <cmath>

#include "game.h"

namespace {
constexpr float ROAD_SPEED = 1.5f;  // stripe periods per second
constexpr int ROAD_ROWS = 48;
constexpr float HORIZON_FRACTION = 0.4f;
const sf::Color SKY_COLOR(104, 160, 232);
const sf::Color GRASS_LIGHT(72, 168, 64);
const sf::Color GRASS_DARK(56, 136, 48);
const sf::Color ROAD_LIGHT(120, 120, 128);
const sf::Color ROAD_DARK(104, 104, 112);
}  // namespace

void StatePreview::handleEvent(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape) {
        game.popState();
    }
}

bool StatePreview::fixedUpdate(const sf::Time& deltaTime) {
    roadPhase = std::fmod(roadPhase + deltaTime.asSeconds() * ROAD_SPEED, 1.0f);
    return true;
}

void StatePreview::draw(sf::RenderTarget& window) {
    const sf::Vector2f size(window.getSize());
    window.clear(SKY_COLOR);
    const float horizon = size.y * HORIZON_FRACTION;
    const float rowHeight = (size.y - horizon) / ROAD_ROWS;
    sf::RectangleShape band;
    for (int row = 0; row < ROAD_ROWS; row++) {
        // Rows further down are closer to the viewer: wider road, stripes passing faster.
        const float depth = static_cast<float>(row + 1) / ROAD_ROWS;
        const float y = horizon + row * rowHeight;
        const bool light = std::fmod(1.0f / depth + roadPhase * 4.0f, 2.0f) < 1.0f;
        band.setSize({size.x, rowHeight + 1.0f});
        band.setPosition(0.0f, y);
        band.setFillColor(light ? GRASS_LIGHT : GRASS_DARK);
        window.draw(band);
        const float roadWidth = size.x * (0.1f + 0.8f * depth);
        band.setSize({roadWidth, rowHeight + 1.0f});
        band.setPosition((size.x - roadWidth) * 0.5f, y);
        band.setFillColor(light ? ROAD_LIGHT : ROAD_DARK);
        window.draw(band);
    }
}
