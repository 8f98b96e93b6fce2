#include "entities/pipe.h"

#include <iostream>

#include "map/map.h"

sf::Texture Pipe::assetGreenTexture;
sf::Texture Pipe::assetOrangeTexture;

void Pipe::loadAssets(const std::string& file, const sf::IntRect& green,
                      const sf::IntRect& orange) {
    if (!assetGreenTexture.loadFromFile(file, green) ||
        !assetOrangeTexture.loadFromFile(file, orange)) {
        std::cerr << "ERROR: Can't load image '" << file << "'" << std::endl;
    }
}

Pipe::Pipe(const sf::Vector2f& pixelPosition, bool green)
    : WallObject(pixelPosition, VISUAL_RADIUS, HITBOX_RADIUS, HEIGHT, Map::COURSE_SIZE,
                 Map::COURSE_SIZE) {
    sprite.setTexture(green ? assetGreenTexture : assetOrangeTexture, true);
    setBottomCentreOrigin(sprite);
}
