#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Vector2.hpp>

// The canvas every screen draws into: the native picture times a whole number, however large
// the window is. Each frame the canvas is shown in the window pixel for pixel, centred, with
// black borders around it when the window is larger (full screen). Screens lay themselves out
// from the canvas's size and never learn about the borders.
class Letterbox {
   public:
    // The largest whole-number multiplier at which the native picture fits the screen
    // (at least 1, even on a screen smaller than the native picture).
    static unsigned int largestMultiplier(sf::Vector2u screen, sf::Vector2u native);
    // Where the picture's top left corner goes so that it sits centred in the window (whole
    // pixels; negative when the picture is larger than the window).
    static sf::Vector2i placement(sf::Vector2u window, sf::Vector2u picture);

    // Makes the canvas this size, cleared; false when the graphics driver cannot (the old canvas
    // is then kept).
    bool resize(sf::Vector2u size);
    sf::Vector2u getSize() const { return canvas.getSize(); }
    sf::RenderTexture& getCanvas() { return canvas; }
    const sf::RenderTexture& getCanvas() const { return canvas; }

    // Shows the canvas in the target: black all over, the canvas centred on top.
    void present(sf::RenderTarget& target);

   private:
    sf::RenderTexture canvas;
    sf::Sprite sprite;
};
