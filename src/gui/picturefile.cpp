#include "gui/picturefile.h"

#include <SFML/System/Err.hpp>

#include <iostream>
#include <sstream>

namespace PictureFile {

namespace {

// Sends the graphics library's error output elsewhere for as long as it lives.
class QuietGraphicsErrors {
   public:
    QuietGraphicsErrors() : previous(sf::err().rdbuf(swallowed.rdbuf())) {}
    ~QuietGraphicsErrors() { sf::err().rdbuf(previous); }
    QuietGraphicsErrors(const QuietGraphicsErrors&) = delete;
    QuietGraphicsErrors& operator=(const QuietGraphicsErrors&) = delete;

   private:
    std::ostringstream swallowed;
    std::streambuf* previous;
};

bool isInside(const sf::IntRect& area, const sf::Vector2u& size) {
    return area.left >= 0 && area.top >= 0 && area.width > 0 && area.height > 0 &&
           static_cast<unsigned int>(area.left + area.width) <= size.x &&
           static_cast<unsigned int>(area.top + area.height) <= size.y;
}

void clear(sf::Texture& texture) { texture = sf::Texture(); }

}  // namespace

bool loadImage(sf::Image& image, const std::string& file) {
    bool loaded;
    {
        QuietGraphicsErrors quiet;
        loaded = image.loadFromFile(file);
    }
    if (!loaded) {
        image = sf::Image();
        std::cerr << "ERROR: Can't load picture '" << file << "'" << std::endl;
    }
    return loaded;
}

bool cutTexture(sf::Texture& texture, const sf::Image& image, const sf::IntRect& area) {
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

}  // namespace PictureFile
