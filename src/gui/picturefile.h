#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstddef>
#include <optional>
#include <string>

// Loading of the game's pictures with one clear message when a file is missing or broken.
// The graphics library's own multi-line complaints are kept off the error stream; the caller
// gets false, an empty image or texture, and goes on drawing nothing in its place.
//
// Every picture is read through RegularFile and must be a PNG file no larger than the game
// could use, which is told from the file's header before anything is decoded: a picture of
// 20000 x 20000 pixels takes a few kilobytes on the disk but gigabytes once decoded.
namespace PictureFile {

// The largest picture the game uses is its 1280-pixel-wide title band (a course is 1024 x 1024).
constexpr unsigned int LARGEST_SIDE = 2048;
const sf::Vector2u LARGEST_SIZE(LARGEST_SIDE, LARGEST_SIDE);
// No picture of the game's takes a megabyte on the disk; this is far beyond any of them.
constexpr std::size_t LARGEST_FILE = 16 * 1024 * 1024;

// Reads the whole file into image. On failure writes one line naming the file and leaves
// image empty.
bool loadImage(sf::Image& image, const std::string& file);

// Reads a picture of at most `largest` pixels each way into image without writing anything.
// On failure leaves image as it was and returns false, with `problem` saying why when there is
// more to say than that the file is missing or does not decode ("is 20000 x 20000 pixels, ...").
bool readQuietly(sf::Image& image, const std::string& file, const sf::Vector2u& largest,
                 std::string& problem);

// The width and height a PNG file's header gives; nothing when the bytes do not start as a
// PNG file does.
std::optional<sf::Vector2u> pngSize(const std::string& bytes);

// Fills texture with area of image. An empty image, or an area not inside it, leaves the
// texture empty (nothing is read outside the picture) and returns false.
bool cutTexture(sf::Texture& texture, const sf::Image& image, const sf::IntRect& area);

// Fills texture with the whole image; false (texture left empty) for an empty image.
bool wholeTexture(sf::Texture& texture, const sf::Image& image);

// Loads the picture and cuts area out of it into texture (empty on any failure, with the one
// line of loadImage when the picture does not load).
bool loadTexture(sf::Texture& texture, const std::string& file, const sf::IntRect& area);

}  // namespace PictureFile
