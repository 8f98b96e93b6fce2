/*
 * Gets a PNG file into an image or texture in stages: the bytes are read under a size limit, the
 * dimensions are taken from the header and held against the largest allowed, and only then is
 * anything decoded. Loading a texture passes through loadImage and readQuietly and ends in
 * cutTexture, which checks the area before copying pixels. A failed load or cut empties its
 * target, so callers may go on without looking at the result, but a failed readQuietly leaves the
 * image as it was.
 */
#include "gui/picturefile.h"

#include <SFML/System/Err.hpp>

#include <iostream>
#include <sstream>

#include "shared/regularfile.h"

namespace PictureFile {

namespace {

// A PNG file opens with these eight bytes, then its IHDR chunk: four bytes of length, the chunk
// name, then the width and the height as four-byte big-endian numbers.
const std::string PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);
const std::string HEADER_CHUNK = "IHDR";
// The offsets add up from the layout above: 8 + 4 = 12 for the name, 16 for the width, 20 for the
// height, and 24 as the fewest bytes that hold both.
constexpr std::size_t HEADER_CHUNK_NAME_AT = 12;
constexpr std::size_t WIDTH_AT = 16;
constexpr std::size_t HEIGHT_AT = 20;
constexpr std::size_t HEADER_END = 24;

// Sends the graphics library's error output elsewhere for as long as it lives.
class QuietGraphicsErrors {
   public:
    QuietGraphicsErrors() : previous(sf::err().rdbuf(swallowed.rdbuf())) {}
    // This body runs before the members are destroyed, so the stream has its old buffer back
    // before the swallowing one goes away.
    ~QuietGraphicsErrors() { sf::err().rdbuf(previous); }
    QuietGraphicsErrors(const QuietGraphicsErrors&) = delete;
    QuietGraphicsErrors& operator=(const QuietGraphicsErrors&) = delete;

   private:
    // Has to stay declared before previous, whose initializer already hands out this stream's
    // buffer.
    std::ostringstream swallowed;
    std::streambuf* previous;
};

// Both ends count: in an 8 x 8 image an area 8 wide fits at left 0 but not at left 1, and nothing
// fits in an empty image.
bool isInside(const sf::IntRect& area, const sf::Vector2u& size) {
    return area.left >= 0 && area.top >= 0 && area.width > 0 && area.height > 0 &&
           static_cast<unsigned int>(area.left + area.width) <= size.x &&
           static_cast<unsigned int>(area.top + area.height) <= size.y;
}

void clear(sf::Texture& texture) { texture = sf::Texture(); }

unsigned int bigEndian(const std::string& bytes, std::size_t at) {
    unsigned int value = 0;
    for (std::size_t i = 0; i < 4; i++) {
        // Without the cast a byte of 0x80 or more could be sign-extended and overwrite the higher
        // bits. The bytes 0, 0, 4, 0 give 4 * 256 = 1024.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::string sizeText(const sf::Vector2u& size) {
    return std::to_string(size.x) + " x " + std::to_string(size.y);
}

// Decodes into a local image first, so that a failure halfway can't disturb the caller's picture.
bool decode(sf::Image& image, const std::string& bytes) {
    QuietGraphicsErrors quiet;
    sf::Image decoded;
    if (!decoded.loadFromMemory(bytes.data(), bytes.size())) return false;
    image = std::move(decoded);
    return true;
}

}  // namespace

std::optional<sf::Vector2u> pngSize(const std::string& bytes) {
    // The length is tested first because the later comparison and both number reads rely on 24
    // bytes being there.
    if (bytes.size() < HEADER_END || bytes.compare(0, PNG_SIGNATURE.size(), PNG_SIGNATURE) != 0 ||
        bytes.compare(HEADER_CHUNK_NAME_AT, HEADER_CHUNK.size(), HEADER_CHUNK) != 0) {
        return std::nullopt;
    }
    return sf::Vector2u(bigEndian(bytes, WIDTH_AT), bigEndian(bytes, HEIGHT_AT));
}

bool readQuietly(sf::Image& image, const std::string& file, const sf::Vector2u& largest,
                 std::string& problem) {
    problem.clear();
    const RegularFile::Contents contents = RegularFile::read(file, LARGEST_FILE);
    if (contents.outcome == RegularFile::Contents::Outcome::REFUSED) {
        problem = contents.problem;
        return false;
    }
    if (contents.outcome == RegularFile::Contents::Outcome::MISSING) return false;
    // Only a PNG file's size is known before decoding, and every picture of the game is one.
    const std::optional<sf::Vector2u> size = pngSize(contents.bytes);
    if (!size) return false;
    if (size->x > largest.x || size->y > largest.y) {
        problem = "is " + sizeText(*size) + " pixels, more than the " + sizeText(largest) +
                  " the game can use";
        return false;
    }
    return decode(image, contents.bytes);
}

bool loadImage(sf::Image& image, const std::string& file) {
    std::string problem;
    if (readQuietly(image, file, LARGEST_SIZE, problem)) return true;
    // readQuietly keeps the old picture on failure, so it has to be dropped here.
    image = sf::Image();
    std::cerr << "ERROR: Can't load picture '" << file << "'"
              << (problem.empty() ? "" : " (it " + problem + ")") << std::endl;
    return false;
}

bool cutTexture(sf::Texture& texture, const sf::Image& image, const sf::IntRect& area) {
    // SFML would take a zero-sized area as the whole image and trim one that overhangs, so both
    // are turned away beforehand.
    if (!isInside(area, image.getSize())) {
        clear(texture);
        return false;
    }
    QuietGraphicsErrors quiet;
    if (!texture.loadFromImage(image, area)) {
        clear(texture);
        return false;
    }
    return true;
}

bool wholeTexture(sf::Texture& texture, const sf::Image& image) {
    const sf::Vector2u size = image.getSize();
    return cutTexture(texture, image,
                      sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)));
}

bool loadTexture(sf::Texture& texture, const std::string& file, const sf::IntRect& area) {
    sf::Image image;
    if (!loadImage(image, file)) {
        clear(texture);
        return false;
    }
    return cutTexture(texture, image, area);
}

}  // namespace PictureFile
