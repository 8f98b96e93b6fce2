#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <string>
#include <vector>

#include "gui/picturefile.h"

// Picture helpers shared by the course loader and the floor objects. Every copy is clipped
// to both pictures, so callers may pass rectangles and positions that lie partly or wholly
// outside them.
namespace ImageUtils {

// Loads a picture without the graphics library's own messages (see PictureFile, which reads it,
// for what it refuses); on failure writes one line "ERROR: Can't load image '<file>'", why when
// there is more to say than that it is missing or broken, and consequence to the error stream,
// leaves the image untouched and returns false.
bool loadQuietly(sf::Image& image, const std::string& file, const std::string& consequence = "",
                 const sf::Vector2u& largest = PictureFile::LARGEST_SIZE);

// Copies sourceRect of source onto dest with its top-left corner at (destX, destY), with or
// without alpha blending. Parts outside either picture are skipped.
void copyClipped(sf::Image& dest, long long destX, long long destY, const sf::Image& source,
                 const sf::IntRect& sourceRect, bool applyAlpha);

// Cuts count frames out of sheet: the first is rect, each next one lies right of the previous
// by the rectangle's width. Each frame has the rectangle's size; parts of a rectangle that
// fall outside the sheet stay fully transparent. An empty sheet gives empty frames.
std::vector<sf::Image> cutFrames(const sf::Image& sheet, const sf::IntRect& rect, int count);

// Fills an empty image with a plain picture of the given size; a non-empty one is kept.
void fillIfEmpty(sf::Image& image, unsigned int width, unsigned int height, const sf::Color& color);

bool isEmpty(const sf::Image& image);

}  // namespace ImageUtils
