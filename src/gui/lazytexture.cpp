/*
 * Makes the texture on the first call of make and returns that same one until reset.
 */
#include "gui/lazytexture.h"

sf::Texture& LazyTexture::make() {
    if (!texture) texture = std::make_unique<sf::Texture>();
    return *texture;
}

sf::Vector2u LazyTexture::getSize() const {
    return texture ? texture->getSize() : sf::Vector2u(0, 0);
}
