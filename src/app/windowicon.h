#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Window.hpp>

#include <string>

// The game's icon on its window, for the title bar, the task bar and the window switcher: the
// asset generator's picture, read once per run. A missing or broken picture gives one line on
// the error stream and a plain stand-in badge, never a window without an icon.
class WindowIcon {
   public:
    static constexpr const char* FILE = "assets/icons/rallora_64.png";
    static constexpr unsigned int STAND_IN_SIZE = 32;

    // The picture in `file`, or the stand-in when it cannot be read.
    static sf::Image load(const std::string& file);
    // Puts the icon on the window (after every creation: a new window has none).
    static void apply(sf::Window& window);
};
