/*
 * Works out the picture's scale and position in whole pixels and copies the off-screen canvas to
 * the window; present() comes after the screens have drawn.
 */
#include "app/letterbox.h"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>

unsigned int Letterbox::largestMultiplier(sf::Vector2u screen, sf::Vector2u native) {
    if (native.x == 0 || native.y == 0) return 1;
    // The tighter axis decides: a 256x224 picture on a 1920x1080 screen gives min(7, 4) = 4.
    return std::max(1u, std::min(screen.x / native.x, screen.y / native.y));
}

sf::Vector2i Letterbox::placement(sf::Vector2u window, sf::Vector2u picture) {
    const auto half = [](unsigned int outer, unsigned int inner) {
        // Signed before subtracting, since unsigned values would wrap: window 800, picture 1000
        // gives -100.
        return (static_cast<int>(outer) - static_cast<int>(inner)) / 2;
    };
    return {half(window.x, picture.x), half(window.y, picture.y)};
}

bool Letterbox::resize(sf::Vector2u size) {
    if (size == canvas.getSize()) {
        canvas.clear(sf::Color::Black);
        return true;
    }
    if (size.x == 0 || size.y == 0 || !canvas.create(size.x, size.y)) return false;
    canvas.setSmooth(false);
    canvas.clear(sf::Color::Black);
    return true;
}

void Letterbox::present(sf::RenderTarget& target) {
    canvas.display();
    // True resets the sprite's rectangle to the whole texture, whose size may have changed.
    sprite.setTexture(canvas.getTexture(), true);
    const sf::Vector2i corner = placement(target.getSize(), canvas.getSize());
    sprite.setPosition(static_cast<float>(corner.x), static_cast<float>(corner.y));
    target.clear(sf::Color::Black);
    target.draw(sprite);
}
