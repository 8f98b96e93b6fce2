#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <string>

// Loading of the game's pictures with one clear message when a file is missing or broken.
// The graphics library's own multi-line complaints are kept off the error stream; the caller
// gets false, an empty image or texture, and goes on drawing nothing in its place.
namespace PictureFile {

// Reads the whole file into image. On failure writes one line naming the file and leaves
// image empty.
bool loadImage(sf::Image& image, const std::string& file);

// Fills texture with area of image. An empty image, or an area not inside it, leaves the
// texture empty (nothing is read outside the picture) and returns false.
bool cutTexture(sf::Texture& texture, const sf::Image& image, const sf::IntRect& area);

// Fills texture with the whole image; false (texture left empty) for an empty image.
bool wholeTexture(sf::Texture& texture, const sf::Image& image);

}  // namespace PictureFile
