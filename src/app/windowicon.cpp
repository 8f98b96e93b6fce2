/*
 * Gets the icon's pixels from a picture file or, failing that, paints a square badge in memory,
 * then hands them to the window.
 */
#include "app/windowicon.h"

#include "gui/picturefile.h"

namespace {

// The stand-in: a square of the game's orange inside a dark frame.
const sf::Color STAND_IN_FILL(244, 128, 32);
const sf::Color STAND_IN_FRAME(28, 18, 44);
constexpr unsigned int STAND_IN_FRAME_WIDTH = 2;

sf::Image standIn() {
    sf::Image image;
    image.create(WindowIcon::STAND_IN_SIZE, WindowIcon::STAND_IN_SIZE, STAND_IN_FRAME);
    // 32 - 2 = 30, so the fill covers pixels 2 to 29 on both axes.
    const unsigned int inside = WindowIcon::STAND_IN_SIZE - STAND_IN_FRAME_WIDTH;
    for (unsigned int y = STAND_IN_FRAME_WIDTH; y < inside; y++) {
        for (unsigned int x = STAND_IN_FRAME_WIDTH; x < inside; x++) {
            image.setPixel(x, y, STAND_IN_FILL);
        }
    }
    return image;
}

}  // namespace

sf::Image WindowIcon::load(const std::string& file) {
    sf::Image icon;
    if (PictureFile::loadImage(icon, file)) return icon;
    return standIn();
}

void WindowIcon::apply(sf::Window& window) {
    static const sf::Image icon = load(FILE);
    window.setIcon(icon.getSize().x, icon.getSize().y, icon.getPixelsPtr());
}
