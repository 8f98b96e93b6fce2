#pragma once

// Whether the game can open a window at all. The window library ends the whole program (with a
// core dump) when it finds no display, so the game asks first: with no display, or one that
// cannot be reached, it says so in one line and ends normally. The library opens the display
// while the game's class-wide pictures are built, before main, so the game asks before those.
class DisplayCheck {
   public:
    static constexpr int EXIT_NO_DISPLAY = 1;

    // True when a window can be opened; otherwise writes one line on the error stream saying
    // why not.
    static bool available();
};
