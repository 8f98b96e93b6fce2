#include "app/displaycheck.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "shared/messagetext.h"

namespace {

const char* const DISPLAY_VARIABLE = "DISPLAY";

}  // namespace

bool DisplayCheck::available() {
    // The window library reaches the screen through the X protocol only, and finds the server by
    // this variable (a Wayland desktop sets it for its X bridge).
    const char* const name = std::getenv(DISPLAY_VARIABLE);
    if (name == nullptr || *name == '\0') {
        std::cerr << "Error: no display to open the game's window on (DISPLAY is not set); "
                     "start the game from a graphical desktop"
                  << std::endl;
        return false;
    }
    Display* const display = XOpenDisplay(name);
    if (display == nullptr) {
        std::cerr << "Error: cannot open the display " << MessageText::quoted(name)
                  << " for the game's window" << std::endl;
        return false;
    }
    XCloseDisplay(display);
    return true;
}
