// rallora-closewindow WINDOW_ID: asks the window to close, as its close button would.
#include <cstdlib>
#include <iostream>

#include "windowclose.h"

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
    if (window == 0 || end == nullptr || *end != '\0') {
        std::cerr << "usage: rallora-closewindow WINDOW_ID" << std::endl;
        return 2;
    }
    if (!requestWindowClose(static_cast<sf::WindowHandle>(window))) {
        std::cerr << "rallora-closewindow: cannot reach the display" << std::endl;
        return 1;
    }
    return 0;
}
