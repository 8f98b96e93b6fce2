#pragma once

#include <SFML/Window/WindowHandle.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Reads a property of 32-bit items (CARDINAL, as _NET_WM_ICON is) of a window from the X server,
// the way a task bar or window manager reads it. Empty when the window has no such property or
// no display can be reached.
std::vector<std::uint32_t> readWindowCardinals(sf::WindowHandle window, const std::string& property);
