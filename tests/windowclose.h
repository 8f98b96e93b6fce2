#pragma once

#include <SFML/Window/WindowHandle.hpp>

// Asks the X server to deliver a close request to the window, as a window manager does when
// the player clicks the close button. False when no display can be reached.
bool requestWindowClose(sf::WindowHandle window);
