/*
 * Turns a fraction of black into an alpha and paints it over the target as one rectangle.
 */
#include "gui/fadelayer.h"

#include <SFML/Graphics/RectangleShape.hpp>

namespace {
constexpr float OPAQUE = 255.0f;
}  // namespace

int FadeLayer::alpha(float fraction) {
    // Limited before the conversion to int; 0.5 gives 127.5, cut to 127.
    const float value = OPAQUE * fraction;
    if (value > OPAQUE) return static_cast<int>(OPAQUE);
    return value > 0.0f ? static_cast<int>(value) : 0;
}

void FadeLayer::draw(sf::RenderTarget& target, int alpha) {
    if (alpha <= 0) return;
    sf::RectangleShape layer(sf::Vector2f(target.getSize()));
    layer.setFillColor(sf::Color(0, 0, 0, static_cast<sf::Uint8>(alpha)));
    target.draw(layer);
}
