/*
 * Cuts the green and the orange pipe picture out of one sheet into two shared textures, and picks
 * one of them when a pipe is built; all other behaviour comes from Obstacle.
 */
#include "entities/pipe.h"

#include "gui/picturefile.h"
#include "map/imageutils.h"

LazyTexture Pipe::assetGreenTexture;
LazyTexture Pipe::assetOrangeTexture;

void Pipe::loadAssets(const std::string& file, const sf::IntRect& green,
                      const sf::IntRect& orange) {
    sf::Image sheet;
    ImageUtils::loadQuietly(sheet, file);  // one line when the file is missing or damaged
    PictureFile::cutTexture(assetGreenTexture.make(), sheet, green);
    PictureFile::cutTexture(assetOrangeTexture.make(), sheet, orange);
}

Pipe::Pipe(const sf::Vector2f& pixelPosition, bool green)
    : Obstacle(pixelPosition, green ? assetGreenTexture : assetOrangeTexture) {}
