#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>

#include "map/mode7.h"

// Turns the renderer's pictures into textures for drawing, frame after frame, without
// reallocating: the pixel buffers live here and a texture is only recreated when its size
// changes. One CourseView serves one screen (the course keeps one for the race).
class CourseView {
   public:
    // The race view behind a kart at `position` heading `heading`, for a window (or target) of
    // size `window`, into `texture`.
    void raceView(const sf::Image& course, const sf::Image& edges, const sf::Vector2f& position,
                  float heading, const sf::Vector2u& window, sf::Texture& texture);

    // The race views behind two karts (the split screen's), rendered together, each into its
    // texture exactly as raceView() renders it.
    void raceViews(const sf::Image& course, const sf::Image& edges,
                   const std::array<Mode7::Camera, 2>& cameras, const sf::Vector2u& window,
                   const std::array<sf::Texture*, 2>& textures);

    // The two sky layers for a heading. A layer whose image is empty (or cut to nothing)
    // becomes a band of the neutral colour that fills the sky band when drawn at window width.
    void sky(const sf::Image& back, const sf::Image& front, float heading,
             const sf::Vector2u& window, sf::Texture& backTexture, sf::Texture& frontTexture);

    // Loads a whole image into a texture, reusing the texture when the size is unchanged.
    static void upload(const sf::Image& image, sf::Texture& texture);
    // Loads size.x * size.y pixels into a texture, reusing it when the size is unchanged.
    static void upload(const Mode7::Pixels& pixels, const sf::Vector2u& size, sf::Texture& texture);

   private:
    void skyLayer(const sf::Image& image, const sf::IntRect& area, const sf::Vector2u& window,
                  sf::Texture& texture);

    Mode7::Pixels viewPixels;
    // The second of the split screen's views.
    Mode7::Pixels secondViewPixels;
    Mode7::Pixels skyPixels;
};
