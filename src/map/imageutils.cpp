/*
 * Loads, copies and cuts images for the course and its objects. cutFrames() relies on
 * copyClipped(), which trims a rectangle against both pictures before handing it to SFML, so
 * rectangles that overhang a picture are allowed.
 */
#include "map/imageutils.h"

#include <algorithm>
#include <iostream>

namespace ImageUtils {

namespace {
// Frames cut from a sheet start fully transparent, so parts outside the sheet paint nothing.
const sf::Color TRANSPARENT_FRAME(0, 0, 0, 0);
}  // namespace

bool loadQuietly(sf::Image& image, const std::string& file, const std::string& consequence,
                 const sf::Vector2u& largest) {
    std::string problem;
    // A picture that reads well but has no pixels counts as a failure too.
    if (PictureFile::readQuietly(image, file, largest, problem) && !isEmpty(image)) return true;
    std::cerr << "ERROR: Can't load image '" << file << "'"
              << (problem.empty() ? "" : " (it " + problem + ")") << consequence << std::endl;
    return false;
}

void copyClipped(sf::Image& dest, long long destX, long long destY, const sf::Image& source,
                 const sf::IntRect& sourceRect, bool applyAlpha) {
    // Worked out in 64 bits, so that adding a large position and width cannot overflow an int.
    long long left = sourceRect.left, top = sourceRect.top;
    long long right = left + sourceRect.width, bottom = top + sourceRect.height;
    // Clip to the source picture.
    if (left < 0) {
        // Columns cut from the source shift the target by as many: a rectangle from -4 with width
        // 16 copied to 0 becomes source columns 0 to 11 at target 4, so the visible part stays in
        // place.
        destX -= left;
        left = 0;
    }
    if (top < 0) {
        destY -= top;
        top = 0;
    }
    right = std::min<long long>(right, source.getSize().x);
    bottom = std::min<long long>(bottom, source.getSize().y);
    // Clip to the destination picture.
    if (destX < 0) {
        left -= destX;
        destX = 0;
    }
    if (destY < 0) {
        top -= destY;
        destY = 0;
    }
    right = std::min<long long>(right, left + (static_cast<long long>(dest.getSize().x) - destX));
    bottom = std::min<long long>(bottom, top + (static_cast<long long>(dest.getSize().y) - destY));
    // Nothing is left to copy. This must not reach SFML, whose copy() takes an empty rectangle to
    // mean the whole source.
    if (right <= left || bottom <= top) {
        return;
    }
    const sf::IntRect clipped(static_cast<int>(left), static_cast<int>(top),
                              static_cast<int>(right - left), static_cast<int>(bottom - top));
    dest.copy(source, static_cast<unsigned int>(destX), static_cast<unsigned int>(destY), clipped,
              applyAlpha);
}

std::vector<sf::Image> cutFrames(const sf::Image& sheet, const sf::IntRect& rect, int count) {
    // The result has count entries even when nothing can be cut, so callers can index it; a
    // negative count gives none.
    std::vector<sf::Image> frames(static_cast<std::size_t>(std::max(count, 0)));
    if (isEmpty(sheet) || rect.width <= 0 || rect.height <= 0) {
        return frames;
    }
    sf::IntRect frameRect = rect;
    for (sf::Image& frame : frames) {
        frame.create(static_cast<unsigned int>(frameRect.width),
                     static_cast<unsigned int>(frameRect.height), TRANSPARENT_FRAME);
        // Copied without blending, so that the sheet's own alpha values arrive unchanged in the
        // frame.
        copyClipped(frame, 0, 0, sheet, frameRect, false);
        frameRect.left += frameRect.width;
    }
    return frames;
}

void fillIfEmpty(sf::Image& image, unsigned int width, unsigned int height,
                 const sf::Color& color) {
    if (isEmpty(image)) {
        image.create(width, height, color);
    }
}

bool isEmpty(const sf::Image& image) { return image.getSize().x == 0 || image.getSize().y == 0; }

}  // namespace ImageUtils
