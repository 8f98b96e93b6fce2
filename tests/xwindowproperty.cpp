#include "xwindowproperty.h"

// Xlib's macros clash with other headers, so it is kept to this file.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

std::vector<std::uint32_t> readWindowCardinals(sf::WindowHandle window, const std::string& property) {
    std::vector<std::uint32_t> items;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return items;
    const Atom name = XInternAtom(display, property.c_str(), False);
    // The whole property at once: its length in 32-bit items, as long as it may be.
    constexpr long MAX_ITEMS = 1 << 20;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, name, 0, MAX_ITEMS, False, XA_CARDINAL,
                                          &type, &format, &count, &left, &data);
    if (status == Success && data != nullptr && format == 32) {
        // Xlib hands 32-bit items over as longs, sign-extended: only the low 32 bits are data.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; i++) items.push_back(static_cast<std::uint32_t>(values[i]));
    }
    if (data != nullptr) XFree(data);
    XCloseDisplay(display);
    return items;
}
