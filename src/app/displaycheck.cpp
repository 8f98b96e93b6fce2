#include "app/displaycheck.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "shared/messagetext.h"

namespace {

const char* const DISPLAY_VARIABLE = "DISPLAY";
// The connection the last successful check opened.
Display* keptOpen = nullptr;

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
    // Kept open for the whole run. An X server resets whenever its last client leaves, and the
    // window library connects a moment after this check: were this the only client (a server
    // started for the game alone), closing here would let the server reset just then and the
    // library's connection fail, which ends the program with an abort. The system closes it
    // when the game ends.
    if (keptOpen != nullptr) XCloseDisplay(keptOpen);
    keptOpen = display;
    return true;
}
